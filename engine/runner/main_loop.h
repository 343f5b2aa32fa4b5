// The main loop: each pass drains the window's events into the input and
// window state, lets an open modal dialog update itself, runs one frame and
// presents it. A frame waits until its time has come (1,000,000 / room speed
// microseconds after the previous one began), ticks the sound, runs the game
// step between Start_Frame and End_Frame and then acts on the new-room code.
#pragma once

#include <cstdint>

struct FrameTiming {
    int64_t frameStart;
    int64_t lastFrameTime;
    int64_t lastWait;
    int64_t framesThisSecond;
    int64_t secondStart;
    int64_t measuredFps;  // frames in the last whole second (the fps variable)
};
extern FrameTiming g_FrameTiming;

// True at load; frames wait for their time only while it is set.
void MainLoop_SetPacing(bool enabled);
bool MainLoop_PacingEnabled();
// Set by the process entry while the start-up splash is shown.
void MainLoop_SetSplashActive(bool active);

// The clock the frame waits on; tests may inject their own. Null arguments
// restore Timing_Time and Platform_Sleep.
using FrameClockNow = int64_t (*)();
using FrameClockSleep = void (*)(int64_t microseconds);
void MainLoop_SetClock(FrameClockNow now, FrameClockSleep sleep);

// Frame timing restarts at now (game start).
void MainLoop_ResetTiming();

// The microseconds a frame waits at the given target rate after `elapsed`
// microseconds since the last frame began: never negative, never above
// 1,000,000. With noFixedRate (game clock without a rate) it is 0.
int64_t Run_ComputeWait(int rate, int64_t elapsed, bool noFixedRate);

// Target frame rate: the game clock's with the game-clock flag (ticking it
// when asked), else the current room's speed (a speed of 0 or less is set
// to 1 in the room), 60 without a room.
int Run_TargetRate(bool tickClock);

// One frame; answers the target rate of the next one. The profiler's frame
// opens first and closes just before the debugger tick; while it is enabled
// the wait and the game step are timed sections of their own.
int Run_Frame();

// One pass of the main loop: the window's events, an open modal dialog, one
// frame, and the buffer swap (double-buffered, no room change pending).
void MainLoop_Pass();

// Runs passes while the running flag is set. Honours RUNNER_TEST_NO_PACING
// and RUNNER_TEST_MAX_FRAMES.
void MainLoop_Run();

// The small pump used while the splash is shown or a modal dialog waits.
void Window_PumpModal();

// Ctrl+C (SIGINT) and SIGTERM end the game as closing its window does: the
// handler only records the signal, and the main loop and the modal pump stop
// at their next pass, so the game's end runs and the process exits normally.
// A second such signal before the game has ended kills the process at once
// (the handler is reset after the first). Runner_Main installs it.
void MainLoop_InstallStopSignals();
// Whether a stop signal has arrived.
bool MainLoop_StopRequested();

// Frames run by Run_Frame since the process started (test hook counter).
int64_t MainLoop_FramesRun();

// The device's frame start and end with the debug overlay's frame around the
// game's drawing.
void Frame_Begin();
void Frame_End(bool present);
