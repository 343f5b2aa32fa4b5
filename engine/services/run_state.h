// The run state: whether the game runs, the pending room change, the frame
// counter and the values the game start resets.
#pragma once

#include <cstdint>

struct RefString;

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
    int32_t cursorFrame = 0;  // the frame of the cursor sprite drawn each frame
    // Score, lives and health with their show flags and captions (captions
    // are shared string blocks, or null for no text; Score_InitCaptions and
    // Score_ReleaseCaptions in score.h manage them).
    int32_t score = 0;
    bool showScore = true;
    // Set whenever the game sets show_score or calls action_set_caption;
    // only save states read it.
    bool scoreDisplayed = false;
    RefString* scoreCaption = nullptr;
    int32_t lives = -1;
    bool showLives = false;
    RefString* livesCaption = nullptr;
    double health = 100.0;
    bool showHealth = false;
    RefString* healthCaption = nullptr;
    // The process exit code (game_end sets it).
    int32_t exitCode = 0;
    // Set at the end of every room start.
    bool roomStarted = false;
    // The game-end code list is running.
    bool gameEnding = false;
};
extern RunState g_RunState;

// Back to the start values (not running, no room change pending); the
// captions held are released and made again.
void Run_InitState();
