/*
 * Backs the modal dialogs with file-local state: two text buffers that the dialog fields edit in
 * place, a disabled flag, and three result slots. Each modal call passes the dialog box a small
 * callback that stores the answer in one of those slots, then reads the slot once the show call
 * returns. String input first copies the default into the text buffer, so the edited text is read
 * from that buffer afterwards.
 */
#include "engine/platform/modal_dialog.h"

#include <cstring>

#include "engine/platform/dialog_box.h"
#include "engine/platform/window.h"
#include "engine/script/script_value.h"

namespace {

char g_DialogText[kDialogTextBytes];
char g_DialogPassword[kDialogPasswordBytes];

bool g_Disabled = false;
bool g_MessageAnswered = false;
int32_t g_QuestionAnswer = 0;
int32_t g_StringResult = 0;

void MessageClosed(int32_t) { g_MessageAnswered = true; }
void StoreQuestionAnswer(int32_t answer) { g_QuestionAnswer = answer; }
void StoreStringResult(int32_t result) { g_StringResult = result; }

}  // namespace

char* Dialog_TextBuffer() { return g_DialogText; }
char* Dialog_PasswordBuffer() { return g_DialogPassword; }

void Dialog_SetText(const char* text) {
    if (!text) text = "";
    size_t n = std::strlen(text);
    // Caps the copy so the terminator fits: a 10000-character default keeps 8193 characters with
    // the 0 at index 8193, inside the 8208-byte buffer.
    if (n > static_cast<size_t>(kDialogDefaultMax)) n = kDialogDefaultMax;
    std::memcpy(g_DialogText, text, n);
    g_DialogText[n] = '\0';
}

void Dialog_SetDisabled(bool disabled) { g_Disabled = disabled; }
bool Dialog_Disabled() { return g_Disabled; }

bool Dialog_ShowMessageModal(const char* text) {
    if (g_Disabled) return true;
    // A message the test hook answers never appears: it goes to the console
    // as it would without a dialog.
    int32_t testAnswer = 0;
    const bool answeredByTest = DialogBox_TestAnswer(&testAnswer);
    if (!DialogBox_Available() && !answeredByTest) return false;
    // Cleared first so a wait that ends without the callback running reports false, not an earlier
    // answer.
    g_MessageAnswered = false;
    DialogBox_ShowMessage(Window_GetCaption(), text, MessageClosed, true);
    return g_MessageAnswered && !answeredByTest;
}

int32_t Dialog_Question(const char* title, const char* text) {
    DialogBox_ShowQuestion(title, text, StoreQuestionAnswer, true);
    // The slot is not reset before showing, so a question nobody answers returns whatever answer
    // was stored last.
    return g_QuestionAnswer;
}

bool Dialog_GetString(const char* title, const char* prompt, const char* defaultText, char** out) {
    Dialog_SetText(defaultText);
    DialogBox_ShowString(title, prompt, g_DialogText, StoreStringResult, true);
    if (out) *out = String_Duplicate(g_DialogText);
    // Like the question slot, the result is not reset, so an unanswered dialog reports the
    // previous result.
    return g_StringResult != 0;
}
