#include "engine/script/variable_names.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/robin_hood_map.h"
#include "engine/script/script.h"
#include "engine/script/script_value.h"

namespace {

// A growable list of owned names; entry i is the name of slot i or null.
struct NameList {
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t growStep = 8;
    char** items = nullptr;

    void FreeItems() {
        for (int32_t i = 0; i < capacity; ++i)
            if (items[i]) MM_FREE(items[i]);
        if (items) MM_FREE(items);
        items = nullptr;
        capacity = 0;
    }
    void Resize(int32_t newCapacity) {
        items = static_cast<char**>(MM_REALLOC(items, sizeof(char*) * static_cast<uint64_t>(newCapacity)));
        for (int32_t i = capacity; i < newCapacity; ++i) items[i] = nullptr;
        capacity = newCapacity;
    }
    void Set(int32_t slot, const char* name) {
        if (items[slot]) MM_FREE(items[slot]);
        items[slot] = String_Duplicate(name);
        if (count < slot + 1) count = slot + 1;
    }
    int32_t Add(const char* name) {
        for (int32_t i = 0; i < count && i < capacity; ++i) {
            if (!items[i]) {
                items[i] = String_Duplicate(name);
                return i;
            }
        }
        // Mended: a list re-sized by Code_Variable_Init keeps its count, which
        // may then lie beyond the new capacity; growing by one step from the
        // capacity wrote the name past the end of the item array.
        if (count >= capacity) Resize((count > capacity ? count : capacity) + growStep);
        items[count] = String_Duplicate(name);
        return count++;
    }
    int32_t Find(const char* name) const {
        for (int32_t i = 0; i < count && i < capacity; ++i)
            if (items[i] && std::strcmp(items[i], name) == 0) return i;
        return -1;
    }
};

struct LocalsEntry {
    std::string codeName;
    std::vector<std::string> names;
    std::vector<bool> present;  // false: the local had no name
};

// Global slots given beyond the sized list are kept up to this many.
constexpr int32_t kMaxListSlots = 1 << 20;

NameList g_Globals;
NameList g_Instances;
// Keys are heap copies of the names, owned by the map.
CNameMap<int32_t>* g_InstanceMap = nullptr;
std::vector<LocalsEntry> g_Locals;
std::vector<char*> g_VariableNamesRuntime;
std::vector<uint8_t> g_Declared;
const char* g_CurrentCodeName = nullptr;
bool g_NewLayout = true;
bool g_ObjectModel = false;

// Property names that no declared variable holds, by slot. Each name is an
// owned copy that is also the key of its instance-name map entry (the map
// does not free these keys). A name leaves when a declaration takes it.
std::unordered_map<int32_t, char*> g_RuntimeNames;
int32_t g_NextRuntimeSlot = kRuntimeSlotBase;

int32_t UserId(int64_t slot) {
    if (slot < 0 || slot > INT32_MAX - kUserVariableBase) return -1;
    return static_cast<int32_t>(kUserVariableBase + slot);
}

bool IsRuntimeKey(const char* key, int32_t slot) {
    const auto it = g_RuntimeNames.find(slot);
    return it != g_RuntimeNames.end() && it->second == key;
}

void MapFree() {
    if (!g_InstanceMap) return;
    g_InstanceMap->ForEach([](const CNameMap<int32_t>::Entry& e) {
        if (!IsRuntimeKey(e.key, e.value)) MM_FREE(const_cast<char*>(e.key));
    });
    delete g_InstanceMap;
    g_InstanceMap = nullptr;
}

void MapNew() {
    MapFree();
    g_InstanceMap = new CNameMap<int32_t>(128);
    // Objects already hold cells under the slots of the run-time names.
    for (const auto& [slot, name] : g_RuntimeNames) g_InstanceMap->Insert(name, slot);
}

void MapInsert(const char* name, int32_t slot) {
    if (!g_InstanceMap) MapNew();
    g_InstanceMap->Insert(String_Duplicate(name), slot);
}

int32_t MapFind(const char* name) {
    if (!g_InstanceMap) return -1;
    const int32_t* slot = g_InstanceMap->Find(name);
    return slot ? *slot : -1;
}

// The first map key whose slot is `slot`, or null.
const char* MapKeyOf(int32_t slot) {
    if (!g_InstanceMap) return nullptr;
    const auto* entries = g_InstanceMap->Entries();
    for (uint32_t i = 0; i < g_InstanceMap->Capacity(); ++i)
        if (entries[i].hash != 0 && entries[i].value == slot) return entries[i].key;
    return nullptr;
}

// Moves the cell of property id `from` to id `to` in every script object
// with a property map that holds nothing at `to` (flat slot arrays are
// addressed by number, never by name).
void MoveCells(int32_t from, int32_t to) {
    auto move = [&](DVObjectBase* object) {
        if (object == nullptr || object->slots != nullptr || object->propertyMap == nullptr) return;
        ScriptValue* source = object->FindSlot(from);
        if (source == nullptr || source->kind() == ValueKind::Unset) return;
        ScriptValue* target = object->GetOrAddSlot(to);
        if (target == nullptr || target->kind() != ValueKind::Unset) return;
        *target = *source;  // the reference moves with the bits
        source->i64 = 0;
        source->flags = 0;
        source->kindWord = static_cast<uint32_t>(ValueKind::Unset);
    };
    for (int32_t i = 0; i < ObjectTable_View().capacity && ObjectTable_View().entries; ++i) move(ObjectTable_View().entries[i]);
    DVObjectBase* global = GC_GetGlobalObject();
    if (global != nullptr && global->tableIndex < 0) move(global);
}

// A new slot for a property name that nothing declares; -1 when the ids run out.
int32_t NewRuntimeSlot() {
    if (g_NextRuntimeSlot > INT32_MAX - kUserVariableBase) return -1;
    return g_NextRuntimeSlot++;
}

// A declaration takes `slot`: a run-time name there moves to a new slot
// (with its cells), and later run-time names start above it.
void ClaimDeclaredSlot(int64_t slot) {
    // A slot without an id (the loader refuses it) is nobody's.
    if (slot < kRuntimeSlotBase || slot > INT32_MAX - kUserVariableBase) return;
    if (slot >= g_NextRuntimeSlot) g_NextRuntimeSlot = static_cast<int32_t>(slot + 1);
    const auto it = g_RuntimeNames.find(static_cast<int32_t>(slot));
    if (it == g_RuntimeNames.end()) return;
    char* name = it->second;
    g_RuntimeNames.erase(it);
    const int32_t fresh = NewRuntimeSlot();
    if (fresh < 0) {
        // No slot left: the name stays an ordinary map key, or goes.
        if (!g_InstanceMap) MM_FREE(name);
        return;
    }
    g_RuntimeNames[fresh] = name;
    if (g_InstanceMap) g_InstanceMap->Insert(name, fresh);  // same key: the value changes in place
    MoveCells(static_cast<int32_t>(slot), fresh);
}

// A declaration gives `name` the slot `slot`. When the name was a run-time
// property name, its map entry now leads to the declared slot and its cells
// move there; true then (the entry is the declaration's map entry).
bool TakeRuntimeName(const char* name, int32_t slot) {
    const int32_t held = MapFind(name);
    const auto it = g_RuntimeNames.find(held);
    if (held < 0 || it == g_RuntimeNames.end() || std::strcmp(it->second, name) != 0) return false;
    char* key = it->second;
    g_RuntimeNames.erase(it);
    g_InstanceMap->Insert(key, slot);  // the map owns the key from now on
    MoveCells(held, slot);
    return true;
}

const LocalsEntry* FindLocals(const char* codeName) {
    if (!codeName) return nullptr;
    for (const LocalsEntry& e : g_Locals)
        if (e.codeName == codeName) return &e;
    return nullptr;
}

const char* ListEntry(const NameList& list, int32_t slot) {
    if (slot >= list.count) return "<unknown variable>";
    if (slot < 0 || slot >= list.capacity) return nullptr;
    return list.items[slot];
}

uint32_t VariableNamesReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

void Code_Variable_SetNewLayout(bool newLayout) { g_NewLayout = newLayout; }
void Code_Variable_SetObjectModel(bool objectModel) { g_ObjectModel = objectModel; }

void Code_Variable_Init(int32_t globalCount, int32_t instanceCount) {
    for (auto [list, n] : {std::pair{&g_Globals, globalCount}, std::pair{&g_Instances, instanceCount}}) {
        list->FreeItems();
        if (n > 0) list->Resize(n);
    }
    MapNew();
}

int32_t Code_Variable_Bind(const char* name, int32_t scope, int32_t slot) {
    if (!name) return -1;
    switch (scope) {
        case kBindInstance:
            if (slot >= 0 && slot < g_Instances.capacity) g_Instances.Set(slot, name);
            if (slot >= 0) {
                ClaimDeclaredSlot(slot);
                if (!TakeRuntimeName(name, slot)) MapInsert(name, slot);
            }
            return UserId(slot);
        case kBindGlobal:
            ClaimDeclaredSlot(slot);
            if (slot >= 0 && slot >= g_Globals.capacity && slot < kMaxListSlots) g_Globals.Resize(slot + 1);
            if (slot >= 0 && slot < g_Globals.capacity) g_Globals.Set(slot, name);
            return UserId(slot);
        case kBindLookup: {
            int32_t pos = g_Globals.Find(name);
            if (pos >= 0) return UserId(pos);
            int32_t inst = MapFind(name);
            if (inst >= 0) return UserId(inst);
            return Variable_FindBuiltin(name);
        }
        default: return UserId(slot);
    }
}

int32_t Code_Variable_AddGlobalName(const char* name) { return g_Globals.Add(name); }

int32_t Code_Variable_Find(const char* name, int32_t scope) {
    if (!name) return -1;
    int32_t builtin = Variable_FindBuiltin(name);
    if (builtin >= 0) return builtin;
    if (scope == kFindInstance || scope == kFindAny) {
        int32_t slot = MapFind(name);
        if (slot >= 0) return UserId(slot);
    }
    if (scope == kFindGlobal || scope == kFindAny) {
        int32_t pos = g_Globals.Find(name);
        if (pos >= 0) return UserId(pos);
    }
    if ((scope == kFindLocal || scope == kFindAny) && g_CurrentCodeName) {
        if (const LocalsEntry* e = FindLocals(g_CurrentCodeName)) {
            for (size_t j = 0; j < e->names.size(); ++j)
                if (e->present[j] && e->names[j] == name) return UserId(static_cast<int64_t>(j));
        }
    }
    return -1;
}

namespace {

bool UsesGlobalList(const DVObjectBase* object) { return object == GC_GetGlobalObject() && !g_ObjectModel; }

}  // namespace

int32_t Code_Variable_FindSlot(const DVObjectBase* object, const char* name) {
    if (!name) return -1;
    return UsesGlobalList(object) ? g_Globals.Find(name) : Code_Variable_FindPropertySlot(name);
}

int32_t Code_Variable_FindOrAddSlot(const DVObjectBase* object, const char* name) {
    if (!name) return -1;
    if (UsesGlobalList(object)) {
        const int32_t slot = g_Globals.Find(name);
        return slot >= 0 ? slot : g_Globals.Add(name);
    }
    return Code_Variable_FindOrAddPropertySlot(name);
}

int32_t Code_Variable_FindPropertySlot(const char* name) {
    if (!name) return -1;
    const int32_t slot = MapFind(name);
    if (slot >= 0) return slot;
    // Older files declare their names in the run-time list.
    if (!g_NewLayout) {
        const int32_t id = Code_Variable_FindRuntime(name);
        if (id >= kUserVariableBase) return id - kUserVariableBase;
    }
    return -1;
}

int32_t Code_Variable_FindOrAddPropertySlot(const char* name) {
    if (!name) return -1;
    const int32_t found = Code_Variable_FindPropertySlot(name);
    if (found >= 0) return found;
    // Mended: a new name took the next free entry of the instance name list
    // (or, in the runner, of the run-time list), which a declared global, a
    // later declaration or a name of the other list could hold as well: two
    // names then read and wrote one cell. Built-in variable names got no slot
    // at all. New names now take slots of their own above every declared one.
    const int32_t slot = NewRuntimeSlot();
    if (slot < 0) return -1;
    if (!g_InstanceMap) MapNew();
    char* copy = String_Duplicate(name);
    g_RuntimeNames[slot] = copy;
    g_InstanceMap->Insert(copy, slot);
    return slot;
}

const char* Code_Variable_PropertySlotName(int32_t slot) {
    if (slot < 0) return nullptr;
    const auto it = g_RuntimeNames.find(slot);
    if (it != g_RuntimeNames.end()) return it->second;
    if (g_NewLayout) {
        if (slot < g_Instances.count && slot < g_Instances.capacity && g_Instances.items[slot])
            return g_Instances.items[slot];
    } else if (static_cast<size_t>(slot) < g_VariableNamesRuntime.size()) {
        const char* name = g_VariableNamesRuntime[static_cast<size_t>(slot)];
        const int32_t mapped = MapFind(name);
        if (mapped < 0 || mapped == slot) return name;
    }
    const char* key = MapKeyOf(slot);
    return key != nullptr && MapFind(key) == slot ? key : nullptr;
}

int32_t Code_Variable_FindInstance(const char* name) { return name ? MapFind(name) : -1; }

int32_t Code_Variable_FindRuntime(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < g_VariableNamesRuntime.size(); ++i)
        if (std::strcmp(g_VariableNamesRuntime[i], name) == 0) return UserId(static_cast<int64_t>(i));
    return -1;
}

