/*
 * Holds the single installed debugger hook and its lifecycle list. Each query falls back to a
 * fixed answer when no hook is set, and installing a hook recomposes the lifecycle table so the
 * new list takes effect.
 */
#include "engine/runner/debugger_hook.h"

#include "engine/runner/lifecycle.h"

namespace {

RunnerDebuggerHook g_DebuggerHook = nullptr;
LifecycleList g_DebuggerLifecycle{"debugger", nullptr, 0};

}  // namespace

void Runner_SetDebugger(RunnerDebuggerHook hook, LifecycleList lifecycle) {
    g_DebuggerHook = hook;
    g_DebuggerLifecycle = lifecycle;
    // Recomposed after both fields are stored, so the table sees the new list.
    Lifecycle_Recompose();
}

bool Runner_DebuggerPacesFrames() {
    return g_DebuggerHook == nullptr || g_DebuggerHook(RunnerDebuggerCall::FramePacing);
}

bool Runner_DebuggerHoldsStep() {
    return g_DebuggerHook != nullptr && g_DebuggerHook(RunnerDebuggerCall::HoldsStep);
}

void Runner_DebuggerGameRestarted() {
    if (g_DebuggerHook != nullptr) g_DebuggerHook(RunnerDebuggerCall::GameRestarted);
}

void Runner_DebuggerTick() {
    if (g_DebuggerHook != nullptr) g_DebuggerHook(RunnerDebuggerCall::Tick);
}

const LifecycleList& Runner_DebuggerLifecycle() { return g_DebuggerLifecycle; }
