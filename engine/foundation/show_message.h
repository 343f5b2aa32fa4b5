// Plain messages to the user.
#pragma once

// Shows the text in the runner's dialog window when one is available (the
// dialog code installs ShowMessage_SetDialog), otherwise writes
// "ShowMessage: <text>\n" to the main console.
void ShowMessage(const char* text);
// The dialog code's modal message box: shows the text with an "OK" button
// and returns when it is dismissed; answers false when no dialog window exists.
using ShowMessageDialog = bool (*)(const char* text);
void ShowMessage_SetDialog(ShowMessageDialog dialog);

// Placeholder kept for scripts of older games.
void StringToFont();