int32_t Code_Variable_FindOrAdd(const char* name) {
    if (!name) return -1;
    int32_t builtin = Variable_FindBuiltin(name);
    if (builtin >= 0) return builtin;
    int32_t id = Code_Variable_FindRuntime(name);
    if (id >= 0) return id;
    g_VariableNamesRuntime.push_back(String_Duplicate(name));
    const int32_t slot = static_cast<int32_t>(g_VariableNamesRuntime.size() - 1);
    // Older files declare their variables here: the name's property slot is
    // its position from now on.
    if (!g_NewLayout) {
        ClaimDeclaredSlot(slot);
        TakeRuntimeName(name, slot);
    }
    return UserId(slot);
}

const char* Code_Variable_GetRuntimeName(int32_t id) {
    int64_t pos = static_cast<int64_t>(id) - kUserVariableBase;
    if (pos < 0 || pos >= static_cast<int64_t>(g_VariableNamesRuntime.size())) return "<unknown variable>";
    return g_VariableNamesRuntime[pos];
}

const char* Code_Variable_GetName(const char* codeName, int32_t scope, int32_t id) {
    if (id < kUserVariableBase) return Variable_GetBuiltinName(id);
    if (!g_NewLayout) {
        const auto runtimeName = g_RuntimeNames.find(id - kUserVariableBase);
        return runtimeName != g_RuntimeNames.end() ? runtimeName->second : Code_Variable_GetRuntimeName(id);
    }
    int32_t slot = id - kUserVariableBase;
    if (scope == -12 || scope == -7) {
        const LocalsEntry* e = FindLocals(codeName);
        // A script's locals are listed under its compiled function's name.
        if (!e && g_ObjectModel && codeName) {
            const int32_t script = Script_Find(codeName);
            if (script >= 0) {
                char scriptName[4096];
                std::snprintf(scriptName, sizeof scriptName, "krl_Script_%s", Script_GetName(script));
                e = FindLocals(scriptName);
            }
        }
        if (!e || static_cast<size_t>(slot) >= e->names.size()) return "<unknown variable>";
        return e->present[slot] ? e->names[slot].c_str() : nullptr;
    }
    if (scope == -5) return ListEntry(g_Globals, slot);
    if (scope == -1 || scope == -9 || scope == -11 || scope > kUserVariableBase) {
        if (slot < g_Instances.count) return ListEntry(g_Instances, slot);
        const auto runtimeName = g_RuntimeNames.find(slot);
        if (runtimeName != g_RuntimeNames.end()) return runtimeName->second;
        const char* key = MapKeyOf(slot);
        return key ? key : "<unknown variable>";
    }
    return "<unknown variable>";
}

