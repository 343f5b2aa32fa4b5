// The one hook through which the runner meets the remote debugger, an area
// above it (engine/debugger): the debugger installs it (Debugger_Install,
// called by the executable's main) with its lifecycle entries, which the
// lifecycle table composes above the runner's own. Without one the frames
// are paced, the step always runs and no debugger is served.
#pragma once

#include "engine/foundation/lifecycle_entry.h"

// Where the frame asks or tells the debugger: whether frames wait for their
// time, whether it holds the game step, that the game has just restarted,
// and its service at the end of the frame.
enum class RunnerDebuggerCall { FramePacing, HoldsStep, GameRestarted, Tick };
// Answers the two questions; the answer to the two notices is ignored.
using RunnerDebuggerHook = bool (*)(RunnerDebuggerCall call);

void Runner_SetDebugger(RunnerDebuggerHook hook, LifecycleList lifecycle);

// What the frame asks of the installed debugger (true and false without one).
bool Runner_DebuggerPacesFrames();
bool Runner_DebuggerHoldsStep();
void Runner_DebuggerGameRestarted();
void Runner_DebuggerTick();

// The debugger's lifecycle list (empty, area "debugger", without one).
const LifecycleList& Runner_DebuggerLifecycle();
