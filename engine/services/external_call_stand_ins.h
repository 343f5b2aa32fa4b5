// Stand-in for the native-library call of the extension services until they
// are built. Keeps its real name and is a plain definition: when the real one
// is built, delete the stand-in (the linker reports the duplicate otherwise).
#pragma once

#include <cstdint>

struct ScriptValue;

// Calls the defined native function `index` with real and text arguments and
// stores its result. While the "-ext" start-up option is on
// (g_StartupOptions.extensionCallsOff) it returns at once without calling.
// No native function can be defined yet: nothing is called, the result is
// left untouched and the answer is false.
bool External_Call(int32_t index, int32_t argumentCount, ScriptValue* arguments, ScriptValue* result);