int32_t Code_Variable_GlobalListCount() { return g_Globals.count; }

int32_t Code_Variable_InstanceSlotCount() { return g_Instances.capacity; }

const char* Code_Variable_GlobalName(int32_t slot) {
    if (slot < 0 || slot >= g_Globals.count || slot >= g_Globals.capacity) return nullptr;
    return g_Globals.items[slot];
}

bool Code_Variable_LoadLocals(const uint8_t* record, uint32_t length, const uint8_t* image, uint32_t imageSize) {
    auto name = [&](uint32_t offset, bool* ok) -> const char* {
        if (offset == 0) return nullptr;
        if (offset >= imageSize || !std::memchr(image + offset, 0, imageSize - offset)) {
            *ok = false;
            return nullptr;
        }
        return reinterpret_cast<const char*>(image + offset);
    };
    uint64_t pos = 0;
    auto u32 = [&](uint32_t* out) {
        if (pos + 4 > length) return false;
        *out = VariableNamesReadU32(record + pos);
        pos += 4;
        return true;
    };
    uint32_t count;
    if (!u32(&count)) return false;
    std::vector<LocalsEntry> table;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t n, codeOffset;
        if (!u32(&n) || !u32(&codeOffset)) return false;
        if (static_cast<uint64_t>(n) * 8 > length - pos) return false;
        bool ok = true;
        const char* code = name(codeOffset, &ok);
        LocalsEntry e;
        e.codeName = code ? code : "";
        for (uint32_t j = 0; j < n; ++j) {
            uint32_t unused = 0, nameOffset = 0;
            u32(&unused);
            u32(&nameOffset);
            const char* local = name(nameOffset, &ok);
            e.names.emplace_back(local ? local : "");
            e.present.push_back(local != nullptr);
        }
        if (!ok) return false;
        table.push_back(std::move(e));
    }
    g_Locals = std::move(table);
    return true;
}

