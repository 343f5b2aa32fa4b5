// Runtime errors raised by the bytecode interpreter.
#pragma once

struct VMFrame;

// The interpreter's runtime error: records that an error happened. While
// errors are suppressed the frame finishes at once (its program counter moves
// to the end of its code) and the call returns; otherwise the error is
// reported like Error_Runtime's and the process ends with status -1 (or the
// game ends, when another game launched this one).
void VM_Error(VMFrame* frame, const char* format, ...) __attribute__((format(printf, 2, 3)));
