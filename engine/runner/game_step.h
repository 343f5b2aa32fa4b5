// The game step: one frame's game logic. Every instance remembers its
// previous position and advances its animation, then the event sweeps run
// in a fixed order (begin step, timelines, alarms, keyboard, mouse, step,
// motion, outside-room and boundary events, asynchronous events, collisions,
// end step). The pending instance lists are applied after each sweep, and
// the step ends at once when a sweep asked for a room change.
//
// A sweep takes the creation stamp and increases it; an instance takes part
// only when it is neither marked for destruction nor deactivated and was made
// before the sweep began, so instances made by a sweep wait for the next one.
#pragma once

#include <cstdint>

class CInstance;

void DoAStep();

// Step timing (microseconds): the time since the step before the last one
// began (delta_time), and the clock the next step's delta counts from (the
// main loop's start sets it).
extern int64_t g_StepDelta;
void GameStep_SetClockStart(int64_t now);

// The sweeps. HandleStep's `which`: 1 begin, 0 normal, 2 end.
void HandleStep(int32_t which);
void HandleAlarm();
void HandleTimelines();
// Answers true when a physics world moved the instances (never here: rooms
// have no physics world yet).
bool HandleInstanceMovement(bool anyPath);
void HandleOther();
void HandleKeyboard();
void HandleMouse();
void HandleAsyncEvents();
// Runs asynchronous event `number` (60 to 75 except 65 and 68) on every
// instance that has it.
void HandleAsyncEvent(int32_t number);
// Runs the networking event (Other 68) on every instance that has it; the
// socket service calls it through Network_SetEventRunner.
void HandleNetworkEvent(bool throughInstanceFilter);

// Runs (type, number) on every taking-part instance of the objects listed
// for it: one sweep with its own stamp.
void Sweep_PerformEvent(int32_t type, int32_t number);

// Adds the image speed and wraps the image index once, running Animation End
// when it wrapped.
void CInstance_UpdateAnimation(CInstance* instance);

// Applies the pending activation, object-change, depth and particle-depth
// lists, in that order.
void UpdateActiveLists();
