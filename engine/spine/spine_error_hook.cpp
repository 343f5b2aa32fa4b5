/*
 * Keeps the runtime's last error text and a running count of errors in file-level state. The hook
 * logs each text, copies it into a 1024-byte buffer (longer text is cut) and counts it, and the
 * reset clears both.
 */
#include "engine/spine/spine_error_hook.h"

#include <cstring>

#include "engine/foundation/console.h"

namespace {
char s_SpineLastError[1024];
int32_t s_ErrorCount = 0;
}  // namespace

void Spine_ErrorHook(const char* text) {
    if (text == nullptr) text = "";
    MainConsole->Output("Spine Error:%s\n", text);
    // strncpy leaves no terminator when the text fills the buffer, so the last byte is zeroed on
    // the next line.
    std::strncpy(s_SpineLastError, text, sizeof s_SpineLastError - 1);
    s_SpineLastError[sizeof s_SpineLastError - 1] = '\0';
    ++s_ErrorCount;
}

const char* Spine_LastError() { return s_SpineLastError; }

int32_t Spine_ErrorCount() { return s_ErrorCount; }

void Spine_ResetErrors() {
    s_SpineLastError[0] = '\0';
    s_ErrorCount = 0;
}
