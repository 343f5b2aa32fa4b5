/*
 * Parses mapping lines of the form GUID,name,field:value,... into heap GamepadMapping records and
 * keeps them in one singly linked list whose head is the mapping added last. Mappings in the list
 * are marked fromList and shared by pads; a mapping parsed on its own belongs to whoever holds it.
 * GamepadMapping_LoadDefaults reads gamecontrollerdb.txt and the SDL_GAMECONTROLLERCONFIG variable
 * and marks the built-in lines pending. The first call to GamepadMapping_First or
 * GamepadMapping_FindByGuid then parses those lines. GamepadMapping_FreeAll empties the list and
 * lets the defaults load again.
 */
#include "engine/platform/gamepad_mapping.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"

namespace {

// The order matches the entries array of GamepadMapping: a field's position here is its entry
// index, and ToString writes fields in this order, not in the order of the source text.
const char* const kFieldNames[kGamepadMappingEntries] = {
    "a",         "b",          "x",         "y",     "leftshoulder", "rightshoulder", "lefttrigger",
    "righttrigger", "guide",   "start",     "leftstick", "rightstick", "dpup",        "dpdown",
    "dpleft",    "dpright",    "leftx",     "lefty", "rightx",       "righty",        "back"};

// The head is the newest mapping; lookups walk from here, so newer mappings win over older ones
// with the same GUID.
GamepadMapping* s_List = nullptr;
bool s_DefaultsLoaded = false;
// The built-in mappings wait for the first look at the list: most runs
// never read it (no gamepad is connected), and parsing them costs start-up.
bool s_BuiltinsPending = false;

// Parses the built-in mappings into the place they would have had if parsed
// when the defaults were loaded: they came first, so they sit at the tail,
// after everything added since.
void ParsePendingBuiltins() {
    // The flag is cleared first so the built-ins are parsed only once.
    if (!s_BuiltinsPending) return;
    s_BuiltinsPending = false;
    // Trace: with file and environment mappings loaded, later is env -> file. The built-ins load
    // into an empty list, each pushed to the front and so in reverse line order, and are joined
    // after file, giving env -> file -> built-ins.
    GamepadMapping* later = s_List;
    s_List = nullptr;
    GamepadMapping_LoadText(kGamepadBuiltinMappings, static_cast<int32_t>(strlen(kGamepadBuiltinMappings)));
    if (later == nullptr) return;
    GamepadMapping* tail = later;
    while (tail->next != nullptr) tail = tail->next;
    tail->next = s_List;
    s_List = later;
}

char* CopyRange(const char* begin, size_t length) {
    // The result is always NUL-terminated and the caller frees it with MM_FREE; a length of 0
    // gives an empty string.
    char* out = static_cast<char*>(MM_ALLOC(length + 1));
    memcpy(out, begin, length);
    out[length] = '\0';
    return out;
}

int32_t FieldIndex(const char* name) {
    // An exact, case-sensitive match; a name outside the table gives -1, which Parse skips
    // silently.
    for (int32_t i = 0; i < kGamepadMappingEntries; ++i)
        if (strcmp(kFieldNames[i], name) == 0) return i;
    return -1;
}

int32_t PlatformFromName(const char* value) {
    // Case-insensitive; any other name, such as "ios", is taken as Windows.
    if (strcasecmp(value, "windows") == 0) return GamepadPlatform::Windows;
    if (strcasecmp(value, "mac os x") == 0) return GamepadPlatform::MacOSX;
    if (strcasecmp(value, "linux") == 0) return GamepadPlatform::Linux;
    if (strcasecmp(value, "android") == 0) return GamepadPlatform::Android;
    return GamepadPlatform::Windows;
}

int32_t ReadNumber(const char* text, const char** end) {
    char* stop = nullptr;
    // Base 10. With no digits strtol returns 0 and leaves end at text, so "b" reads as button 0.
    long n = strtol(text, &stop, 10);
    *end = stop;
    return static_cast<int32_t>(n);
}

// One value ("b3", "-a2", "a5~", "h0.4") into an entry; false for a value
// of no known form (the entry is left as it was).
bool ParseValue(const char* value, GamepadMappingEntry* entry) {
    int32_t modifiers = 0;
    const char* p = value;
    if (*p == '+') {
        modifiers = GamepadModifier::Plus;
        ++p;
    } else if (*p == '-') {
        modifiers = GamepadModifier::Minus;
        ++p;
    }
    const char* end = nullptr;
    // Trace: "-a2" sets Minus, then 'a' gives axis index 2, and end stops after the 2, so there is
    // no Invert. "a5~" adds Invert. "h0.4" gives hat 0 with mask 4 (kHatDown), and "h1" without a
    // dot gets mask 0.
    switch (*p) {
        case 'a':
            entry->kind = GamepadEntryKind::Axis;
            entry->index = ReadNumber(p + 1, &end);
            if (*end == '~') modifiers |= GamepadModifier::Invert;
            entry->hatMask = 0;
            break;
        case 'b':
            entry->kind = GamepadEntryKind::Button;
            entry->index = ReadNumber(p + 1, &end);
            entry->hatMask = 0;
            break;
        case 'h':
            entry->kind = GamepadEntryKind::Hat;
            entry->index = ReadNumber(p + 1, &end);
            entry->hatMask = *end == '.' ? ReadNumber(end + 1, &end) : 0;
            break;
        default:
            return false;
    }
    // The modifiers replace the entry's old ones rather than adding to them.
    entry->modifiers = modifiers;
    return true;
}

}  // namespace

