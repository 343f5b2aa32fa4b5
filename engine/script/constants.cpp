/*
 * Keeps the named-constant table as two parallel growable arrays, one of names and one of values,
 * that share one count and one capacity. Code_Constant_Add and its wrappers append to them, and
 * the lookup functions read them back from the newest entry to the oldest. The table owns
 * memory-manager copies of the names and copies of the values until Code_Constant_Clear releases
 * them and resets everything to empty. A separate fixed list of up to 16 resource finders is
 * consulted by Code_Constant_Find before the table.
 */
#include "engine/script/constants.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/show_message.h"
#include "engine/script/script.h"

namespace {
// Code_Constant_SetResourceFinders keeps only the first 16 finders it is given and drops any
// beyond that.
constexpr int32_t kMaxFinders = 16;
ResourceFinder g_Finders[kMaxFinders];
int32_t g_FinderCount = 0;

int32_t g_ConstantsCount = 0;
int32_t g_Capacity = 0;
char** g_Names = nullptr;
ScriptValue* g_Values = nullptr;

// Copies n bytes of a longer text (String_Duplicate copies whole texts only).
char* CopyRange(const char* s, size_t n) {
    char* t = static_cast<char*>(MM_ALLOC(n + 1));
    std::memcpy(t, s, n);
    t[n] = '\0';
    return t;
}

// Grows only when full: first to 1024 entries, then doubling to 2048, 4096 and so on. Both arrays
// are resized together, so index i names the same entry in each.
void Grow() {
    if (g_ConstantsCount < g_Capacity) return;
    int32_t cap = g_Capacity == 0 ? 1024 : g_Capacity * 2;
    g_Names = static_cast<char**>(MM_REALLOC(g_Names, sizeof(char*) * static_cast<uint64_t>(cap)));
    g_Values = static_cast<ScriptValue*>(MM_REALLOC(g_Values, sizeof(ScriptValue) * static_cast<uint64_t>(cap)));
    g_Capacity = cap;
}

bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

}  // namespace

// A null name adds nothing. A null value stores an undefined value under the name.
void Code_Constant_Add(const char* name, const ScriptValue* value) {
    if (!name) return;
    Grow();
    g_Names[g_ConstantsCount] = String_Duplicate(name);
    ScriptValue* slot = &g_Values[g_ConstantsCount];
    slot->setUndefined();
    if (value) {
        // Values that own memory are deep-copied, so the table's entry outlives the caller's
        // value. All others are copied bitwise.
        if (value->needsFree()) {
            ScriptValue_Copy(slot, value);
        } else {
            *slot = *value;
        }
    }
    ++g_ConstantsCount;
}

void Code_Constant_AddReal(const char* name, double value) {
    ScriptValue v = ScriptValue::Real(value);
    Code_Constant_Add(name, &v);
}

bool Code_Constant_Define(const char* name, const char* /*valueText*/) {
    if (!name) name = "";
    // Trim bytes below '!' compared as signed chars: blanks, controls and
    // every byte of 0x80 and above.
    const char* begin = name;
    const char* end = name + std::strlen(name);
    while (begin < end && static_cast<signed char>(*begin) < '!') ++begin;
    while (end > begin && static_cast<signed char>(end[-1]) < '!') --end;
    // Example: "  foo\t" keeps only "foo". An all-blank name trims to an empty copy.
    char* trimmed = CopyRange(begin, static_cast<size_t>(end - begin));

    // The first character must be a letter or '_'. Later characters may also be digits, so "9abc"
    // and an empty name are rejected.
    bool valid = trimmed[0] != '\0' && IsIdentifierStart(trimmed[0]);
    for (const char* p = trimmed + 1; valid && *p; ++p) valid = IsIdentifierChar(*p);

    if (valid) {
        Code_Constant_AddReal(trimmed, 0.0);
    } else {
        char message[1024];
        std::snprintf(message, sizeof message, "Constant name %s  is not valid.", trimmed);
        ShowMessage(message);
    }
    MM_FREE(trimmed);
    return valid;
}

