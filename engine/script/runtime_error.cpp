/*
 * Reports script runtime errors. Error_Runtime formats the message and, unless errors are
 * suppressed or a capture hook takes the message, passes it to Error_RaiseFatal. That builds a
 * report from the current event, the bytecode position and the stack trace records, then ends the
 * game or the process. Host callbacks in g_environment supply names, dialogs and game control, and
 * each one is optional with a fallback. The shared ErrorState records whether an error happened,
 * was shown or is aborting, and keeps the last shown text as a counted string that each new error
 * or reset releases.
 */
#include "engine/script/runtime_error.h"

#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/console_output/err_stream_console.h"
#include "engine/script/current_event.h"
#include "engine/script/gc.h"
#include "engine/script/script_value.h"
#include "engine/script/stack_trace.h"

// Read by Error_Report to name the failing event, the object or timeline, and the action number.
CurrentEventRecord CurrentEvent = {};

namespace {

ErrorState g_ErrorState = {};

constexpr int kMessageBuffer = 1024;
constexpr int kContextBuffer = 32768;
constexpr int kRuleWidth = 92;

ErrorEnvironment g_environment;
ErrorCaptureHook g_captureHook = nullptr;
ErrorExitHook g_exitHook = nullptr;

// Each name lookup asks an optional host callback and falls back to a placeholder when the
// callback is missing or returns null.
const char* ObjectName(int32_t index) {
    const char* name = g_environment.objectName != nullptr ? g_environment.objectName(index) : nullptr;
    return name != nullptr ? name : "<undefined>";
}

const char* EventName(int32_t type, int32_t number) {
    const char* name = g_environment.eventName != nullptr ? g_environment.eventName(type, number) : nullptr;
    return name != nullptr ? name : "<Unknown Event>";
}

const char* TimelineName(int32_t index) {
    const char* name = g_environment.timelineName != nullptr ? g_environment.timelineName(index) : nullptr;
    return name != nullptr ? name : "<undefined>";
}

// The number at the end of a compiled object-event name ("krl_Object_o_Draw_0").
int32_t TrailingNumber(const char* text) {
    // Scans back over trailing digits; for example, "name_12" gives 12, and a text with no
    // trailing digits gives 0.
    const char* end = text + std::strlen(text);
    const char* p = end;
    while (p > text && std::isdigit(static_cast<unsigned char>(p[-1]))) --p;
    return p < end ? static_cast<int32_t>(std::strtol(p, nullptr, 10)) : 0;
}

void Rule(TErrStreamConsole& stream, char c) {
    char line[kRuleWidth + 2];
    // kRuleWidth characters, a newline and a terminator fill the buffer exactly.
    std::memset(line, c, kRuleWidth);
    line[kRuleWidth] = '\n';
    line[kRuleWidth + 1] = '\0';
    stream.Append(line);
}

void EndProcess(int status) {
    // An exit hook replaces ending the process entirely, and this function then returns to its
    // caller.
    if (g_exitHook != nullptr) {
        g_exitHook(status);
        return;
    }
    // The collector thread must not be releasing memory while the process
    // tears down its statics.
    GC_StopThread();
    std::fflush(stdout);
    std::exit(status);
}

}  // namespace

void Error_SetEnvironment(const ErrorEnvironment& environment) { g_environment = environment; }

ErrorEnvironment& Error_GetEnvironment() { return g_environment; }

void Error_SetCaptureHook(ErrorCaptureHook hook) { g_captureHook = hook; }

void Error_SetExitHook(ErrorExitHook hook) { g_exitHook = hook; }

void Error_Runtime(const char* format, ...) {
    // While errors are suppressed, only the happened flag records the error, and the message is
    // never formatted.
    if (g_ErrorState.suppressed) {
        g_ErrorState.happened = true;
        return;
    }
    char message[kMessageBuffer];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    if (g_ErrorState.suppressed) return;
    // A capture hook receives the message instead of the fatal path, and execution continues after
    // Error_Runtime returns.
    if (g_captureHook != nullptr) {
        g_ErrorState.happened = true;
        g_captureHook(message);
        return;
    }
    Error_RaiseFatal(message, 1);
}

void Error_RaiseFatal(const char* message, int exitStatus) {
    Error_Report(message, true);
    // When the game was launched by the host, only the game is ended and control returns to the
    // caller; otherwise the process ends.
    if (g_environment.launchedByGame) {
        if (g_environment.endGame != nullptr) g_environment.endGame();
        return;
    }
    EndProcess(exitStatus);
}

