// The game-function family: motion, place and collision queries, motion
// planning, instances and activation, room and game commands and the
// geometry tests, registered in their fixed order.
#pragma once

void InitGameFunctions();

// Room requests: each only sets the pending room code (and transition kind
// 0); the frame acts on it after the step. Going past either end of the room
// order is fatal and aborts the game.
void Run_RoomGotoPrevious();
void Run_RoomGotoNext();
void Run_RoomRestart();
void Run_GameRestart();

// Gives the instance code the running room's filing of new instances.
void Runner_InstallInstanceRoomHooks();
// Gives the action builtins the runner's operations they use.
void Runner_InstallActionHooks();
