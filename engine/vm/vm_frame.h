// A running bytecode frame, as far as the error path needs it: where the
// frame's code ends and where it is. The interpreter owns the full frame.
#pragma once

#include <cstdint>

struct VMFrame {
    int32_t pc = 0;        // byte offset of the next instruction
    int32_t codeSize = 0;  // byte length of the frame's code
};