void Error_Report(const char* message, bool fatal) {
    if (message == nullptr) message = "";

    // The context so far and the new line are formatted separately: a buffer
    // must not be both the source and the destination of one snprintf.
    char* context = static_cast<char*>(MM_ALLOC_CLEAR(kContextBuffer));
    char* prefix = static_cast<char*>(MM_ALLOC_CLEAR(kContextBuffer));
    // If either buffer cannot be allocated, nothing is reported.
    if (context == nullptr || prefix == nullptr) {
        MM_FREE(context);
        MM_FREE(prefix);
        return;
    }
    // For a fatal error the prefix puts FATAL before the ERROR heading.
    if (fatal) std::snprintf(prefix, kContextBuffer, "FATAL ");

    ErrorBytecodeContext bytecode = {};
    const bool inBytecode =
        g_environment.bytecodeContext != nullptr && g_environment.bytecodeContext(&bytecode);
    // The action number is shown counting from 1. For bytecode with debug records whose directive
    // name starts with krl_Object, the number at the end of that name is used instead.
    int32_t actionNumber = CurrentEvent.actionNumber + 1;
    if (inBytecode && bytecode.hasDebugRecords && bytecode.directiveName != nullptr &&
        std::strncmp(bytecode.directiveName, "krl_Object", 10) == 0) {
        actionNumber = TrailingNumber(bytecode.directiveName);
    }

    TErrStreamConsole callStack;
    Rule(callStack, '-');
    // Walks from the newest record back through previous; a record with a negative line is printed
    // without a line number.
    for (const StackTraceRecord* r = g_StackTraceHead; r != nullptr; r = r->previous) {
        const char* name = r->name != nullptr ? r->name : "";
        if (r->line >= 0) {
            callStack.Output("called from - %s (line %d)\n", name, r->line);
        } else {
            callStack.Output("called from - %s\n", name);
        }
    }

    switch (CurrentEvent.eventType) {
        case kEventTypeTimeline:
            // For a timeline, eventNumber is printed as the time step and objectIndex names the
            // timeline.
            std::snprintf(context, kContextBuffer - 1, "%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s",
                          prefix, actionNumber, CurrentEvent.eventNumber, TimelineName(CurrentEvent.objectIndex),
                          message);
            break;
        case kEventTypeRoomCreation:
            std::snprintf(context, kContextBuffer - 1, "%sFATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", prefix,
                          g_environment.currentRoomName ? g_environment.currentRoomName() : "<undefined>", message);
            break;
        default:
            std::snprintf(context, kContextBuffer - 1, "%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", prefix,
                          actionNumber, EventName(CurrentEvent.eventType, CurrentEvent.eventNumber),
                          ObjectName(CurrentEvent.objectIndex), message);
            break;
    }

    // The report holds a rule, the context, the bytecode location if there is one, another rule,
    // and then the call stack built above.
    TErrStreamConsole report;
    Rule(report, '#');
    report.Append(context);
    report.Append("\n");
    if (inBytecode) {
        const char* codeName = bytecode.codeName != nullptr ? bytecode.codeName : "";
        if (bytecode.hasDebugRecords) {
            report.Output(" at %s (line %d) - %s\n",
                          bytecode.directiveName != nullptr ? bytecode.directiveName : codeName, bytecode.line,
                          bytecode.lineText != nullptr ? bytecode.lineText : "");
        } else {
            report.Output("at %s\n", codeName);
        }
    }
    Rule(report, '#');
    report.Append(callStack.Text());

    MM_FREE(context);
    MM_FREE(prefix);

    // Once aborting is set, later reports are still built but never shown.
    if (!g_ErrorState.aborting) Error_Show(report.Text(), fatal);
}

void Error_Show(const char* text, bool fatal) {
    if (g_ErrorState.aborting) return;
    if (text == nullptr) text = "";
    // With abortOnAllErrors set, every error is treated as fatal.
    if (g_environment.abortOnAllErrors) fatal = true;
    const bool dialogAvailable = g_environment.showDialog != nullptr ||
                                 (g_environment.debuggerConnected != nullptr && g_environment.debuggerConnected());
    // A dialog is offered only when the game is not headless, dialogs are enabled, and a dialog
    // callback or a connected debugger exists; a non-fatal error becomes fatal if the dialog asks
    // to abort.
    if (!g_environment.headless && g_environment.dialogsEnabled && dialogAvailable) {
        if (fatal) {
            Error_ShowDialog(text, false);
        } else {
            fatal = Error_ShowDialog(text, true);
        }
    }
    if (g_environment.clearInput != nullptr) g_environment.clearInput();

    ScriptValue fresh;
    fresh.setUndefined();
    ScriptValue_MakeString(&fresh, text);
    // The text can be the last error's own text (a caller showing it again):
    // from here on only the fresh copy is read.
    RefString* previous = g_ErrorState.lastText;
    g_ErrorState.lastText = fresh.str;
    if (fresh.str != nullptr && fresh.str->text != nullptr) text = fresh.str->text;
    if (previous != nullptr) RefString_Release(previous);

    // Console output is skipped while errors are suppressed, but shown is still set.
    if (!g_ErrorState.suppressed && MainConsole != nullptr) MainConsole->Output("ERROR!!! :: %s\n", text);
    g_ErrorState.shown = true;
    if (fatal) {
        // Setting aborting makes every later Error_Show and Error_Report return without showing
        // anything.
        g_ErrorState.aborting = true;
        if (g_environment.stopGame != nullptr) g_environment.stopGame();
    }
}

