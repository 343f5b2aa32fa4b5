/*
 * Raises the interpreter's runtime error. It first records that an error happened and moves a
 * given frame past its code so it runs nothing more. Unless errors are suppressed, it then formats
 * the message into 1024 bytes (longer text is cut) and raises it as fatal with -1.
 */
#include "engine/vm/frames/vm_error.h"

#include <cstdarg>
#include <cstdio>

#include "engine/script/runtime_error.h"
#include "engine/vm/frames/vm_frame.h"

void VM_Error(VMFrame* frame, const char* format, ...) {
    Error_SetHappened(true);
    // Whatever happens to the report, nothing more of this run executes.
    if (frame != nullptr) {
        frame->pc = frame->codeSize;
        frame->ended = true;
    }
    if (Error_State().suppressed) return;
    char message[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    if (Error_State().suppressed) return;
    Error_RaiseFatal(message, -1);
}
