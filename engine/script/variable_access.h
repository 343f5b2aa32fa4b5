// Reading and writing any variable by id: built-ins (0..9999) through their
// getter and setter, user variables (100000 and up) in the object's slot.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

struct DVObjectBase;
class IBuffer;

// Number of global and instance variables in force (from the variable table
// of the data file, or the compiled-code descriptor).
extern int32_t g_GlobalVariableCount;
extern int32_t g_InstanceVariableCount;

// out becomes Unset first; false when the variable has no value to give.
bool Variable_GetValue(DVObjectBase* object, int32_t id, int32_t arrayIndex, ScriptValue* out);
// false for a read-only built-in; true for a user variable (stored unless the
// object has no slots).
bool Variable_SetValue(DVObjectBase* object, int32_t id, int32_t arrayIndex, const ScriptValue* value);

// The global object's variables.
bool Variable_GetGlobal(int32_t id, int32_t arrayIndex, ScriptValue* out);
void Variable_SetGlobal(int32_t id, int32_t arrayIndex, const ScriptValue* value);

// The block of global variables inside a save state: the global count, one
// value record per global slot, the declared-global flag count and the flags
// (every number as a 32-bit signed integer).
void Variable_SaveGlobals(IBuffer* buffer);
// Reads the block back; a different global count reports "Save game format
// has changed" and the current count is read anyway. Answers true.
bool Variable_LoadGlobals(IBuffer* buffer);
