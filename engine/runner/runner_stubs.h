// Stand-ins for the start-up and shut-down steps of a pass until the
// start-up sequence replaces them. Each keeps its real name.
#pragma once

// Tables that need no game file; always true.
bool Runner_Init();
// The game file, the window, graphics and input, then the game's preparation.
void Runner_Start();
// Input, audio and profiler shut-down.
void Runner_EndServices();
// The finalisers of every subsystem.
void Runner_Finalise();
// Releases the run state of the pass (the game file name among it).
void Run_ReleaseState();
