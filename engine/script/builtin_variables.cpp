/*
 * Keeps the table of built-in variables: a fixed array whose entries each hold their own copy of
 * the name, a getter and an optional setter, plus a name map from name to table index.
 * Variable_AddBuiltin appends entries in order. Variable_BeginGlobalBuiltins records the current
 * count, so entries before that point are instance built-ins and entries from it on are global.
 * Lookups go by name through the map or by index into the table, and the get and set routines call
 * the entry's callbacks once they have checked that an instance built-in has an instance.
 */
#include "engine/script/builtin_variables.h"

#include <cstdio>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/show_message.h"
#include "engine/script/robin_hood_map.h"
#include "engine/script/variable_names.h"

namespace {

// Only the first g_Count entries are in use; each entry's name is its own MM_ALLOC copy and is
// freed with MM_FREE.
BuiltinVariableEntry g_Table[kMaxBuiltinVariables];
int32_t g_Count = 0;
// Keys are the registering callers' texts.
CNameMap<int32_t>* g_NameMap = nullptr;

// Deletes any existing map first, so calling this again leaves one fresh, empty map.
void NewNameMap() {
    delete g_NameMap;
    g_NameMap = new CNameMap<int32_t>(128);
}

int32_t g_FirstGlobalBuiltin = 0;

}  // namespace

int32_t Variable_FirstGlobalBuiltin() { return g_FirstGlobalBuiltin; }

// The loop walks the whole array rather than just the first g_Count entries, so any name left in
// any slot is freed.
void Variable_Init() {
    NewNameMap();
    for (BuiltinVariableEntry& e : g_Table) {
        if (e.name) MM_FREE(e.name);
        e = BuiltinVariableEntry{};
    }
    g_Count = 0;
    g_FirstGlobalBuiltin = 0;
}

void Variable_BeginGlobalBuiltins() { g_FirstGlobalBuiltin = g_Count; }

void Variable_AddBuiltin(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter) {
    // When the table is full, the entry is dropped after a message: no name is copied and the map
    // is not touched.
    if (g_Count >= kMaxBuiltinVariables) {
        ShowMessage("INTERNAL ERROR: Adding too many variables");
        return;
    }
    BuiltinVariableEntry& e = g_Table[g_Count];
    if (e.name) MM_FREE(e.name);
    size_t n = std::strlen(name) + 1;
    e.name = static_cast<char*>(MM_ALLOC(n));
    std::memcpy(e.name, name, n);
    e.getter = getter;
    e.setter = setter;
    // Variable_SetBuiltinValue checks this flag rather than the setter pointer.
    e.settable = setter != nullptr;
    // Creates the map here if an entry is added before Variable_Init has made one.
    if (!g_NameMap) NewNameMap();
    g_NameMap->Insert(name, g_Count);
    ++g_Count;
}

void Variable_Free() {
    for (BuiltinVariableEntry& e : g_Table) {
        if (e.name) MM_FREE(e.name);
        e = BuiltinVariableEntry{};
    }
    g_Count = 0;
    g_FirstGlobalBuiltin = 0;
    delete g_NameMap;
    g_NameMap = nullptr;
    // Also resets the declared length of the code variables to 0.
    Code_Variable_SetDeclaredLength(0);
}

void Variable_DumpNames() {
    FILE* f = std::fopen("vnames.txt", "wt");
    if (!f) return;
    // An entry with no setter gets a trailing asterisk, so a name that cannot be set is written as
    // its name followed by "*".
    for (int32_t i = 0; i < g_Count; ++i) std::fprintf(f, g_Table[i].settable ? "%s\n" : "%s*\n", g_Table[i].name);
    std::fclose(f);
}

// Answers -1 for a null name, when no map exists, or when the name was never registered.
int32_t Variable_FindBuiltin(const char* name) {
    if (!name) return -1;
    const int32_t* index = g_NameMap ? g_NameMap->Find(name) : nullptr;
    return index ? *index : -1;
}

const char* Variable_GetBuiltinName(int32_t index) {
    // An index out of range gives a fixed placeholder text, never null.
    if (index < 0 || index >= g_Count) return "<unknown built-in variable>";
    return g_Table[index].name;
}

int32_t Variable_BuiltinCount() { return g_Count; }

const BuiltinVariableEntry* Variable_GetBuiltin(int32_t index) {
    if (index < 0 || index >= g_Count) return nullptr;
    return &g_Table[index];
}

namespace {

// Instance built-ins read and write the instance itself: something that is
// not an instance does not have them.
bool MissingOn(const CInstance* self, int32_t id) { return self == nullptr && id < g_FirstGlobalBuiltin; }

}  // namespace

bool Variable_GetBuiltinValue(CInstance* self, int32_t id, int32_t arrayIndex, ScriptValue* out) {
    // Set first, so every failed read leaves out Unset. For example, with 40 instance built-ins
    // registered before Variable_BeginGlobalBuiltins, id 39 with a null self fails here, while id
    // 40 reaches its getter with a null self.
    out->kindWord = static_cast<uint32_t>(ValueKind::Unset);
    const BuiltinVariableEntry* e = Variable_GetBuiltin(id);
    if (!e || !e->getter || MissingOn(self, id)) return false;
    return e->getter(self, arrayIndex, out);
}

bool Variable_SetBuiltinValue(CInstance* self, int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    const BuiltinVariableEntry* e = Variable_GetBuiltin(id);
    if (!e) return false;
    // This check comes before the settable check, so writing any instance built-in without an
    // instance reports success, even one with no setter.
    if (MissingOn(self, id)) return true;
    if (!e->settable) return false;
    return e->setter(self, arrayIndex, value);
}

