// Event display texts until the key, mouse and other-event name tables
// exist: those events print their number in place of the name.
#include "engine/instance/event_display_name.h"

#include <cstdio>

#include "engine/instance/object.h"

namespace {
// One static buffer shared by every call; snprintf cuts longer texts, such as one holding a long
// object name, to 511 characters plus the terminator.
char g_displayName[512];
}  // namespace

const char* Event_DisplayName(int32_t type, int32_t number) {
    char* out = g_displayName;
    const size_t size = sizeof g_displayName;
    switch (type) {
        case EventType::Create:
            std::snprintf(out, size, "Create Event");
            break;
        case EventType::Destroy:
            std::snprintf(out, size, "Destroy Event");
            break;
        case EventType::Alarm:
            std::snprintf(out, size, "Alarm Event for alarm %d", number);
            break;
        case EventType::Step:
            std::snprintf(out, size, " Step Event%d", number);
            break;
        case EventType::Collision:
            // For collisions the event number is passed to Object_GetName as an object index.
            std::snprintf(out, size, " Step Event%s", Object_GetName(number));
            break;
        case EventType::Keyboard:
            std::snprintf(out, size, "Keyboard Event for %d Key", number);
            break;
        case EventType::Mouse:
            std::snprintf(out, size, "Mouse Event for %d", number);
            break;
        case EventType::Other:
            // Both async bounds are inclusive; numbers in that range print as an Async Event, and
            // all others print as an Other Event with the raw number.
            if (number >= OtherEvent::AsyncFirst && number <= OtherEvent::AsyncLast) {
                std::snprintf(out, size, "Async Event: %d", number);
            } else {
                std::snprintf(out, size, "Other Event: %d", number);
            }
            break;
        case EventType::Draw:
            std::snprintf(out, size, "Draw Event");
            break;
        case EventType::KeyPress:
            std::snprintf(out, size, "Key Press Event for %d Key", number);
            break;
        case EventType::KeyRelease:
            std::snprintf(out, size, "Key Release Event for %d Key", number);
            break;
        case EventType::PreCreate:
            std::snprintf(out, size, "PreCreate Event");
            break;
        // Any type not listed, including negative or out-of-range values, gets the fixed unknown
        // text.
        default:
            std::snprintf(out, size, "<Unknown Event>");
            break;
    }
    // A caller that needs two names at once, such as both in one report line, must copy the first
    // before asking for the second.
    return out;
}
