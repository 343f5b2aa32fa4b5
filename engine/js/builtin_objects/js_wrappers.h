// ToObject and the wrapper objects of primitives: Number, Boolean and String
// objects keep their primitive in "[[PrimitiveValue]]"; a String object also
// keeps a UTF-16 copy of its text and one index property per UTF-16 unit.
// F_JS_ToObject itself is declared with the conversions (ecma_conversions.h).
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

struct DVObjectBase;
class CInstance;

// ToObject as the Object constructor uses it: status 1 for undefined and null.
int32_t JS_ToObjectForConstructor(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                  const ScriptValue* value);

// The wrapper makers (builtin signature): a new wrapper of argument 0 in
// result (+0, false or the empty text without one). The String maker throws
// a TypeError when its argument has no text.
void JS_MakeNumberObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_MakeBooleanObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_MakeStringObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
