// Variable names and ids: the names behind the 32-bit variable ids that
// compiled code, the interpreter and the variable builtins use.
//   0 .. 9999      a built-in variable (its index in the built-in table)
//   100000 and up  a user variable: slot id - 100000
//   -1             no such variable
//
// Property slots: every name has exactly one slot on the objects that find
// their members by name (Code_Variable_FindPropertySlot). A declared
// variable's slot is the one the loader bound (the instance-name map; older
// files: the run-time list), so compiled code, bytecode and names agree. Any
// other name, built-in variable names included, gets a slot of its own from
// kRuntimeSlotBase up, never reused in the pass. A declaration that arrives
// later for such a name (or for its slot) wins: the cells move with it.
#pragma once

#include <cstdint>

constexpr int32_t kUserVariableBase = 100000;
constexpr int32_t kBuiltinVariableLimit = 10000;
// First slot of the names no declaration holds (above every slot a game
// declares; "arguments" is declared at 10000000).
constexpr int32_t kRuntimeSlotBase = 1 << 24;

// Scopes of Code_Variable_Find.
constexpr int32_t kFindGlobal = 0;
constexpr int32_t kFindInstance = 1;
constexpr int32_t kFindLocal = 2;
constexpr int32_t kFindAny = 3;
// Scopes of Code_Variable_Bind.
constexpr int32_t kBindInstance = -1;
constexpr int32_t kBindGlobal = -5;
constexpr int32_t kBindLookup = -6;

// The loader says which registries the data file fills: the newer layout
// (format version above 14) binds names into the global and instance lists;
// older files add names one by one to the run-time list.
void Code_Variable_SetNewLayout(bool newLayout);
// The object-model flag (header info flags bit 15).
void Code_Variable_SetObjectModel(bool objectModel);

void Code_Variable_Init(int32_t globalCount, int32_t instanceCount);
int32_t Code_Variable_Bind(const char* name, int32_t scope, int32_t slot);
// Appends a copy of the name to the global name list (first free entry).
int32_t Code_Variable_AddGlobalName(const char* name);

int32_t Code_Variable_Find(const char* name, int32_t scope);
// The slot a name has in an object: on the global object (without the object
// model) its place in the global name list, otherwise the instance-name
// map's slot; -1 when missing.
struct DVObjectBase;
int32_t Code_Variable_FindSlot(const DVObjectBase* object, const char* name);
// As Code_Variable_FindSlot; a missing name is added to the global name list,
// or gets a new property slot (Code_Variable_FindOrAddPropertySlot).
int32_t Code_Variable_FindOrAddSlot(const DVObjectBase* object, const char* name);
// The property slot of a name (what objects' members are keyed by), or -1;
// the object services of the runner.
int32_t Code_Variable_FindPropertySlot(const char* name);
// As Code_Variable_FindPropertySlot; a missing name gets a new slot of its own.
int32_t Code_Variable_FindOrAddPropertySlot(const char* name);
// The name whose property slot is `slot`, or null.
const char* Code_Variable_PropertySlotName(int32_t slot);
int32_t Code_Variable_FindInstance(const char* name);
int32_t Code_Variable_FindOrAdd(const char* name);
int32_t Code_Variable_FindRuntime(const char* name);
const char* Code_Variable_GetRuntimeName(int32_t id);
const char* Code_Variable_GetName(const char* codeName, int32_t scope, int32_t id);

// The global name list (slot order) as the loader and the save states see it.
int32_t Code_Variable_GlobalListCount();
// The number of instance-variable slots the game declared (VARI).
int32_t Code_Variable_InstanceSlotCount();
const char* Code_Variable_GlobalName(int32_t slot);

// Reads the code-locals record at `record` (length bytes available); every
// name offset is checked against the image. False when the record is
// truncated or an offset lies outside the image; the table is then left as
// it was.
bool Code_Variable_LoadLocals(const uint8_t* record, uint32_t length, const uint8_t* image, uint32_t imageSize);
// The code-locals table as loaded: its groups (one per code object with
// locals), a group's code name and local count, and local j's name (null
// when the local had none or outside the table).
int32_t Code_Variable_LocalsGroupCount();
const char* Code_Variable_LocalsGroupCode(int32_t group);
int32_t Code_Variable_LocalsGroupSize(int32_t group);
const char* Code_Variable_LocalsGroupName(int32_t group, int32_t local);

// Entries of the instance-name map (128 when made, doubling past 60% full).
uint32_t Code_Variable_InstanceMapCapacity();

// The code object whose locals an interpreter run uses (null when no run).
void Code_Variable_SetCurrentCodeName(const char* codeName);

// Declared-global flags.
void Code_Variable_ResetDeclared();
void Code_Variable_MarkDeclared(int32_t id);
bool Code_Variable_IsDeclared(int32_t id);
int32_t Code_Variable_DeclaredLength();
uint8_t* Code_Variable_DeclaredFlags();
void Code_Variable_SetDeclaredLength(int32_t length);

// Empties every registry (end of a pass; tests).
void Code_Variable_Reset();
