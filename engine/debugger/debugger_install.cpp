// How the debugger, above the runner, reaches the areas below it that must
// call it: the interpreter's debugger hooks, the error reporter's pause, the
// runner's one frame hook (with the debugger's lifecycle entries) and the
// modal dialogs' hook. The debugger's TCP server tells it of its
// connections through the server's own link (debugger_transport.cpp).
#include "engine/debugger/debugger.h"

#include "engine/debugger/debugger_lifecycle.h"
#include "engine/foundation/game_header.h"
#include "engine/net/debug_output.h"
#include "engine/platform/dialog_builtins.h"
#include "engine/runner/debugger_hook.h"
#include "engine/script/runtime_error.h"
#include "engine/vm/vm_debug.h"

namespace {

bool AnswerRunner(RunnerDebuggerCall call) {
    switch (call) {
        case RunnerDebuggerCall::FramePacing:
            return Debug_FramePacing();
        case RunnerDebuggerCall::HoldsStep:
            return Debugger_IsPaused();
        case RunnerDebuggerCall::GameRestarted:
            Debug_AfterRestart();
            return true;
        case RunnerDebuggerCall::Tick:
            Debug_Tick();
            return true;
    }
    return false;
}

// While a modal dialog holds the main thread, a connected debugger is served
// by the "Debugger Thread" instead of the frame loop.
bool ServeDuringDialog(DialogDebuggerCall call) {
    switch (call) {
        case DialogDebuggerCall::Begin:
        case DialogDebuggerCall::BeginAnnounced:
            if (!Debug_IsConnected()) return false;
            // The dialog is announced to the debugger's output queue first,
            // before its thread takes over.
            if (call == DialogDebuggerCall::BeginAnnounced && Header_State().format2 &&
                Header_State().header.debugOutputDisabled == 0)
                Debug_QueueOutput(DebugOutputKind::Script, "Show modal dialog");
            Debug_StartThread();
            return true;
        case DialogDebuggerCall::End:
            Debug_StopThread();
            return true;
    }
    return false;
}

}  // namespace

void Debugger_Install() {
    VMDebugger debugger = VM_GetDebugger();
    debugger.isAttached = Debug_IsConnected;
    debugger.notifyBreak = Debug_NotifyBreak;
    debugger.pauseLoop = Debug_PauseLoop;
    debugger.evalCondition = Debug_EvalCondition;
    debugger.breakpointsSuspended = Debugger_BreakpointsSuspended;
    debugger.stepRequest = Debugger_StepRequest;
    debugger.stringAt = Debugger_String;
    VM_SetDebugger(debugger);

    // A runtime error while a debugger is connected holds the game in the
    // pause loop with the error's text instead of showing the dialog.
    ErrorEnvironment& environment = Error_GetEnvironment();
    environment.debuggerConnected = Debug_IsConnected;
    environment.debuggerPause = [](const char* text) {
        Debug_SetPendingError(text);
        Debug_PauseLoop();
        Debug_SetPendingError(nullptr);
    };

    Runner_SetDebugger(AnswerRunner, Debugger_Lifecycle());
    Dialog_SetDebuggerHook(ServeDuringDialog);
}
