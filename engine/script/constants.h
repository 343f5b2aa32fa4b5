// The named-constant table: built-in engine constants, the game's option
// constants and the extensions' constants, looked up by name at run time
// (asset_get_index, virtual-button key names, the object runtime's globals).
//
// Entries are appended without a duplicate check; every lookup searches from
// the last entry back, so a later entry hides an earlier one of the same name.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

// Appends a copy of name and a copy of value.
void Code_Constant_Add(const char* name, const ScriptValue* value);
void Code_Constant_AddReal(const char* name, double value);

// Checks and adds one option or extension constant with the value 0 (the
// value text is not evaluated). The name is trimmed of bytes below '!' (as
// signed chars) at both ends and must be an identifier; otherwise the
// message "Constant name %s  is not valid." is shown and the answer is false.
bool Code_Constant_Define(const char* name, const char* valueText = nullptr);

// The resource tables asset names are looked up in, in the order they are
// asked (sprites, sounds, objects, ...); each answers an index or -1. The
// runner installs them at start-up.
using ResourceFinder = int32_t (*)(const char* name);
void Code_Constant_SetResourceFinders(const ResourceFinder* finders, int32_t count);

// asset_get_index: the index of a resource with exactly that name (sprites,
// sounds, objects, audio assets, backgrounds, paths, fonts, timelines,
// scripts, rooms, shaders, in that order), else the last constant of that
// name. result is -1 and the answer false when nothing matches.
bool Code_Constant_Find(const char* name, ScriptValue* result);

// The value of the last constant whose name equals name without regard to
// ASCII case, or null.
ScriptValue* Code_Constant_FindNoCase(const char* name);

// Exact lookup in the constant table only (no resources); null when absent.
ScriptValue* Code_Constant_Lookup(const char* name);

// Releases every entry.
void Code_Constant_Clear();

// Adds the built-in constants, then the OS constants. version2: the game
// file's header declares a major version of 2 or more; steam: the runner's
// Steam flag is set. Some constants depend on each.
void Code_Constant_RegisterBuiltins(bool version2, bool steam);

// Number of entries and entry access (for the object runtime, which copies
// the constants into its global object, and for tests).
int32_t Code_Constant_Count();
const char* Code_Constant_GetName(int32_t index);
const ScriptValue* Code_Constant_GetValue(int32_t index);