int32_t Code_Variable_LocalsGroupCount() { return static_cast<int32_t>(g_Locals.size()); }

const char* Code_Variable_LocalsGroupCode(int32_t group) {
    if (group < 0 || static_cast<size_t>(group) >= g_Locals.size()) return nullptr;
    return g_Locals[static_cast<size_t>(group)].codeName.c_str();
}

int32_t Code_Variable_LocalsGroupSize(int32_t group) {
    if (group < 0 || static_cast<size_t>(group) >= g_Locals.size()) return 0;
    return static_cast<int32_t>(g_Locals[static_cast<size_t>(group)].names.size());
}

const char* Code_Variable_LocalsGroupName(int32_t group, int32_t local) {
    if (group < 0 || static_cast<size_t>(group) >= g_Locals.size()) return nullptr;
    const LocalsEntry& e = g_Locals[static_cast<size_t>(group)];
    if (local < 0 || static_cast<size_t>(local) >= e.names.size() || !e.present[static_cast<size_t>(local)])
        return nullptr;
    return e.names[static_cast<size_t>(local)].c_str();
}

uint32_t Code_Variable_InstanceMapCapacity() { return g_InstanceMap ? g_InstanceMap->Capacity() : 0; }

void Code_Variable_SetCurrentCodeName(const char* codeName) { g_CurrentCodeName = codeName; }

