#include "engine/services/extension.h"

bool External_Call(int32_t, int32_t, ScriptValue*, ScriptValue*) { return false; }
