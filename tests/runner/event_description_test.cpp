/*
 * Checks the event names that error reports use, and the key names used inside them. Each case is
 * a table row compared against the exact text, including the leading space in step texts and the
 * "<unknown>" fallbacks.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/instance/event_description.h"
#include "engine/instance/object.h"
#include "tests/engine_fixture.h"

namespace runner_event_description_test {

namespace {

// The texts error reports use to name the running event.
class EventDescription : public EngineTest {};

// Event numbers from 62 upward in the Other group are named as async events, and numbers out of
// range fall back to "<unknown>". A collision event gets the step text with "<undefined>". CleanUp
// and type 99 both give "<Unknown Event>".
TEST_F(EventDescription, EachEventTypeHasItsText) {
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
        {EventType::Keyboard, 37, "Keyboard Event for <Left> Key"},
        {EventType::Keyboard, 65, "Keyboard Event for A-key Key"},
        {EventType::Mouse, 4, "Mouse Event for Left Pressed"},
        {EventType::Mouse, 26, "Mouse Event for Joystick 1 Button 6"},
        {EventType::Mouse, 35, "Mouse Event for <unknown>"},
        {EventType::Mouse, 62, "Mouse Event for <unknown>"},
        {EventType::Other, OtherEvent::RoomStart, "Other Event: Room Start"},
        {EventType::Other, 13, "Other Event: User Defined 3"},
        {EventType::Other, 47, "Other Event: Outside View 7"},
        {EventType::Other, 58, "Other Event: Animation Update"},
        {EventType::Other, 59, "Other Event: <unknown>"},
        {EventType::Other, -1, "Other Event: <unknown>"},
        {EventType::Other, 62, "Async Event: HTTP"},
        {EventType::Other, 64, "Async Event: <unknown>"},
        {EventType::Other, 75, "Async Event: System Event"},
        {EventType::Other, 76, "Async Event: <unknown>"},
        {EventType::Draw, 64, "Draw Event"},
        {EventType::KeyPress, 32, "Key Press Event for <Space> Key"},
        {EventType::KeyRelease, 13, "Key Release Event for <Enter> Key"},
        {EventType::PreCreate, 0, "PreCreate Event"},
        {EventType::CleanUp, 0, "<Unknown Event>"},
        {99, 0, "<Unknown Event>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(Event_GetDescription(c.type, c.number)), c.text) << c.type << "/" << c.number;
    }
}

// Letters and digits get a "-key" suffix, and keypad keys get a "Keypad" prefix. Gaps in the
// table, such as 108, and codes outside it, such as 124 and -5, give "<unknown>".
TEST_F(EventDescription, KeyNames) {
    const struct {
        int32_t code;
        const char* text;
    } cases[] = {
        {0, "<no key>"},   {1, "<any key>"},  {8, "<Backspace>"}, {27, "<Escape>"},  {40, "<Down>"},
        {46, "<Delete>"},  {48, "0-key"},     {90, "Z-key"},      {96, "Keypad-0"},  {105, "Keypad-9"},
        {106, "Keypad *"}, {108, "<unknown>"}, {111, "Keypad /"}, {112, "F1"},       {123, "F12"},
        {124, "<unknown>"}, {-5, "<unknown>"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(Event_GetKeyName(c.code)), c.text) << c.code;
}

}  // namespace

}  // namespace runner_event_description_test
