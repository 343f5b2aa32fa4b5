// Stand-ins for the pieces of rooms, sound and graphics that the main loop
// and the input update call, until their owners replace them. Each keeps the
// real name; the bodies do the least the loop needs. The run state, the game
// step and the room changes themselves live in run_state.h, game_step.h and
// room_switch.h.
#pragma once

#include <cstdint>

#include "engine/platform/evdev_joystick.h"
#include "engine/platform/gamepad.h"
#include "engine/room/room.h"
#include "engine/runner/game_step.h"
#include "engine/runner/room_switch.h"
#include "engine/runner/run_state.h"
#include "engine/runner/timing_bars.h"

void Start_Frame();
void End_Frame(bool present);
void SoundTick();
void Graphics_ResetDisplay();
void Debug_Tick();
// A queued save state is applied (start of the game step).
void GameLoad_Apply();
