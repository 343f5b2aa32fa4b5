/*
 * Keeps a growable table of named builtins and resolves callable names to the ids shared with
 * scripts and extensions. Function_Register appends entries. Function_Find searches scripts, then
 * extensions, then the bytecode "script_execute" id, then the table. Function_CallByIndex copies
 * the arguments, sends an id to the extension hook or to a table entry, and records the running
 * builtin's name for the argument getters' messages. The lookups and the instance view are
 * installed from outside and stay null until set. krl_release_mode sets the flag that
 * Function_ChecksEnabled reports and re-points a fixed list of builtins between the versions
 * handed to Function_SetReleaseVariants.
 */
#include "engine/script/builtin_registry.h"

#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/script/argument_getters.h"


namespace {

// Null outside any builtin call. CurrentBuiltinScope and Function_SetCurrentBuiltinName save the
// previous name, so nested calls unwind back to the outer builtin's name.
const char* g_CurrentBuiltinName = nullptr;
bool g_FunctionChecksEnabled = true;

InstanceView g_InstanceView = nullptr;

// Builtins get self and other as instances: null for any other object.
CInstance* AsInstance(DVObjectBase* object) { return g_InstanceView ? g_InstanceView(object) : nullptr; }
}  // namespace

void Function_SetInstanceView(InstanceView view) { g_InstanceView = view; }

namespace {

// The table grows in steps of 500 entries: the first registration grows it from 0 to 500, and the
// 501st grows it to 1000.
constexpr int32_t kGrowBy = 500;

BuiltinEntry* g_entries = nullptr;
int32_t g_count = 0;
int32_t g_capacity = 0;
FunctionLookups g_lookups;

// The builtins krl_release_mode re-points, in the order it re-points them.
struct ReleaseVariant {
    const char* name;
    BuiltinFunction checked;
    BuiltinFunction fast;
};
// Both versions stay null until Function_SetReleaseVariants hands them in. F_ReleaseMode skips a
// null version, so that builtin keeps whatever function it has.
ReleaseVariant g_releaseVariants[] = {
    {"ds_grid_set", nullptr, nullptr},      {"ds_grid_get", nullptr, nullptr},
    {"vertex_position", nullptr, nullptr},  {"vertex_position_3d", nullptr, nullptr},
    {"vertex_colour", nullptr, nullptr},    {"vertex_color", nullptr, nullptr},
    {"vertex_argb", nullptr, nullptr},      {"vertex_texcoord", nullptr, nullptr},
    {"vertex_normal", nullptr, nullptr},    {"vertex_float1", nullptr, nullptr},
    {"vertex_float2", nullptr, nullptr},    {"vertex_float3", nullptr, nullptr},
    {"vertex_float4", nullptr, nullptr},    {"vertex_ubyte4", nullptr, nullptr},
    {"vertex_submit", nullptr, nullptr},    {"vertex_freeze", nullptr, nullptr},
};

// Linear scan where the first match wins, so with duplicate names only the first entry is ever
// replaced.
BuiltinEntry* FindEntry(const char* name) {
    for (int32_t i = 0; i < g_count; ++i) {
        if (std::strcmp(g_entries[i].name, name) == 0) return &g_entries[i];
    }
    return nullptr;
}

// Restores the running builtin's name on every exit of the generic call.
class CurrentBuiltinScope {
public:
    // saved_ takes the name in force before this call, and the destructor puts it back on every
    // way out of the enclosing block, including an exception.
    explicit CurrentBuiltinScope(const char* name) : saved_(g_CurrentBuiltinName) { g_CurrentBuiltinName = name; }
    ~CurrentBuiltinScope() { g_CurrentBuiltinName = saved_; }
    CurrentBuiltinScope(const CurrentBuiltinScope&) = delete;
    CurrentBuiltinScope& operator=(const CurrentBuiltinScope&) = delete;

private:
    const char* saved_;
};

void F_ReleaseMode(ScriptValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int /*argc*/,
                   ScriptValue* args) {
    // An argument below 0.5 selects the checked versions: 0 turns checks on, and 1 turns them off
    // and installs the fast versions.
    const bool checked = DVGR(args, 0) < 0.5;
    g_FunctionChecksEnabled = checked;
    for (const ReleaseVariant& v : g_releaseVariants) {
        BuiltinFunction fn = checked ? v.checked : v.fast;
        // Function_Replace changes only an entry that is already registered; a variant whose name
        // was never registered changes nothing.
        if (fn != nullptr) Function_Replace(v.name, fn);
    }
}

}  // namespace

