#include "engine/runner/step_stubs.h"

#include "engine/runner/input_record.h"

RunState g_RunState = {false, false, ROOM_NONE, true, 0};

namespace {
bool g_HasRoom = false;
int32_t g_RoomSpeed = 60;
}  // namespace

bool Room_GetCurrentSpeed(int32_t* speed) {
    if (!g_HasRoom) return false;
    *speed = g_RoomSpeed;
    return true;
}

void Room_SetCurrentSpeed(int32_t speed) {
    g_HasRoom = true;
    g_RoomSpeed = speed;
}

void Start_Frame() {}
void End_Frame(bool) {}

// The input update and the frame counter are all of the step so far.
void DoAStep() {
    IO_Update();
    if (g_RunState.newRoom != ROOM_NONE) return;
    ++g_RunState.frameCounter;
}

void Room_Switch(int32_t) { g_RunState.newRoom = ROOM_NONE; }
void Run_GameEnd() {}
void Run_GameStart() { g_RunState.newRoom = ROOM_NONE; }
void SoundTick() {}
void Graphics_ResetDisplay() {}
void VirtualButton_Draw() {}
void Gamepad_PollAll() {}
void Gamepad_AnnounceConnected() {}
void Debug_Tick() {}
