// Moving the game between rooms: the game start at the first room of the
// room order, room start (first visit or a persistent room's revisit) and
// room end, the switch that chains the two, and the game end. Persistent
// instances are carried from one room to the next.
#pragma once

#include <cstdint>

class CRoom;

void Run_GameStart();
void Run_GameEnd();
void Room_Start(int32_t index, bool starting);
void Room_End(bool ending);
void Room_Switch(int32_t index);

// The live state of a room index (kept between visits of a persistent
// room), null when none.
CRoom* Run_LiveRoom(int32_t index);
// Carried instances waiting for the next room start.
int32_t Run_CarriedCount();

// game_end: with an argument the exit code becomes argument 0; then, unless
// the game is already ending, the game-end code list runs once on the
// global object and the new-room code becomes -100.
struct ScriptValue;
void Game_End(int32_t argumentCount, ScriptValue* arguments);
// Registers game_end (any argument count).
void Run_RegisterGameBuiltins();