const char* GamepadMapping_FieldName(int32_t entry) {
    return entry >= 0 && entry < kGamepadMappingEntries ? kFieldNames[entry] : "";
}

GamepadMapping* GamepadMapping_Parse(const char* text) {
    if (text == nullptr) return nullptr;
    // At least two commas are needed: the GUID is the text before the first and the name the text
    // between them. A line with fewer commas gives null and allocates nothing.
    const char* firstComma = strchr(text, ',');
    if (firstComma == nullptr) return nullptr;
    const char* secondComma = strchr(firstComma + 1, ',');
    if (secondComma == nullptr) return nullptr;

    // The allocation is cleared, so fields the text never names keep zeroed entries.
    GamepadMapping* mapping = static_cast<GamepadMapping*>(MM_ALLOC_CLEAR(sizeof(GamepadMapping)));
    mapping->guid = CopyRange(text, static_cast<size_t>(firstComma - text));
    mapping->name = CopyRange(firstComma + 1, static_cast<size_t>(secondComma - firstComma - 1));
    // Without a platform field the mapping counts as one for the running platform. fromList false
    // means its holder owns it until AddToList.
    mapping->platform = GamepadPlatform::Running;
    mapping->fromList = false;

    std::string field;
    const char* p = secondComma + 1;
    while (true) {
        const char* end = strchr(p, ',');
        field.assign(p, end != nullptr ? static_cast<size_t>(end - p) : strlen(p));
        size_t colon = field.find(':');
        // A field with no colon ends the parse, as does the empty text after a trailing comma:
        // "...,platform:Linux," stops there.
        if (colon == std::string::npos) break;
        std::string name = field.substr(0, colon);
        std::string value = field.substr(colon + 1);
        if (name == "platform") {
            mapping->platform = PlatformFromName(value.c_str());
        } else if (!value.empty()) {
            int32_t index = FieldIndex(name.c_str());
            if (index >= 0 && !ParseValue(value.c_str(), &mapping->entries[index]))
                MainConsole->Output("Unable to parse gamepad mapping value - %s", value.c_str());
        }
        if (end == nullptr) break;
        p = end + 1;
    }
    return mapping;
}

void GamepadMapping_Free(GamepadMapping* mapping) {
    // Null is ignored. next is not touched, so the mapping should already be out of the list.
    if (mapping == nullptr) return;
    MM_FREE(mapping->guid);
    MM_FREE(mapping->name);
    MM_FREE(mapping);
}

void GamepadMapping_AddToList(GamepadMapping* mapping) {
    if (mapping == nullptr) return;
    // Marks the list as owner, so a pad's DropMapping leaves the mapping alone, then pushes it to
    // the front.
    mapping->fromList = true;
    mapping->next = s_List;
    s_List = mapping;
}