char* Error_FormatDialogText(const char* text) {
    if (text == nullptr) text = "";
    const size_t length = std::strlen(text);
    // Every input byte grows to at most 7 (a tab) and a line end pair to 2.
    const size_t capacity = length * 7 + 256;
    char* out = static_cast<char*>(MM_ALLOC(capacity));
    if (out == nullptr) return nullptr;
    size_t n = 0;
    // Example: a 10-byte text gets 326 bytes, while the header takes 47 bytes and ten tabs would
    // take 70.
    auto put = [&](char c) { out[n++] = c; };
    put('\r');
    put('\n');
    for (int i = 0; i < 43; ++i) put('_');
    put('\r');
    put('\n');
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // Any two adjacent line-end characters, such as CR LF, LF CR or LF LF, become a single
            // CR LF, so "a\r\nb" becomes a, CR, LF, b.
            if (i + 1 < length && (text[i + 1] == '\r' || text[i + 1] == '\n')) ++i;
            put('\r');
            put('\n');
        } else if (c == '\t') {
            // A tab becomes seven spaces.
            for (int k = 0; k < 7; ++k) put(' ');
        } else {
            put(c);
        }
    }
    out[n] = '\0';
    return out;
}

// Returns true to abort. With a connected debugger it pauses there and does not abort. A dialog
// that cannot be ignored aborts whatever it returns, and with neither a debugger nor a dialog it
// aborts.
bool Error_ShowDialog(const char* text, bool canIgnore) {
    char* dialogText = Error_FormatDialogText(text);
    const char* shown = dialogText != nullptr ? dialogText : (text != nullptr ? text : "");
    bool abort = true;
    if (g_environment.debuggerConnected != nullptr && g_environment.debuggerConnected()) {
        if (g_environment.debuggerPause != nullptr) g_environment.debuggerPause(shown);
        abort = false;
    } else if (g_environment.showDialog != nullptr) {
        abort = g_environment.showDialog(shown, canIgnore);
        if (!canIgnore) abort = true;
    }
    MM_FREE(dialogText);
    return abort;
}

void Error_AllocationFailed(const char* message, int code) {
    // Memory has just run out: report with stack memory and raw writes only,
    // so the report itself cannot fail for want of memory.
    static const char kPrefix[] = "ERROR!!! :: ";
    std::fflush(stdout);
    (void)!::write(STDOUT_FILENO, kPrefix, sizeof kPrefix - 1);
    if (message != nullptr) (void)!::write(STDOUT_FILENO, message, std::strlen(message));
    (void)!::write(STDOUT_FILENO, "\n", 1);
    if (g_exitHook != nullptr) {
        // A status of 0 becomes 1, so the exit status is never 0.
        g_exitHook(code != 0 ? code : 1);
        return;
    }
    // _Exit skips atexit handlers and static destructors, unlike the exit in EndProcess.
    std::_Exit(code != 0 ? code : 1);
}

void Error_ResetState() {
    // The old text is taken before the reset clears the field, and it is released only after the
    // reset.
    RefString* previous = g_ErrorState.lastText;
    g_ErrorState = {};
    if (previous != nullptr) RefString_Release(previous);
}

const ErrorState& Error_State() { return g_ErrorState; }
void Error_SetSuppressed(bool on) { g_ErrorState.suppressed = on; }
void Error_SetHappened(bool on) { g_ErrorState.happened = on; }
void Error_SetShown(bool on) { g_ErrorState.shown = on; }
void Error_SetAborting(bool on) { g_ErrorState.aborting = on; }

void Error_ShareLastText(RefString* text) {
    // The new text gains its reference before the old one is released, so passing the current last
    // text again keeps it alive.
    if (text) std::atomic_ref<int32_t>(text->refCount).fetch_add(1, std::memory_order_relaxed);
    RefString* old = g_ErrorState.lastText;
    g_ErrorState.lastText = text;
    RefString_Release(old);
}
