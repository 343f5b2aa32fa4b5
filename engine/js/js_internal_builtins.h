// The builtins through which compiled script code reaches the object
// runtime (names wrapped in "@@"), the five test hooks, and the one routine
// that registers them all.
#pragma once

#include "engine/script/script_value.h"

class CInstance;

// "$PRINT" (text): the text on the main console, taken literally.
void F_JS_Print(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// "$FAIL", "$ERROR", "ERROR", "testFailed" (text): the text as a fatal runtime error.
void F_JS_Fail(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// "@@This@@", "@@Other@@", "@@GlobalScope@@": self, other, the global object as Object values.
void F_JS_This(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_Other(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_GlobalScope(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// "@@Null@@": null.
void F_JS_Null(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// "@@NewObject@@" (name, value, name, value ...): a new object with those
// properties, enumerable, configurable and writable; a later name replaces
// an earlier one.
void F_JS_NewObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// "@@NewProperty@@" (setter, getter): a new accessor pair.
void F_JS_NewProperty(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Registers the runtime's internal builtins and test hooks, in their fixed order.
void JS_RegisterInternalBuiltins();
