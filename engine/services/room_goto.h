// Asks for a room change at the end of the frame.
#pragma once

#include <cstdint>

// The pending room-change code becomes the room index and the transition
// kind 0. A room that does not exist raises the fatal report "Unexisting room
// number: <n>" and the code becomes -400 (stop).
void Room_Goto(int32_t index);