int32_t GamepadMapping_LoadText(const char* text, int32_t length) {
    if (text == nullptr || length <= 0) return 0;
    int32_t added = 0;
    std::string line;
    int32_t i = 0;
    while (i < length) {
        int32_t start = i;
        while (i < length && text[i] != '\r' && text[i] != '\n' && text[i] != '\0') ++i;
        line.assign(text + start, static_cast<size_t>(i - start));
        while (i < length && (text[i] == '\r' || text[i] == '\n' || text[i] == '\0')) ++i;
        if (line.empty() || line[0] == '#') continue;
        GamepadMapping* mapping = GamepadMapping_Parse(line.c_str());
        if (mapping == nullptr) {
            MainConsole->Output("Unable to parse mapping string - %s\n", line.c_str());
            continue;
        }
        GamepadMapping_AddToList(mapping);
        ++added;
    }
    return added;
}

void GamepadMapping_GuidToText(const uint8_t guid[16], char out[33]) {
    // Each snprintf writes two hex digits and a NUL, which the next pair overwrites, and out[32]
    // ends the text; bytes 0x03, 0x00 give "0300".
    for (int i = 0; i < 16; ++i) snprintf(out + i * 2, 3, "%02x", guid[i]);
    out[32] = '\0';
}

GamepadMapping* GamepadMapping_FindByGuid(const uint8_t guid[16]) {
    char text[33];
    GamepadMapping_GuidToText(guid, text);
    // Built-ins are parsed before the lookup so they can be found. The walk returns the first
    // match from the head, which is the newest mapping for this GUID on the running platform, and
    // the GUID compare ignores case.
    ParsePendingBuiltins();
    for (GamepadMapping* m = s_List; m != nullptr; m = m->next)
        if (m->platform == GamepadPlatform::Running && strcasecmp(m->guid, text) == 0) return m;
    return nullptr;
}

char* GamepadMapping_ToString(const GamepadMapping* mapping) {
    std::string out;
    if (mapping != nullptr) {
        out += mapping->guid;
        out += ",";
        out += mapping->name;
        out += ",platform:";
        // The platform is written in spellings PlatformFromName accepts, and any other value
        // writes Windows.
        switch (mapping->platform) {
            case GamepadPlatform::MacOSX: out += "Mac OS X"; break;
            case GamepadPlatform::Android: out += "android"; break;
            case GamepadPlatform::Linux: out += "linux"; break;
            default: out += "Windows"; break;
        }
        out += ",";
        char number[48];
        for (int32_t i = 0; i < kGamepadMappingEntries; ++i) {
            const GamepadMappingEntry& e = mapping->entries[i];
            if (e.kind == GamepadEntryKind::None) continue;
            out += kFieldNames[i];
            out += ":";
            // Only kind, index and hat mask are written; the +, - and ~ modifiers do not appear,
            // and entries of kind None are left out.
            if (e.kind == GamepadEntryKind::Hat)
                snprintf(number, sizeof number, "h%d.%d", e.index, e.hatMask);
            else if (e.kind == GamepadEntryKind::Button)
                snprintf(number, sizeof number, "b%d", e.index);
            else
                snprintf(number, sizeof number, "a%d", e.index);
            out += number;
            out += ",";
        }
    }
    // A null mapping gives an allocated empty string; either way the caller frees the result.
    return CopyRange(out.data(), out.size());
}

GamepadMapping* GamepadMapping_First() {
    ParsePendingBuiltins();
    return s_List;
}

void GamepadMapping_LoadDefaults() {
    // Only the first call after start or after FreeAll does anything. The built-ins are only
    // marked here, so they end up after everything loaded below.
    if (s_DefaultsLoaded) return;
    s_DefaultsLoaded = true;
    s_BuiltinsPending = true;

    int32_t size = 0;
    char* file = LoadSave_ReadAnyFile("gamecontrollerdb.txt", &size);
    if (file != nullptr) {
        GamepadMapping_LoadText(file, size);
        MM_FREE(file);
    }

    // The variable is parsed as one mapping, not split into lines.
    const char* env = getenv("SDL_GAMECONTROLLERCONFIG");
    if (env != nullptr) {
        GamepadMapping* mapping = GamepadMapping_Parse(env);
        if (mapping != nullptr)
            GamepadMapping_AddToList(mapping);
        else
            MainConsole->Output("Unable to parse mapping string - %s\n", env);
    }
}

void GamepadMapping_FreeAll() {
    while (s_List != nullptr) {
        GamepadMapping* next = s_List->next;
        GamepadMapping_Free(s_List);
        s_List = next;
    }
    // Both flags are reset so the next LoadDefaults reloads the file and the variable and marks
    // the built-ins pending again.
    s_DefaultsLoaded = false;
    s_BuiltinsPending = false;
}
