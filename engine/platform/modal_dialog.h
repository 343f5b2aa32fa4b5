// Modal use of the dialog box: the message behind ShowMessage, the yes/no
// question and the string input that the dialog builtins wait on, and the
// text buffers the string and login dialogs edit.
#pragma once

#include <cstdint>

// The edited text of the string dialogs (default copied in, at most
// kDialogDefaultMax characters) and the login form's password.
constexpr int32_t kDialogTextBytes = 8208;
constexpr int32_t kDialogDefaultMax = 8193;
constexpr int32_t kDialogPasswordBytes = 1025;
// Both buffers are handed to the dialog's text fields, which edit them in
// place.
char* Dialog_TextBuffer();      // kDialogTextBytes
char* Dialog_PasswordBuffer();  // kDialogPasswordBytes

// Copies text (null reads as "") into the text buffer, cut to kDialogDefaultMax.
void Dialog_SetText(const char* text);

// Set when neither dialog font loads: nothing is shown from then on.
void Dialog_SetDisabled(bool disabled);
bool Dialog_Disabled();

// The ShowMessage hook: a modal message with the window caption as title.
// True when the message was shown and dismissed (or dialogs are disabled,
// which shows and logs nothing); false when there is no dialog, or the modal
// wait ended before anybody answered, or the test hook answered it, so the
// caller logs the text instead.
bool Dialog_ShowMessageModal(const char* text);

// Modal yes/no question: 1 YES, 0 NO or closed. Without an answer (dialogs
// disabled, the game stopped) the answer stored last (0 at start).
int32_t Dialog_Question(const char* title, const char* text);

// Modal string input starting from defaultText; true when OK closed it.
// *out receives a new memory-manager copy of the edited text, also after
// Cancel (the caller frees it).
bool Dialog_GetString(const char* title, const char* prompt, const char* defaultText, char** out);
