// The run state: whether the game runs, the pending room change, the frame
// counter and the values the game start resets.
#pragma once

#include <cstdint>

// New-room codes.
constexpr int32_t ROOM_NONE = -1;
constexpr int32_t ROOM_GAME_END = -100;
constexpr int32_t ROOM_GAME_RESTART = -200;
constexpr int32_t ROOM_LOAD_GAME = -300;
constexpr int32_t ROOM_ABORT = -400;

struct RunState {
    bool running;
    bool paused;
    int32_t newRoom;
    bool drawingEnabled;
    int64_t frameCounter;
    int32_t transitionKind = 0;
    int32_t cursorSprite = -1;
    int32_t score = 0;
    int32_t lives = -1;
    double health = 100.0;
    // The process exit code (game_end sets it).
    int32_t exitCode = 0;
    // Set at the end of every room start.
    bool roomStarted = false;
    // The game-end code list is running.
    bool gameEnding = false;
};
extern RunState g_RunState;

// Back to the start values (not running, no room change pending).
void Run_InitState();
