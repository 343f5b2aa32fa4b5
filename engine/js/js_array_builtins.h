// The array builtins compiled scripts call to make arrays.
#pragma once

#include "engine/script/script_value.h"

class CInstance;

// `@@NewKRLArray@@` (values ...): a new script-language array owned by the
// result whose row 0 holds copies of the arguments in order; with no
// arguments an empty array (no rows). Array literals compile to it.
void F_NewKRLArray(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// `@@NewArray@@` (values ...): a new Array object of the arguments.
void F_JS_NewArray(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Registers `@@NewKRLArray@@` (any number of arguments).
void JS_RegisterArrayBuiltins();
