/*
 * Turns an event type and number into readable text. Event_GetDescription dispatches on the type
 * and looks up key, mouse, other and async names through small tables indexed by ranges of the
 * event number. It writes its text into a file-scope buffer, and Event_GetKeyName formats some
 * names into a second one. Both functions return pointers into these buffers or to string
 * literals, so each call can overwrite the text an earlier call returned. Numbers outside every
 * range give "<unknown>".
 */
#include "engine/instance/event_description.h"

#include <cstdio>

#include "engine/instance/object.h"

namespace {

// Shared by every call of Event_GetDescription; snprintf truncates longer text to fit it.
char g_Description[512];
// Written only for key codes whose names are formatted.
char g_KeyName[64];

const char* const kUnknown = "<unknown>";

const char* MouseName(int32_t n) {
    static const char* const kFirst[] = {"Left Button",    "Right Button",    "Middle Button", "No Button",
                                         "Left Pressed",   "Right Pressed",   "Middle Pressed", "Left Released",
                                         "Right Released", "Middle Released", "Mouse Enter",    "Mouse Leave"};
    static const char* const kJoystickButtons[2][8] = {
        {"Joystick 1 Button 1", "Joystick 1 Button 2", "Joystick 1 Button 3", "Joystick 1 Button 4",
         "Joystick 1 Button 5", "Joystick 1 Button 6", "Joystick 1 Button 7", "Joystick 1 Button 8"},
        {"Joystick 2 Button 1", "Joystick 2 Button 2", "Joystick 2 Button 3", "Joystick 2 Button 4",
         "Joystick 2 Button 5", "Joystick 2 Button 6", "Joystick 2 Button 7", "Joystick 2 Button 8"}};
    static const char* const kJoystickDirections[2][4] = {
        {"Joystick 1 Left", "Joystick 1 Right", "Joystick 1 Up", "Joystick 1 Down"},
        {"Joystick 2 Left", "Joystick 2 Right", "Joystick 2 Up", "Joystick 2 Down"}};
    static const char* const kGlobal[] = {"Glob Left Button",   "Glob Right Button",   "Glob Middle Button",
                                          "Glob Left Pressed",  "Glob Right Pressed",  "Glob Middle Pressed",
                                          "Glob Left Released", "Glob Right Released", "Glob Middle Released"};
    // The ranges leave gaps (12 to 15, 20, 29 to 30, 35, 44 to 49, 59). Each table is indexed by
    // the number minus its range start; for example, 23 gives kJoystickButtons[0][2], Joystick 1
    // Button 3.
    if (n >= 0 && n <= 11) return kFirst[n];
    if (n >= 16 && n <= 19) return kJoystickDirections[0][n - 16];
    if (n >= 21 && n <= 28) return kJoystickButtons[0][n - 21];
    if (n >= 31 && n <= 34) return kJoystickDirections[1][n - 31];
    if (n >= 36 && n <= 43) return kJoystickButtons[1][n - 36];
    if (n >= 50 && n <= 58) return kGlobal[n - 50];
    if (n == 60) return "Mouse Wheel Up";
    if (n == 61) return "Mouse Wheel Down";
    return kUnknown;
}

const char* OtherName(int32_t n) {
    static const char* const kFirst[] = {"Outside Room",  "Intersect Boundary", "Game Start",   "Game End",
                                         "Room Start",    "Room End",           "No More Lives", "Animation End",
                                         "End Of Path",   "No More Health"};
    static const char* const kUser[] = {"User Defined 0",  "User Defined 1",  "User Defined 2",  "User Defined 3",
                                        "User Defined 4",  "User Defined 5",  "User Defined 6",  "User Defined 7",
                                        "User Defined 8",  "User Defined 9",  "User Defined 10", "User Defined 11",
                                        "User Defined 12", "User Defined 13", "User Defined 14", "User Defined 15"};
    static const char* const kOutsideView[] = {"Outside View 0", "Outside View 1", "Outside View 2", "Outside View 3",
                                               "Outside View 4", "Outside View 5", "Outside View 6", "Outside View 7"};
    static const char* const kBoundaryView[] = {"Boundary View 0", "Boundary View 1", "Boundary View 2",
                                                "Boundary View 3", "Boundary View 4", "Boundary View 5",
                                                "Boundary View 6", "Boundary View 7"};
    // 10 to 25 map to User Defined 0 to 15, so 14 gives User Defined 4; for 40 to 47 and 50 to 57,
    // the offset from the range start is the view number.
    if (n >= 0 && n <= 9) return kFirst[n];
    if (n >= 10 && n <= 25) return kUser[n - 10];
    if (n == 30) return "Close Button";
    if (n >= 40 && n <= 47) return kOutsideView[n - 40];
    if (n >= 50 && n <= 57) return kBoundaryView[n - 50];
    if (n == 58) return "Animation Update";
    return kUnknown;
}

const char* AsyncName(int32_t n) {
    // 64 to 66 have no name and give <unknown>.
    switch (n) {
        case 60: return "Image Loaded";
        case 61: return "Sound Loaded";
        case 62: return "HTTP";
        case 63: return "Dialog";
        case 67: return "Cloud";
        case 68: return "Networking";
        case 69: return "Steam";
        case 70: return "Social";
        case 71: return "Push";
        case 72: return "Save-Load";
        case 73: return "Audio Recording";
        case 74: return "Audio Playback";
        case 75: return "System Event";
        default: return kUnknown;
    }
}

}  // namespace