void Function_Register(const char* name, BuiltinFunction fn, int32_t argumentCount) {
    if (name == nullptr) return;
    const size_t length = std::strlen(name);
    // The entry holds 64 bytes, so at most 63 characters plus the terminator fit; a 64-character
    // name is refused.
    if (length >= static_cast<size_t>(kBuiltinNameCapacity)) return;
    if (g_count >= g_capacity) {
        const int32_t newCapacity = g_capacity + kGrowBy;
        auto* grown = static_cast<BuiltinEntry*>(MM_REALLOC(g_entries, sizeof(BuiltinEntry) * newCapacity));
        if (grown == nullptr) return;  // the memory manager's fatal hook has reported it
        // New slots are zeroed, so a slot past g_count has a null function.
        std::memset(grown + g_capacity, 0, sizeof(BuiltinEntry) * (newCapacity - g_capacity));
        g_entries = grown;
        g_capacity = newCapacity;
    }
    BuiltinEntry& e = g_entries[g_count++];
    std::memcpy(e.name, name, length + 1);
    e.function = fn;
    e.argumentCount = argumentCount;
    e.reserved = -1;
}

void Function_Replace(const char* name, BuiltinFunction fn) {
    if (name == nullptr) return;
    if (BuiltinEntry* e = FindEntry(name)) e->function = fn;
}

// Setting -1 first means every false return leaves *id at -1. The search order gives a script
// priority over an extension or builtin of the same name.
bool Function_Find(const char* name, int32_t* id) {
    *id = -1;
    if (name == nullptr || name[0] == '\0') return false;
    if (g_lookups.findScript != nullptr) {
        const int32_t n = g_lookups.findScript(name);
        if (n >= 0) {
            *id = kFunctionIdScriptBase + n;
            return true;
        }
    }
    if (g_lookups.findExtension != nullptr) {
        const int32_t n = g_lookups.findExtension(name);
        if (n >= 0) {
            *id = kFunctionIdExtensionBase + n;
            return true;
        }
    }
    if (!g_lookups.usesCompiledCode && std::strcmp(name, "script_execute") == 0) {
        *id = kFunctionIdScriptExecute;
        return true;
    }
    for (int32_t i = 0; i < g_count; ++i) {
        if (std::strcmp(g_entries[i].name, name) == 0) {
            *id = i;
            return true;
        }
    }
    return false;
}

int32_t Function_GetArgCount(int32_t id) {
    // Extension ids are tested first. The script range (including 499999) answers -1, and anything
    // negative or past the table answers -100. For example, 100005 gives -1 and -1 gives -100.
    if (id >= kFunctionIdExtensionBase) {
        return g_lookups.extensionArgCount != nullptr ? g_lookups.extensionArgCount(id - kFunctionIdExtensionBase)
                                                      : -1;
    }
    if (id >= kFunctionIdScriptBase) return -1;
    if (id < 0 || id >= g_count) return -100;
    return g_entries[id].argumentCount;
}

void Function_GetEntry(int32_t index, BuiltinEntry** entry, BuiltinFunction* fn, int32_t* argumentCount) {
    // An out-of-range index leaves all outputs untouched, and any null output pointer is skipped.
    if (index < 0 || index >= g_count) return;
    if (entry != nullptr) *entry = &g_entries[index];
    if (fn != nullptr) *fn = g_entries[index].function;
    if (argumentCount != nullptr) *argumentCount = g_entries[index].argumentCount;
}

