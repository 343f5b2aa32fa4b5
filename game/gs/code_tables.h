// What the code lists (code/<area>.def, joined by functions.def) say about
// the compiled functions, as plain tables without the engine: the code index
// of each function, its calling form, the object events, room codes, scripts
// and global scripts they define. The game library and gamepack both read
// them (code_tables.inc generates them from one list).
//
// List entries:
//   EVENT(object, Kind, n)      krl_Object_<object>_<Kind>_<n>, code form
//   SCRIPT(name)                krl_Script_<name>, script form
//   ROOMCODE(room, n, Create)   krl_RoomCC_<room>_<n>_Create (or PreCreate), code form
//   GLOBAL_SCRIPT(n)            krl_GlobalScript_<n>, code form
// The code index of a function is its position in the joined list.
#pragma once

#include <cstdint>

namespace gs {

enum class CodeForm : uint8_t { Code, Script };

// Event kinds and their event types; n is the event number (alarm, step
// kind, key, mouse event, other event (user event k is 10 + k), draw kind).
enum class EventKind : int32_t {
    Create = 0,
    Destroy = 1,
    Alarm = 2,
    Step = 3,
    Keyboard = 5,
    Mouse = 6,
    Other = 7,
    Draw = 8,
    KeyPress = 9,
    KeyRelease = 10,
    CleanUp = 12,
    PreCreate = 14,
};

constexpr bool EventNumberFits(EventKind kind, int32_t n) {
    switch (kind) {
        case EventKind::Create:
        case EventKind::Destroy:
        case EventKind::CleanUp:
        case EventKind::PreCreate: return n == 0;
        case EventKind::Alarm: return n >= 0 && n <= 11;
        case EventKind::Step: return n >= 0 && n <= 2;
        case EventKind::Keyboard:
        case EventKind::KeyPress:
        case EventKind::KeyRelease: return n >= 0 && n <= 255;
        default: return n >= 0;
    }
}

enum class RoomCodeKind : uint8_t { Create, PreCreate };

struct CodeFunctionInfo {
    const char* name;  // null ends the table
    CodeForm form;
};

struct ObjectEventInfo {
    const char* object;  // null ends the table
    int32_t type;
    int32_t number;
    int32_t codeIndex;
};

struct RoomCodeInfo {
    const char* room;  // null ends the table
    int32_t number;
    RoomCodeKind kind;
    int32_t codeIndex;
};

struct ScriptInfo {
    const char* name;  // the script's name without krl_Script_; null ends the table
    int32_t codeIndex;
};

struct GlobalScriptInfo {
    int32_t number;  // -1 ends the table
    int32_t codeIndex;
};

}  // namespace gs
