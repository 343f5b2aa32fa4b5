// The runner's own dialog boxes, drawn with core X requests in the hidden
// dialog window next to the main window: message, yes/no question, string
// input, login form and the "Code Error..." box. One DialogBox serves them
// all; a dialog is up to ten widgets at fixed positions. The main loop and
// the modal pump hand it the dialog window's events and call its update once
// per pass. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Called with the pressed button's value when the dialog closes (0 for the
// window manager's close request).
using DialogCallback = void (*)(int32_t button);

constexpr int32_t kDialogMaxWidgets = 10;
// A text field grows to at most this many characters from the keyboard; the
// buffers handed to a text field hold at least kDialogFieldLimit + 1 bytes.
constexpr int32_t kDialogFieldLimit = 1022;

enum DialogWidgetKind : int32_t { kDialogButton = 0, kDialogTextField = 1, kDialogLabel = 2 };

struct DialogWidget {
    int32_t x, y, width, height;  // labels: y is the baseline of the first line
    int32_t kind;
    int32_t value;                // what a button gives to the callback
    char* text;                   // a text field edits the caller's buffer in place
    std::string ownText;          // labels and buttons keep their own copy
    int32_t scroll;               // first visible character of a text field
    uint8_t hover;                // text field: focused
    uint8_t pressed, dirty, centred, masked;
};

struct DialogBox {
    void* display = nullptr;  // null: dialogs disabled (or not created)
    unsigned long window = 0;
    void* gc = nullptr;
    void* font = nullptr;
    DialogWidget widgets[kDialogMaxWidgets] = {};
    int32_t widgetCount = 0;
    DialogCallback callback = nullptr;
    DialogWidget* focused = nullptr;
    int32_t caretIndex = 0;
    uint8_t caretShown = 0;
    int32_t blinkCounter = 0;
    uint8_t hasFocus = 0;
    uint8_t active = 0;
    int32_t width = 480, height = 240;
    std::string title;
};

// The process-wide dialog of the current window (the one the builtins show).
DialogBox* DialogBox_Main();

// Makes the dialog object for the window's dialog window (after
// CreateDesktopWindow) and hooks it into the event pumps and ShowMessage.
// The loop a modal dialog waits in until it closes (the runner's, which keeps
// pumping window events and drawing the dialog); without one a modal dialog
// returns at once.
using DialogModalLoop = void (*)();
void DialogBox_SetModalLoop(DialogModalLoop loop);

void DialogBox_Create();
// Frees the dialog's X resources and unhooks it (before Window_Destroy).
void DialogBox_Destroy();
// True when a dialog can be shown now: created for the window that exists
// and not disabled.
bool DialogBox_Available();

// Sets the fixed size hints, loads "9x15" (else "fixed"; else logs that
// dialogs are disabled and clears the display), makes the graphics context.
void DialogBox_Init(DialogBox* dialog, void* display, unsigned long window, int32_t width, int32_t height);

void DialogBox_ShowMessage(const char* title, const char* text, DialogCallback callback, bool modal);
void DialogBox_ShowQuestion(const char* title, const char* text, DialogCallback callback, bool modal);
// textBuffer is edited in place; it must hold kDialogFieldLimit + 1 bytes.
void DialogBox_ShowString(const char* title, const char* prompt, char* textBuffer, DialogCallback callback,
                          bool modal);
void DialogBox_ShowLogin(char* userBuffer, char* passwordBuffer, DialogCallback callback);
// The modal "Code Error..." box; returns at once, without calling back, while
// dialogs are unavailable.
void DialogBox_ShowError(const char* message, DialogCallback callback, bool allowIgnore);

// The dialog window's events (an XEvent*) and the per-pass update.
void DialogBox_HandleEvent(DialogBox* dialog, void* xevent);
void DialogBox_Update(DialogBox* dialog);
// Closes the dialog: inactive, unmapped, then the callback with value.
void DialogBox_Close(DialogBox* dialog, int32_t value);

// A label's lines: (start, length) pairs into text for the given number of
// character columns.
std::vector<std::pair<int32_t, int32_t>> DialogLabel_BreakLines(const char* text, int32_t columns);

// RUNNER_TEST_DIALOG_ANSWER: when it holds an integer, every dialog is
// answered with that button value as soon as it is shown (read at each show).
// An answer set in-process (DialogBox_SetTestAnswer) wins over the variable.
// An answered dialog needs no window: without one it is laid out and
// answered all the same, so headless runs see the answer too.
bool DialogBox_TestAnswer(int32_t* value);
// The in-process answer; null goes back to the variable.
void DialogBox_SetTestAnswer(const int32_t* value);
