// A running bytecode frame, as far as the error path needs it: where the
// frame's code ends and where it is. The interpreter's run context
// (vm_run.h) starts with it.
#pragma once

#include <cstdint>

struct VMFrame {
    int32_t pc = 0;        // byte offset of the next instruction
    int32_t codeSize = 0;  // byte length of the frame's code
    bool ended = false;    // an error ended the run: no further instruction runs
};
