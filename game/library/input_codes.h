// Names for the numbers of the game's input: the seven actions (rows of the
// key maps global.key and global.ctr) and the gamepad button indices of the
// button state arrays global.buttonspressed and global.prevbuttonspressed.
// The gamepad key map stores button index i as the code -i (pad::Code).
#pragma once

#include <cstdint>

namespace action {
enum : int32_t { Up = 0, Left = 1, Down = 2, Right = 3, Select = 4, Back = 5, Tab = 6 };
}  // namespace action

namespace pad {
enum : int32_t {
    LStickLeft = 0,
    LStickDown = 1,
    LStickRight = 2,
    LStickUp = 3,
    Face3 = 4,
    Face1 = 5,
    Face2 = 6,
    Face4 = 7,
    ShoulderL = 8,
    ShoulderR = 9,
    Select = 10,
    Start = 11,
    PadLeft = 12,
    PadDown = 13,
    PadRight = 14,
    PadUp = 15,
    ShoulderLB = 16,
    ShoulderRB = 17,
    RStickLeft = 18,
    RStickDown = 19,
    RStickRight = 20,
    RStickUp = 21,
    StickL = 22,
    StickR = 23,
    Count = 24,  // global.buttoncount
};
// The key-map code of a button index.
constexpr int32_t Code(int32_t index) { return -index; }
}  // namespace pad
