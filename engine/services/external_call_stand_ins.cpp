#include "engine/services/external_call_stand_ins.h"

bool External_Call(int32_t, int32_t, ScriptValue*, ScriptValue*) { return false; }
