// Stand-ins for the socket and HTTP shut-down and the networking builtins
// until sockets and HTTP are built. Each keeps its real name and is a plain
// definition: when the real one is built, delete the stand-in (the linker
// reports the duplicate otherwise).
#pragma once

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
