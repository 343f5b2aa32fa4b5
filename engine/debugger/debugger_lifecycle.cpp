/*
 * Gives the runner one Game-stage lifecycle entry for the debugger, whose reset step calls
 * Debugger_Reset.
 */
#include "engine/debugger/debugger_lifecycle.h"

#include "engine/debugger/debugger.h"

namespace {

const LifecycleEntry kDebuggerEntries[] = {
    {"debugger: remote debugger (server, breakpoints, pause and step state)", LifecycleStage::Game, nullptr,
     [] { Debugger_Reset(); }, nullptr},
};

}  // namespace

LifecycleList Debugger_Lifecycle() { return MakeLifecycleList("debugger", kDebuggerEntries); }
