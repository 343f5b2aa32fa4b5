// Builtins registered by name and called by index through one generic call.
//
// Ids shared by everything that resolves a callable name:
//   0 .. count-1   builtin (index into the registry)
//   100000 + n     script n
//   499999         "script_execute" while the runner executes bytecode
//   500000 + n     extension function n
//   -1             not found
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

class CInstance;
struct DVObjectBase;

// self and other are the instances the calling code runs on, or null when
// that code does not run on an instance (global code runs on the global
// object).
using BuiltinFunction = void (*)(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// The signature of a BuiltinFunction, for every builtin of every area:
// BUILTIN_FUNCTION(F_Name) { ... } defines one, BUILTIN_FUNCTION(F_Name);
// declares it. A builtin may leave any parameter unused.
#define BUILTIN_FUNCTION(name)                                                        \
    void name([[maybe_unused]] ScriptValue& result, [[maybe_unused]] CInstance* self, \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, [[maybe_unused]] ScriptValue* args)

constexpr int32_t kBuiltinNameCapacity = 64;

struct BuiltinEntry {
    char name[kBuiltinNameCapacity];  // zero-terminated copy of the registered name
    BuiltinFunction function;
    int32_t argumentCount;  // -1 accepts any number
    int32_t reserved;       // always -1
};
static_assert(sizeof(BuiltinEntry) == 80);

constexpr int32_t kFunctionIdScriptBase = 100000;
constexpr int32_t kFunctionIdScriptExecute = 499999;
constexpr int32_t kFunctionIdExtensionBase = 500000;

// Appends an entry; a duplicate name is appended too (lookups find the
// first). A name that does not fit the entry (more than 63 characters) is
// refused rather than cut, so that no call resolves to a wrong builtin.
void Function_Register(const char* name, BuiltinFunction fn, int32_t argumentCount);
void Function_Replace(const char* name, BuiltinFunction fn);
bool Function_Find(const char* name, int32_t* id);
int32_t Function_GetArgCount(int32_t id);
void Function_GetEntry(int32_t index, BuiltinEntry** entry, BuiltinFunction* fn, int32_t* argumentCount);
int32_t Function_Count();
void Function_FreeAll();
// Calls builtin `index` for code running with self and other (any script
// objects); the builtin sees them as instances, or null for objects that are
// not instances.
ScriptValue* Function_CallByIndex(DVObjectBase* self, DVObjectBase* other, ScriptValue* result, int32_t argumentCount,
                                  int32_t index, ScriptValue** arguments);
// The name of the builtin that is running now (argument getters name it in
// their messages; null when none). Setting it answers the name it replaces,
// which the caller puts back when the builtin returns.
const char* Function_CurrentBuiltinName();
const char* Function_SetCurrentBuiltinName(const char* name);

// The other name spaces Function_Find searches. The scripts table and the
// extension service install their lookups when they start; a missing lookup
// finds nothing. `findScript` answers the script index, `findExtension` the
// extension function index, or -1.
struct FunctionLookups {
    int32_t (*findScript)(const char* name) = nullptr;
    int32_t (*findExtension)(const char* name) = nullptr;
    int32_t (*extensionArgCount)(int32_t extensionIndex) = nullptr;
    // Function_CallByIndex hands ids from 500000 on to it (the extension
    // function index, the arguments, the result); unset: such ids call nothing.
    bool (*callExtension)(int32_t extensionIndex, int32_t argc, ScriptValue* args, ScriptValue* result) = nullptr;
    // False while the runner executes bytecode: "script_execute" then
    // resolves to 499999 for the interpreter to handle itself.
    bool usesCompiledCode = true;
};
void Function_SetLookups(const FunctionLookups& lookups);

// The instance a script object is, or null for any other kind of object;
// the instance area installs it. Function_CallByIndex hands builtins self and
// other through it (null for both until it is installed).
using InstanceView = CInstance* (*)(DVObjectBase* object);
void Function_SetInstanceView(InstanceView view);
const FunctionLookups& Function_GetLookups();

// Checked and fast versions of the builtins that krl_release_mode switches
// between. The family that owns a switchable builtin registers the checked
// version under its name as usual and hands both versions here.
void Function_SetReleaseVariants(const char* name, BuiltinFunction checked, BuiltinFunction fast);
// Read by the data-structure grid code: validate handles and indices (on at
// start; krl_release_mode switches it).
bool Function_ChecksEnabled();
void Function_SetChecksEnabled(bool checked);
// Registers "krl_release_mode" (1 argument).
void Function_RegisterReleaseMode();
