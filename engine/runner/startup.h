// Start-up and shut-down of one pass of the restart loop. Every subsystem is
// brought up in a fixed order, the loaded resources are prepared, the game
// starts, and after the main loop everything is taken down again in a fixed
// order so that the next pass starts clean in the same process. The names of
// the steps are logged on the debug console ("-debugoutput").
#pragma once

#include <cstdint>

// The inits of the lifecycle table (engine/runner/lifecycle.h): tables that
// need no game file, and the services the lower layers ask of the runner;
// always true.
bool Runner_Init();
// The game file, the window, graphics and input, then PrepareGame. Returns
// early (no PrepareGame) when the graphics device cannot be brought up.
void Runner_Start();
// Seeds the C library's generator from the clock, or with RUNNER_TEST_SEED
// when the test hook fixes it; the hook also fixes the seeds `randomize`
// takes, so a run repeats exactly. PrepareGame calls it first.
void Run_SeedGenerators();
// Loads the game data and prepares every resource kind, then starts the game.
// False after the first failing step (its message has been shown).
bool PrepareGame();
// Starts the game when it is not running yet and enters the running state;
// frame timing restarts.
void Run_Start();
// Input, audio and profiler shut-down.
void Runner_EndServices();
// The finalisers of the lifecycle table, last entry first.
void Runner_Finalise();
// Releases the run state of the pass (the game file name among it): the
// runner's last finaliser in the lifecycle table.
void Run_ReleaseState();

// The modal error box the runtime-error reporter uses.
struct ErrorForm {
    char* message;      // memory-manager copy of the last text shown
    uint8_t canAbort;   // the dialog offers more than "Abort"
    int32_t button;     // the button that closed the dialog (0 none)

    // Shows the text; true when the game is to end: aborting was not
    // optional, or the pressed button asked for it.
    bool Show(const char* text, bool allowIgnore);
};
// Made by Runner_Start; null (and not ready) before and after a pass.
ErrorForm* Runner_ErrorForm();
bool Runner_ErrorFormReady();

// The graphics device start-up Runner_Start calls (window handle, width,
// height, header info flags); tests may replace it, null restores the real one.
using GraphicsInitFunction = bool (*)(unsigned long window, int32_t width, int32_t height, uint32_t infoFlags);
void Runner_SetGraphicsInit(GraphicsInitFunction init);

// The window start-up Runner_Start calls with the header's window size after
// it configured the window (Window_Configure); tests that run without a display replace it
// (their stand-in sets the window metrics), null restores the real one.
using WindowCreateFunction = void (*)(int32_t width, int32_t height);
void Runner_SetWindowCreate(WindowCreateFunction create);

// Seconds since the epoch when the game file was read.
int64_t Runner_GameStartTime();

// What the script runtime asks of the runner (error reporter environment,
// script and extension look-ups, object slots), set again every pass from
// the parsed command line.
void Runner_InstallServices();
// Frees the error form of the pass.
void Runner_ReleaseErrorForm();

// Installs what the lower areas ask of the areas above them: the rooms' hooks
// into the collector and the error reports, and the resource tables asset
// names are looked up in. Runner_Init calls it; tests may call it alone.
void Runner_InstallProviders();
