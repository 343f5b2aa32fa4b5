// The built-in variable table: engine-defined names such as x or room, each
// a getter and an optional setter, and the one set of routines that read and
// write any variable by id.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

class CInstance;

using BuiltinVariableGetter = bool (*)(CInstance* self, int32_t arrayIndex, ScriptValue* out);
using BuiltinVariableSetter = bool (*)(CInstance* self, int32_t arrayIndex, const ScriptValue* value);

struct BuiltinVariableEntry {
    char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;
    bool settable;
};

constexpr int32_t kMaxBuiltinVariables = 500;

// Creates the name map, clears the table and registers the instance
// built-ins, then the global built-ins.
void Variable_Init();
// The built-in variables registered from here on are global ones.
void Variable_BeginGlobalBuiltins();
void Variable_AddBuiltin(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter);
void Variable_Free();
void Variable_DumpNames();

int32_t Variable_FindBuiltin(const char* name);
const char* Variable_GetBuiltinName(int32_t index);
int32_t Variable_BuiltinCount();
const BuiltinVariableEntry* Variable_GetBuiltin(int32_t index);
// Index of the first global built-in (= number of instance built-ins): the
// built-ins added after Variable_BeginGlobalBuiltins are global.
int32_t Variable_FirstGlobalBuiltin();


// Built-in access by id (0..9999); user slots are the object model's. self
// is the instance, or null when the code does not run on an instance: the
// instance built-ins then behave as a missing variable (a read gives Unset
// and false, a write stores nothing and answers true); the global ones
// ignore self.
bool Variable_GetBuiltinValue(CInstance* self, int32_t id, int32_t arrayIndex, ScriptValue* out);
bool Variable_SetBuiltinValue(CInstance* self, int32_t id, int32_t arrayIndex, const ScriptValue* value);
