// Gamepad mappings in the game controller mapping format: a GUID, a name
// and comma-separated field:value pairs ("a:b0", "dpup:h0.1", "leftx:a0",
// "platform:Linux"). Mappings are kept in one list, newest first, so later
// sources win over earlier ones. Mappings held by the list are never freed.
#pragma once

#include <cstdint>

namespace GamepadPlatform {
constexpr int32_t Windows = 0;
constexpr int32_t MacOSX = 1;
constexpr int32_t Android = 4;
constexpr int32_t Linux = 6;
constexpr int32_t Running = Linux;
}  // namespace GamepadPlatform

namespace GamepadEntryKind {
constexpr int32_t None = 0;
constexpr int32_t Axis = 1;
constexpr int32_t Button = 2;
constexpr int32_t Hat = 3;
}  // namespace GamepadEntryKind

// Modifier bits of an entry: "+", "-", "~".
namespace GamepadModifier {
constexpr int32_t Plus = 1;
constexpr int32_t Minus = 2;
constexpr int32_t Invert = 4;
}  // namespace GamepadModifier

constexpr int32_t kGamepadMappingEntries = 21;
// Entry numbers of the fields that need naming in code.
constexpr int32_t kGamepadEntryLeftX = 16;
constexpr int32_t kGamepadEntryBack = 20;

struct GamepadMappingEntry {
    int32_t kind;
    int32_t index;
    int32_t hatMask;
    int32_t modifiers;
};

struct GamepadMapping {
    GamepadMapping* next;
    char* guid;
    char* name;
    int32_t platform;
    bool fromList;
    GamepadMappingEntry entries[kGamepadMappingEntries];
};

// The field name of an entry number (0 .. 20).
const char* GamepadMapping_FieldName(int32_t entry);

// A new mapping from a mapping string, or null when it has fewer than two
// commas. The result is not on the list and its from-list flag is clear.
GamepadMapping* GamepadMapping_Parse(const char* text);
// Frees a mapping that is not on the list (null is ignored).
void GamepadMapping_Free(GamepadMapping* mapping);
// Puts a mapping at the head of the list and sets its from-list flag.
void GamepadMapping_AddToList(GamepadMapping* mapping);
// Parses every non-comment line of the first length bytes of text and adds
// each mapping to the list; the number added.
int32_t GamepadMapping_LoadText(const char* text, int32_t length);
// The first mapping of the list for this platform whose GUID matches the 16
// bytes (rendered as 32 hexadecimal digits, compared without case), or null.
GamepadMapping* GamepadMapping_FindByGuid(const uint8_t guid[16]);
// The mapping as a mapping string; a new memory-manager text.
char* GamepadMapping_ToString(const GamepadMapping* mapping);
// The head of the list (null when empty).
GamepadMapping* GamepadMapping_First();
// 16 GUID bytes as 32 lowercase hexadecimal digits into out (33 bytes).
void GamepadMapping_GuidToText(const uint8_t guid[16], char out[33]);

// The mappings compiled into the runner, one per line.
extern const char* const kGamepadBuiltinMappings;

// Loads, once per process, the built-in mappings, "gamecontrollerdb.txt"
// (save area, else bundle) and SDL_GAMECONTROLLERCONFIG, in that order.
// The built-ins are parsed at the first look at the list (First,
// FindByGuid), into the same place in it.
void GamepadMapping_LoadDefaults();
// Frees every mapping of the list and lets GamepadMapping_LoadDefaults load
// again (tests start from an empty list with it). Gamepads must not hold
// list mappings when it runs.
void GamepadMapping_FreeAll();
