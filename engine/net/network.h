// Sockets and HTTP as start-up, the frame and shut-down see them.
#pragma once

#include <cstdint>

// Destroys every socket and server of the 64 slots.
void Network_Shutdown();
void Http_Shutdown();
void Network_RegisterBuiltins();

// Drives the HTTP transfers (asynchronous sweep) and serves the sockets (game
// step, after Begin Step).
void Http_Poll();
void Network_Service();

// Runs Other event 68 (networking) on every instance that has it, while
// async_load names the network event's map; through the instance's own
// event (honouring the room-change filter) or, for data events, through
// PerformEvent with the instance's object. The runner installs it; without
// one, network events run nothing.
using NetworkEventRunner = void (*)(bool throughInstanceFilter);
void Network_SetEventRunner(NetworkEventRunner runner);