void Code_Variable_ResetDeclared() { g_Declared.assign(10000, 0); }

void Code_Variable_MarkDeclared(int32_t id) {
    if (id < kUserVariableBase) return;
    size_t slot = static_cast<size_t>(id - kUserVariableBase);
    while (slot >= g_Declared.size()) g_Declared.resize(g_Declared.size() + 1000, 0);
    g_Declared[slot] = 1;
}

bool Code_Variable_IsDeclared(int32_t id) {
    if (id < kUserVariableBase) return false;
    size_t slot = static_cast<size_t>(id - kUserVariableBase);
    return slot < g_Declared.size() && g_Declared[slot] != 0;
}

int32_t Code_Variable_DeclaredLength() { return static_cast<int32_t>(g_Declared.size()); }
uint8_t* Code_Variable_DeclaredFlags() { return g_Declared.empty() ? nullptr : g_Declared.data(); }
void Code_Variable_SetDeclaredLength(int32_t length) { g_Declared.resize(length > 0 ? length : 0, 0); }

void Code_Variable_Reset() {
    g_Globals.FreeItems();
    g_Globals.count = 0;
    g_Instances.FreeItems();
    g_Instances.count = 0;
    MapFree();
    for (auto& [slot, name] : g_RuntimeNames) MM_FREE(name);
    g_RuntimeNames.clear();
    g_NextRuntimeSlot = kRuntimeSlotBase;
    g_Locals.clear();
    for (char* n : g_VariableNamesRuntime) MM_FREE(n);
    g_VariableNamesRuntime.clear();
    g_Declared.clear();
    g_CurrentCodeName = nullptr;
}
