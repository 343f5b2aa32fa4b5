// Reading and writing any variable by id: built-ins (0..9999) through their
// getter and setter, user variables (100000 and up) in the object's slot.
#pragma once

#include <cstdint>

#include "engine/instance/instance_iterator.h"

#include "engine/script/variable_list.h"

#include "engine/script/script_value.h"

struct DVObjectBase;
class IBuffer;

// Number of global and instance variables in force (from the variable table
// of the data file, or the compiled-code descriptor).
int32_t Variable_GlobalCount();
int32_t Variable_InstanceCount();
void Variable_SetGlobalCount(int32_t count);
void Variable_SetInstanceCount(int32_t count);

// out becomes Unset first; false when the variable has no value to give.
// Instance built-ins exist only on instances: on any other object they read
// as a missing variable.
bool Variable_GetValue(DVObjectBase* object, int32_t id, int32_t arrayIndex, ScriptValue* out);
// false for a read-only built-in; true for a user variable (stored unless the
// object has no slots) and for an instance built-in on an object that is not
// an instance (nothing is stored).
bool Variable_SetValue(DVObjectBase* object, int32_t id, int32_t arrayIndex, const ScriptValue* value);

// Targets of the target routines: `all`, an object index (0..99999, its
// instances and those of its children) or an instance id (100000 and up);
// the constants are the instance iterator's.


// Reads any variable of the first instance the target names; false (and the
// flag set) when there is none.
bool Variable_GetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue* out);
// Reads user slot `slot` of the first instance the target names, creating the
// cell; true whenever an instance was found. The flag is not touched.
bool Variable_GetUserOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue* out);
// Stores into every instance the target names; a target that names none
// raises "Unable to find any instance for object index ...".
bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, const ScriptValue* value);
// Stores into user slot `slot` of every instance the target names; reports
// nothing. False only for a negative target other than `all`.
bool Variable_SetUserOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, const ScriptValue* value);
// The object name used in messages, "<unknown_object>" when there is none.
const char* Variable_GetTargetName(int32_t target);

// The global object's variables. Reading a global that was never assigned
// whose name is a registered builtin gives a method value for that builtin.
bool Variable_GetGlobal(int32_t id, int32_t arrayIndex, ScriptValue* out);
void Variable_SetGlobal(int32_t id, int32_t arrayIndex, const ScriptValue* value);

// The scope chain: the global object and the objects behind it through their
// prototype links. Accessor pairs found on the way run their getter or setter.
bool Variable_GetScoped(int32_t id, int32_t arrayIndex, ScriptValue* out);
void Variable_SetScoped(int32_t id, int32_t arrayIndex, const ScriptValue* value);
// True when the variable was removed or no object holds it; false when the
// holding cell is not configurable.
bool Variable_DeleteScoped(int32_t id, int32_t arrayIndex);

// The block of global variables inside a save state: the global count, one
// value record per global slot, the declared-global flag count and the flags
// (every number as a 32-bit signed integer).
void Variable_SaveGlobals(IBuffer* buffer);
// Reads the block back; a different global count reports "Save game format
// has changed" and the current count is read anyway. Answers true.
bool Variable_LoadGlobals(IBuffer* buffer);
class SaveCheck;
// Checks the block as Variable_LoadGlobals would read it, keeping nothing:
// false when it is cut short or malformed, and, after reporting "Save game
// format has changed", when its global count is not the game's.
bool Variable_CheckGlobals(SaveCheck& check);
