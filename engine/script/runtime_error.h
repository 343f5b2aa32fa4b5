// The one runtime-error reporter: formats the message with its event or
// script context and the script call stack, shows it and ends the game.
#pragma once

#include <cstdint>

struct RefString;

// Process-wide error state.
struct ErrorState {
    bool suppressed;       // while set, Error_Runtime only records that an error happened
    bool happened;         // set by suppressed errors and interpreter errors; cleared before code runs
    bool shown;            // set by Error_Show; the built-in variable error_occurred
    RefString* lastText;   // the last text shown; the built-in variable error_last
    bool aborting;         // an error is ending the game: further reports are dropped
};
const ErrorState& Error_State();
// The flags above, for the code that suppresses errors around a call or
// clears them before code runs (the last text is the reporter's own).
void Error_SetSuppressed(bool on);
void Error_SetHappened(bool on);
void Error_SetShown(bool on);
void Error_SetAborting(bool on);
// error_last's setter: the last text becomes `text` (shared; null for none).
void Error_ShareLastText(RefString* text);

// Where the interpreter is, for a report raised while bytecode runs.
struct ErrorBytecodeContext {
    const char* codeName;       // the running code object's name
    bool hasDebugRecords;       // false: only the code's name is known
    const char* directiveName;  // the "#line" name covering the position, or null
    int32_t line;               // source line
    const char* lineText;       // text of that source line
};

// What the reporter needs of the subsystems above the script runtime. Each
// subsystem installs its part when it starts; what is left unset behaves as
// if that subsystem had nothing to say (no names, no dialog, no debugger).
struct ErrorEnvironment {
    bool dialogsEnabled = true;    // false with "-noerrors"
    bool headless = false;         // "-headless": never a dialog
    bool launchedByGame = false;   // this pass was launched by another game
    bool abortOnAllErrors = false; // the option chunk's abort-on-all-errors flag

    const char* (*eventName)(int32_t eventType, int32_t eventNumber) = nullptr;  // "Draw Event" ...
    const char* (*objectName)(int32_t objectIndex) = nullptr;                      // "<undefined>" for none
    const char* (*timelineName)(int32_t timelineIndex) = nullptr;
    const char* (*currentRoomName)() = nullptr;                                    // the running room
    // True while bytecode runs; fills the context.
    bool (*bytecodeContext)(ErrorBytecodeContext* out) = nullptr;
    bool (*debuggerConnected)() = nullptr;
    void (*debuggerPause)(const char* text) = nullptr;
    // The modal "Code Error..." dialog; answers true for abort.
    bool (*showDialog)(const char* text, bool canIgnore) = nullptr;
    void (*clearInput)() = nullptr;  // keyboard and mouse state back to nothing pressed
    void (*endGame)() = nullptr;     // game end without an exit code (launched by another game)
    void (*stopGame)() = nullptr;    // new-room code -400: the main loop stops the game
};
void Error_SetEnvironment(const ErrorEnvironment& environment);
ErrorEnvironment& Error_GetEnvironment();

// printf-style runtime error; always fatal.
void Error_Runtime(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Reports an already formatted fatal error (Error_Runtime from step 3 on) and
// ends the process with exitStatus, or the game when launched by another game.
// The interpreter's error routine uses it with -1.
void Error_RaiseFatal(const char* message, int exitStatus);
void Error_Report(const char* message, bool fatal);
void Error_Show(const char* text, bool fatal);
bool Error_ShowDialog(const char* text, bool canIgnore);
// The dialog's text for a message (CRLF line ends, tabs as 7 spaces); a new
// memory-manager block the caller frees.
char* Error_FormatDialogText(const char* text);
// For MemoryManager::FatalErrorHook: reports an allocation failure and ends
// the process with `code`. Allocates nothing, so it works when memory is gone.
void Error_AllocationFailed(const char* message, int code);

// Clears the whole state and releases the last text; used between passes of
// the restart loop and by tests.
void Error_ResetState();

// Test seams (no effect unless set).
// While a capture hook is set, Error_Runtime hands the formatted message to it
// and returns as a suppressed error would: nothing is shown, nothing exits.
using ErrorCaptureHook = void (*)(const char* message);
void Error_SetCaptureHook(ErrorCaptureHook hook);
// While an exit hook is set, the reporter calls it instead of ending the
// process and then returns to its caller.
using ErrorExitHook = void (*)(int status);
void Error_SetExitHook(ErrorExitHook hook);
