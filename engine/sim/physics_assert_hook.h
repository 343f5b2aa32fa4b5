// The physics library's assertion handler ("-debug" installs it).
#pragma once

#include <cstdint>

// Installs the handler and clears its counter.
void Physics_SetAssertHook();
// Assertions seen since the handler was installed.
int32_t Physics_AssertCount();
