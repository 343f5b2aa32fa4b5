// Stand-ins for the socket and HTTP shut-down and the networking builtins
// until sockets and HTTP are built. Each keeps its real name and is a plain
// definition: when the real one is built, delete the stand-in (the linker
// reports the duplicate otherwise).
#pragma once

// Destroys every socket and server of the 64 slots.
void Network_Shutdown();
void Http_Shutdown();
void Network_RegisterBuiltins();
