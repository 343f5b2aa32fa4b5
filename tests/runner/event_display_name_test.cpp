/*
 * Checks Event_DisplayName, which puts the raw event number into the text in place of a key,
 * button or event name. Otherwise it gives the same texts as the event description table.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/instance/event_display_name.h"
#include "engine/instance/object.h"

namespace {

// The texts error reports use to name the running event.
TEST(EventDisplayName, EachEventTypeHasItsText) {
    // Starts from an empty object table.
    Object_FreeAll();
    // Keyboard, mouse and other events show their number as it is, so 37 stays "37". Collision and
    // the unknown types give the same texts as the description function.
    const struct {
        int32_t type;
        int32_t number;
        const char* text;
    } cases[] = {
        {EventType::Create, 0, "Create Event"},
        {EventType::Destroy, 0, "Destroy Event"},
        {EventType::Alarm, 3, "Alarm Event for alarm 3"},
        {EventType::Step, 1, " Step Event1"},
        {EventType::Collision, 42, " Step Event<undefined>"},
        {EventType::Keyboard, 37, "Keyboard Event for 37 Key"},
        {EventType::Mouse, 4, "Mouse Event for 4"},
        {EventType::Other, OtherEvent::RoomStart, "Other Event: 4"},
        {EventType::Other, 62, "Async Event: 62"},
        {EventType::Draw, 64, "Draw Event"},
        {EventType::KeyPress, 32, "Key Press Event for 32 Key"},
        {EventType::KeyRelease, 13, "Key Release Event for 13 Key"},
        {EventType::PreCreate, 0, "PreCreate Event"},
        {EventType::CleanUp, 0, "<Unknown Event>"},
        {99, 0, "<Unknown Event>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(Event_DisplayName(c.type, c.number)), c.text) << c.type << "/" << c.number;
    }
}

}  // namespace
