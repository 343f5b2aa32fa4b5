// Stand-ins for the pieces of the game step, rooms, sound and graphics that
// the main loop and the input update call, until their owners replace them.
// Each keeps the real name; the bodies do the least the loop needs.
#pragma once

#include <cstdint>

// New-room codes.
constexpr int32_t ROOM_NONE = -1;
constexpr int32_t ROOM_GAME_END = -100;
constexpr int32_t ROOM_GAME_RESTART = -200;
constexpr int32_t ROOM_LOAD_GAME = -300;
constexpr int32_t ROOM_ABORT = -400;

// The part of the run state the loop reads and writes.
struct RunState {
    bool running;
    bool paused;
    int32_t newRoom;
    bool drawingEnabled;
    int64_t frameCounter;
};
extern RunState g_RunState;

// The current room's speed; false when no room is current.
bool Room_GetCurrentSpeed(int32_t* speed);
void Room_SetCurrentSpeed(int32_t speed);

void Start_Frame();
void End_Frame(bool present);
void DoAStep();
void Room_Switch(int32_t room);
void Run_GameEnd();
void Run_GameStart();
void SoundTick();
void Graphics_ResetDisplay();
void VirtualButton_Draw();
void Gamepad_PollAll();
void Gamepad_AnnounceConnected();
void Debug_Tick();
