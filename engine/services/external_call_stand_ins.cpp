// Stand-in for calls into extension functions: no extension is loaded until
// extensions are built, so no call is made.
#include "engine/services/extension.h"

#define STAND_IN

STAND_IN bool External_Call(int32_t, int32_t, ScriptValue*, ScriptValue*) { return false; }
