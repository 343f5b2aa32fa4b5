// Drawing the current room.
#pragma once

#include <cstdint>

class CInstance;
class CRoom;

// Draws the current room through its views.
void DrawRoom();
class CRoom;
class CInstance;
