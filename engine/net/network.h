// Sockets, HTTP and the remote debugger as start-up, the frame and shut-down
// see them.
#pragma once

#include <cstdint>

// Destroys every socket and server of the 64 slots.
void Network_Shutdown();
void Http_Shutdown();
void Network_RegisterBuiltins();

// Drives the HTTP transfers (asynchronous sweep), serves the sockets (game
// step) and tells the debugger that the game restarts.
void Http_Poll();
void Network_ServeSockets();
void Debug_OnGameRestart();

// True while the remote debugger holds the game paused.
bool Debugger_IsPaused();

// Serves the remote debugger once per frame.
void Debug_Tick();
