// Builtins that reach variables by name at run time: test, read and write a
// global or an instance variable, and list the variables an instance or the
// global object holds.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

class CInstance;
struct DVObjectBase;

// The target of variable_instance_names_count and _get_names that selects
// the global object.
constexpr int32_t kTargetGlobal = -5;

// The id a name has on an object: its built-in index, else 100000 + its
// slot; -1 when the name has no slot.
int32_t Variable_IdOnObject(const DVObjectBase* object, const char* name);
// The name has an id there and reading it gives a value that is set.
bool Variable_HasValue(DVObjectBase* object, const char* name);

void F_VariableGlobalExists(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_VariableGlobalGet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_VariableGlobalSet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_VariableInstanceExists(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_VariableInstanceGet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_VariableInstanceSet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_VariableInstanceNamesCount(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_VariableInstanceGetNames(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Registers the eight builtins above.
void VariableBuiltins_Register();
// The same family in the miscellaneous registrar's order (the names list
// before the names count).
void VariableBuiltins_RegisterInMiscOrder();