// Names come from string literals, except digits, letters, keypad digits and function keys, which
// are formatted into g_KeyName and overwritten by the next such call.
const char* Event_GetKeyName(int32_t code) {
    static const char* const kNavigation[] = {"<Space>", "<Page Up>", "<Page Down>", "<End>", "<Home>",
                                              "<Left>",  "<Up>",      "<Right>",     "<Down>"};
    switch (code) {
        case 0: return "<no key>";
        case 1: return "<any key>";
        case 8: return "<Backspace>";
        case 9: return "<Tab>";
        case 13: return "<Enter>";
        case 16: return "<Shift>";
        case 17: return "<Ctrl>";
        case 18: return "<Alt>";
        case 27: return "<Escape>";
        case 45: return "<Insert>";
        case 46: return "<Delete>";
        case 106: return "Keypad *";
        case 107: return "Keypad +";
        case 109: return "Keypad -";
        case 110: return "Keypad .";
        case 111: return "Keypad /";
        default: break;
    }
    // 32 to 40 follow kNavigation in order, so 37 gives <Left>.
    if (code >= 32 && code <= 40) return kNavigation[code - 32];
    if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) {
        // The code is itself the character: 65 gives A-key and 52 gives 4-key.
        std::snprintf(g_KeyName, sizeof g_KeyName, "%c-key", static_cast<char>(code));
        return g_KeyName;
    }
    if (code >= 96 && code <= 105) {
        // 96 gives Keypad-0 and 105 gives Keypad-9.
        std::snprintf(g_KeyName, sizeof g_KeyName, "Keypad-%d", code - 96);
        return g_KeyName;
    }
    if (code >= 112 && code <= 123) {
        // 112 gives F1 and 123 gives F12.
        std::snprintf(g_KeyName, sizeof g_KeyName, "F%d", code - 111);
        return g_KeyName;
    }
    return kUnknown;
}

const char* Event_GetDescription(int32_t type, int32_t number) {
    char* out = g_Description;
    const size_t size = sizeof g_Description;
    switch (type) {
        case EventType::Create: std::snprintf(out, size, "Create Event"); break;
        case EventType::Destroy: std::snprintf(out, size, "Destroy Event"); break;
        case EventType::Alarm: std::snprintf(out, size, "Alarm Event for alarm %d", number); break;
        case EventType::Step: std::snprintf(out, size, " Step Event%d", number); break;
        case EventType::Collision: {
            // Object_GetName may return null, which prints as an empty name.
            const char* name = Object_GetName(number);
            std::snprintf(out, size, " Step Event%s", name ? name : "");
            break;
        }
        case EventType::Keyboard: std::snprintf(out, size, "Keyboard Event for %s Key", Event_GetKeyName(number)); break;
        case EventType::Mouse: std::snprintf(out, size, "Mouse Event for %s", MouseName(number)); break;
        case EventType::Other:
            // Numbers from AsyncFirst upward take the async text, and any number past AsyncLast
            // gets <unknown>; numbers below AsyncFirst go to the other-event table.
            if (number >= OtherEvent::AsyncFirst) {
                std::snprintf(out, size, "Async Event: %s", number <= OtherEvent::AsyncLast ? AsyncName(number) : kUnknown);
            } else {
                std::snprintf(out, size, "Other Event: %s", OtherName(number));
            }
            break;
        case EventType::Draw: std::snprintf(out, size, "Draw Event"); break;
        case EventType::KeyPress:
            std::snprintf(out, size, "Key Press Event for %s Key", Event_GetKeyName(number));
            break;
        case EventType::KeyRelease:
            std::snprintf(out, size, "Key Release Event for %s Key", Event_GetKeyName(number));
            break;
        case EventType::PreCreate: std::snprintf(out, size, "PreCreate Event"); break;
        // Any type not listed, including negative ones, gives <Unknown Event>.
        default: std::snprintf(out, size, "<Unknown Event>"); break;
    }
    return out;
}
