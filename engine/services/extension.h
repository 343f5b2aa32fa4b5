// Extensions and their native functions.
#pragma once

#include <cstdint>

struct ScriptValue;

// Calls the defined native function `index` with real and text arguments and
// stores its result. While the "-ext" start-up option is on
// (g_StartupOptions.extensionCallsOff) it returns at once without calling.
// No native function can be defined yet: nothing is called, the result is
// left untouched and the answer is false.
bool External_Call(int32_t index, int32_t argumentCount, ScriptValue* arguments, ScriptValue* result);

// Prepares the extension packages; false on failure.
bool Extension_Prepare();

// Index of the first extension function of that name, -1 when none.
int32_t Extension_FindFunction(const char* name);

// Its argument count, -100 when none.
int32_t Extension_GetArgCount(int32_t index);

// The extensions' initialisers (game start) and finalisers (game end); false
// when one fails.
bool Extension_RunInitialisers();
bool Extension_RunFinalisers();

// Reads the "EXTN" chunk; false when it is malformed.
bool Extension_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);

// external_define .. external_call8, in their fixed order (the miscellaneous
// registrar calls it when the runner is not started for the store client).
void External_RegisterBuiltins();