int32_t Function_Count() { return g_count; }

// After this every earlier builtin id is out of range, so Function_CallByIndex calls nothing for
// it until builtins are registered again.
void Function_FreeAll() {
    MM_FREE(g_entries);
    g_entries = nullptr;
    g_count = 0;
    g_capacity = 0;
}

ScriptValue* Function_CallByIndex(DVObjectBase* self, DVObjectBase* other, ScriptValue* result, int32_t argumentCount,
                                  int32_t index, ScriptValue** arguments) {
    // The builtin sees its own contiguous copy of the arguments; they still
    // belong to the caller, so the copy is bitwise and nothing is released.
    constexpr int32_t kInline = 16;
    ScriptValue inlineArgs[kInline];
    ScriptValue* args = inlineArgs;
    // A negative count or a null argument array is treated as no arguments.
    if (argumentCount < 0 || arguments == nullptr) argumentCount = 0;
    if (argumentCount > kInline) {
        args = static_cast<ScriptValue*>(MM_ALLOC(sizeof(ScriptValue) * static_cast<uint64_t>(argumentCount)));
        // If the allocation fails, the result is returned before it is freed, so it keeps its old
        // value.
        if (args == nullptr) return result;
    }
    for (int32_t i = 0; i < argumentCount; ++i) std::memcpy(&args[i], arguments[i], sizeof(ScriptValue));

    // The old result is released and reset first, so the builtin always writes into an undefined
    // value.
    ScriptValue_Free(result);
    result->setUndefined();

    // An id outside the table (or an empty slot) calls nothing and leaves the
    // result undefined instead of jumping through garbage.
    if (index >= kFunctionIdExtensionBase && g_lookups.callExtension != nullptr) {
        g_lookups.callExtension(index - kFunctionIdExtensionBase, argumentCount, argumentCount > 0 ? args : nullptr,
                                result);
        if (args != inlineArgs) MM_FREE(args);
    } else if (index >= 0 && index < g_count && g_entries[index].function != nullptr) {
        // Frees a heap copy of the arguments when the branch ends, even if the builtin throws. It
        // is declared before the scope, so it runs after the name has been restored.
        struct HeapArgs {
            ScriptValue* p;
            ScriptValue* inl;
            ~HeapArgs() {
                if (p != inl) MM_FREE(p);
            }
        } heap{args, inlineArgs};
        CurrentBuiltinScope scope(g_entries[index].name);
        // self and other pass through AsInstance: both are null when no instance view is
        // installed.
        g_entries[index].function(*result, AsInstance(self), AsInstance(other), argumentCount, args);
    } else if (args != inlineArgs) {
        MM_FREE(args);
    }
    return result;
}

void Function_SetLookups(const FunctionLookups& lookups) { g_lookups = lookups; }

const FunctionLookups& Function_GetLookups() { return g_lookups; }

// A name outside the fixed list is ignored. Both versions are replaced together, so passing a null
// version disables re-pointing for it.
void Function_SetReleaseVariants(const char* name, BuiltinFunction checked, BuiltinFunction fast) {
    if (name == nullptr) return;
    for (ReleaseVariant& v : g_releaseVariants) {
        if (std::strcmp(v.name, name) == 0) {
            v.checked = checked;
            v.fast = fast;
            return;
        }
    }
}

void Function_RegisterReleaseMode() { Function_Register("krl_release_mode", F_ReleaseMode, 1); }

const char* Function_CurrentBuiltinName() { return g_CurrentBuiltinName; }

// The caller keeps the returned name and sets it back when the builtin returns.
const char* Function_SetCurrentBuiltinName(const char* name) {
    const char* replaced = g_CurrentBuiltinName;
    g_CurrentBuiltinName = name;
    return replaced;
}

bool Function_ChecksEnabled() { return g_FunctionChecksEnabled; }
// Only sets the flag; unlike krl_release_mode, it does not re-point any builtin.
void Function_SetChecksEnabled(bool checked) { g_FunctionChecksEnabled = checked; }