ScriptValue* Code_Constant_Lookup(const char* name) {
    if (!name) return nullptr;
    // Searches from the newest entry back, so a later definition of a name wins over an earlier
    // one.
    for (int32_t i = g_ConstantsCount - 1; i >= 0; --i) {
        if (std::strcmp(g_Names[i], name) == 0) return &g_Values[i];
    }
    return nullptr;
}

void Code_Constant_SetResourceFinders(const ResourceFinder* finders, int32_t count) {
    g_FinderCount = 0;
    // Replaces any previous list. A count of zero or less leaves no finders installed.
    for (int32_t i = 0; i < count && i < kMaxFinders; ++i) g_Finders[g_FinderCount++] = finders[i];
}

bool Code_Constant_Find(const char* name, ScriptValue* result) {
    // Set before anything else, so every failure path leaves -1 in result.
    result->setReal(-1.0);
    if (!name) return false;
    for (int32_t i = 0; i < g_FinderCount; ++i) {
        // The first finder answering an index of 0 or more decides the result. A resource
        // therefore hides a constant of the same name.
        int32_t index = g_Finders[i](name);
        if (index >= 0) {
            result->setReal(static_cast<double>(index));
            return true;
        }
    }
    const ScriptValue* value = Code_Constant_Lookup(name);
    if (!value) return false;
    // Copied the same way Code_Constant_Add stores values, so the caller owns its own copy.
    if (value->needsFree()) {
        ScriptValue_Copy(result, value);
    } else {
        *result = *value;
    }
    return true;
}

ScriptValue* Code_Constant_FindNoCase(const char* name) {
    if (!name) return nullptr;
    for (int32_t i = g_ConstantsCount - 1; i >= 0; --i) {
        // strcasecmp ignores case only for ASCII letters.
        if (strcasecmp(g_Names[i], name) == 0) return &g_Values[i];
    }
    return nullptr;
}

void Code_Constant_Clear() {
    for (int32_t i = 0; i < g_ConstantsCount; ++i) {
        MM_FREE(g_Names[i]);
        // Only values that own memory are released. The names are always freed.
        if (g_Values[i].needsFree()) ScriptValue_Free(&g_Values[i]);
    }
    MM_FREE(g_Names);
    MM_FREE(g_Values);
    g_Names = nullptr;
    g_Values = nullptr;
    g_ConstantsCount = 0;
    g_Capacity = 0;
}

void Code_Constant_RegisterBuiltins(bool version2, bool steam) {
// Each entry in constant_list.def becomes a Code_Constant_AddReal call. CONSTANT_V2 entries are
// added only when version2 is set, CONSTANT_V1 entries only when it is not, and CONSTANT_NOSTEAM
// entries only when steam is not set.
#define CONSTANT(n, v) Code_Constant_AddReal(#n, static_cast<double>(v));
#define CONSTANT_V2(n, v) \
    if (version2) Code_Constant_AddReal(#n, static_cast<double>(v));
#define CONSTANT_V1(n, v) \
    if (!version2) Code_Constant_AddReal(#n, static_cast<double>(v));
#define CONSTANT_NOSTEAM(n, v) \
    if (!steam) Code_Constant_AddReal(#n, static_cast<double>(v));
#include "engine/script/constant_list.def"
#undef CONSTANT
#undef CONSTANT_V2
#undef CONSTANT_V1
#undef CONSTANT_NOSTEAM
}

int32_t Code_Constant_Count() { return g_ConstantsCount; }

const char* Code_Constant_GetName(int32_t index) {
    // An index outside 0..count-1 answers null.
    return index >= 0 && index < g_ConstantsCount ? g_Names[index] : nullptr;
}

const ScriptValue* Code_Constant_GetValue(int32_t index) {
    return index >= 0 && index < g_ConstantsCount ? &g_Values[index] : nullptr;
}
