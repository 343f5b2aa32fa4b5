// The routines behind the global functions isNaN, isFinite, parseInt and
// parseFloat, and JS_Unimplemented, the routine of every built-in that
// exists by name only (decodeURI, encodeURI and their component forms among
// them). The runtime's set-up wraps each in a function object on the global
// object.
#pragma once

#include "engine/script/script_value.h"

class CInstance;

// isNaN (value): a Bool.
void JS_Global_IsNaN(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// isFinite (value): a Bool, false for the infinities and NaN.
void JS_Global_IsFinite(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// parseInt (text, radix): a Real; NaN when no digit leads the text.
void JS_Global_ParseInt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// parseFloat (text): a Real read by strtod; NaN when nothing is read or it overflows.
void JS_Global_ParseFloat(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Throws ReferenceError "unimplemented function"; writes no result.
void JS_Unimplemented(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
