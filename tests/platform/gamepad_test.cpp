/*
 * Tests the gamepad layer from mapping text up to the script builtins. Mapping strings are parsed
 * into per-field entries, printed back, loaded line by line into a list with the newest first, and
 * looked up by GUID and platform. Raw device state is folded through a mapping into pad buttons
 * and axes, which are then read with a button threshold and an axis dead zone. Connection changes
 * post async events, and the builtins read pads driven by fake evdev devices. GamepadTest captures
 * the console so logged messages can be checked; GamepadBuiltinsTest also installs the fake device
 * IO, a temporary home and an empty SDL_GAMECONTROLLERCONFIG, and resets lifecycle state before
 * and after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/ds_handle_table.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/platform/evdev_joystick.h"
#include "engine/platform/gamepad.h"
#include "engine/platform/gamepad_builtins.h"
#include "engine/platform/gamepad_mapping.h"
#include "engine/script/runtime_error.h"
#include "tests/engine_fixture.h"
#include "tests/foundation/temp_home_fixture.h"
#include "tests/platform/gamepad_test_support.h"

namespace platform_gamepad_test {

using namespace gamepad_test;

namespace {

// Console capture and a clean gamepad, mapping and event state per test.
class GamepadTest : public EngineTest {
protected:
    // Points MainConsole at the capture so parse and count messages can be checked; the previous
    // console is kept for TearDown.
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &console_;
    }
    // Undoes SetUp in reverse order: the console is restored before the base fixture tears down.
    void TearDown() override {
        MainConsole = saved_;
        EngineTest::TearDown();
    }
    // GamepadMapping_ToString hands back an allocated buffer, so it is copied into a std::string
    // before being released with MM_FREE.
    static std::string ToText(const GamepadMapping* m) {
        char* text = GamepadMapping_ToString(m);
        std::string s = text;
        MM_FREE(text);
        return s;
    }
    // Counts the mapping list by following next from GamepadMapping_First; an empty list gives 0.
    static int ListLength() {
        int n = 0;
        for (GamepadMapping* m = GamepadMapping_First(); m != nullptr; m = m->next) ++n;
        return n;
    }

    CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

// Linear search of the field-name table; answers -1 when no name matches, and callers index
// entries with the result directly, so only known field names are passed.
int32_t EntryOf(const char* field) {
    for (int32_t i = 0; i < kGamepadMappingEntries; ++i)
        if (strcmp(GamepadMapping_FieldName(i), field) == 0) return i;
    return -1;
}

// Expected entries are {kind, index, hatMask, modifiers}: 'b' gives kind 2, 'a' kind 1, 'h' kind
// 3, and an unset entry stays all zero. A leading '+' sets modifier 1, '-' sets 2 and a trailing
// '~' sets 4, so "-a5~" gives 2 + 4 = 6; "h1.8" splits into hat index 1 and mask 8.
TEST_F(GamepadTest, ParseReadsEachValueForm) {
    struct Case {
        const char* text;
        const char* field;
        GamepadMappingEntry expected;
    } cases[] = {
        {"g,n,a:b3", "a", {2, 3, 0, 0}},
        {"g,n,back:b12", "back", {2, 12, 0, 0}},
        {"g,n,leftx:a0~", "leftx", {1, 0, 0, 4}},
        {"g,n,lefttrigger:+a2", "lefttrigger", {1, 2, 0, 1}},
        {"g,n,righty:-a5~", "righty", {1, 5, 0, 6}},
        {"g,n,dpup:h0.1", "dpup", {3, 0, 1, 0}},
        {"g,n,dpleft:h1.8", "dpleft", {3, 1, 8, 0}},
        {"g,n,a:b1,a:b2", "a", {2, 2, 0, 0}},                // the later value wins
        {"g,n,guide:,a:b1", "guide", {0, 0, 0, 0}},          // empty value skipped
        {"g,n,bogus:b1,a:b4", "a", {2, 4, 0, 0}},            // unknown name ignored
        {"g,n,a:b1,nocolon,b:b2", "b", {0, 0, 0, 0}},        // a field without ':' ends parsing
        {"g,n,a:b1,nocolon,b:b2", "a", {2, 1, 0, 0}},
        {"g,n,a:q3,b:b2", "a", {0, 0, 0, 0}},                // unknown letter leaves the entry
        {"g,n,a:q3,b:b2", "b", {2, 2, 0, 0}},
    };
    // Each case parses its own mapping, checks a single field and frees it; a mapping parsed
    // directly is never marked as coming from the list.
    for (const Case& c : cases) {
        GamepadMapping* m = GamepadMapping_Parse(c.text);
        ASSERT_NE(m, nullptr) << c.text;
        const GamepadMappingEntry& e = m->entries[EntryOf(c.field)];
        EXPECT_EQ(e.kind, c.expected.kind) << c.text << " " << c.field;
        EXPECT_EQ(e.index, c.expected.index) << c.text << " " << c.field;
        EXPECT_EQ(e.hatMask, c.expected.hatMask) << c.text << " " << c.field;
        EXPECT_EQ(e.modifiers, c.expected.modifiers) << c.text << " " << c.field;
        EXPECT_FALSE(m->fromList);
        GamepadMapping_Free(m);
    }
    // The "q3" cases log the unreadable value and go on to the next field.
    EXPECT_TRUE(console_.Has("Unable to parse gamepad mapping value - q3"));
}

// Without a platform field the mapping defaults to Linux. Platform names match without regard to
// case, and an unknown name such as "beos" falls back to Windows.
TEST_F(GamepadTest, ParseSplitsGuidNameAndPlatform) {
    struct Case {
        const char* text;
        const char* guid;
        const char* name;
        int32_t platform;
    } cases[] = {
        {"abc,My Pad,a:b0", "abc", "My Pad", GamepadPlatform::Linux},
        {",,", "", "", GamepadPlatform::Linux},
        {"g,n,platform:Linux,", "g", "n", GamepadPlatform::Linux},
        {"g,n,platform:WINDOWS", "g", "n", GamepadPlatform::Windows},
        {"g,n,platform:Mac OS X", "g", "n", GamepadPlatform::MacOSX},
        {"g,n,platform:android", "g", "n", GamepadPlatform::Android},
        {"g,n,platform:beos", "g", "n", GamepadPlatform::Windows},
    };
    for (const Case& c : cases) {
        GamepadMapping* m = GamepadMapping_Parse(c.text);
        ASSERT_NE(m, nullptr) << c.text;
        EXPECT_STREQ(m->guid, c.guid);
        EXPECT_STREQ(m->name, c.name);
        EXPECT_EQ(m->platform, c.platform) << c.text;
        GamepadMapping_Free(m);
    }
    // Text without at least two commas is rejected, while ",," still parses into an empty GUID and
    // name.
    for (const char* bad : {"", "justaguid", "guid,name only"}) EXPECT_EQ(GamepadMapping_Parse(bad), nullptr) << bad;
}

// Printing gives the GUID, the name and the platform, then the set entries in field-table order
// rather than input order, each followed by a comma. '+' and other modifiers are dropped, and the
// empty guide entry is left out.
TEST_F(GamepadTest, ToStringWritesFieldTableOrderWithoutModifiers) {
    GamepadMapping* m = GamepadMapping_Parse("g1,Pad,platform:Mac OS X,lefttrigger:+a2,dpup:h0.1,back:b6,a:b0,guide:");
    EXPECT_EQ(ToText(m), "g1,Pad,platform:Mac OS X,a:b0,lefttrigger:a2,dpup:h0.1,back:b6,");
    // Printed platform names per value: an unlisted value such as 3 prints as Windows, the same as
    // 0.
    const struct {
        int32_t platform;
        const char* text;
    } names[] = {{0, "Windows"}, {1, "Mac OS X"}, {4, "android"}, {6, "linux"}, {3, "Windows"}};
    for (const auto& n : names) {
        m->platform = n.platform;
        EXPECT_EQ(ToText(m), std::string("g1,Pad,platform:") + n.text + ",a:b0,lefttrigger:a2,dpup:h0.1,back:b6,");
    }
    GamepadMapping_Free(m);

    // A printed mapping parses back to the same entries.
    GamepadMapping_LoadText(kGamepadBuiltinMappings, static_cast<int32_t>(strlen(kGamepadBuiltinMappings)));
    for (GamepadMapping* list = GamepadMapping_First(); list != nullptr; list = list->next) {
        GamepadMapping* again = GamepadMapping_Parse(ToText(list).c_str());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->platform, list->platform);
        for (int32_t i = 0; i < kGamepadMappingEntries; ++i) {
            EXPECT_EQ(again->entries[i].kind, list->entries[i].kind) << list->name << " " << i;
            EXPECT_EQ(again->entries[i].index, list->entries[i].index) << list->name << " " << i;
            EXPECT_EQ(again->entries[i].hatMask, list->entries[i].hatMask) << list->name << " " << i;
        }
        GamepadMapping_Free(again);
    }
}

// Lines may end in "\r\n", "\n" or a lone "\r"; blank lines and lines starting with '#' are
// skipped even when they hold commas. The count passed covers only the text before "guidC", so the
// third mapping is never read.
TEST_F(GamepadTest, LoadTextSplitsLinesSkipsCommentsAndPutsNewestFirst) {
    const std::string text =
        "# comment, with, commas\r\n\r\nguidA,First,a:b0\n\nbad line\rguidB,Second,a:b1\r\n#x,y,z\nguidC,Third,a:b2";
    const int32_t withoutLast = static_cast<int32_t>(text.find("guidC"));
    // LoadText answers the number of mappings it added (2 here), and the unparsable "bad line" is
    // logged with its text.
    EXPECT_EQ(GamepadMapping_LoadText(text.c_str(), withoutLast), 2);
    EXPECT_TRUE(console_.Has("Unable to parse mapping string - bad line\n"));
    ASSERT_EQ(ListLength(), 2);
    // Each added mapping goes to the head of the list, so "Second" comes before "First".
    EXPECT_STREQ(GamepadMapping_First()->name, "Second");
    EXPECT_STREQ(GamepadMapping_First()->next->name, "First");
    EXPECT_TRUE(GamepadMapping_First()->fromList);
    // A zero length or a null text adds nothing and answers 0.
    EXPECT_EQ(GamepadMapping_LoadText(text.c_str(), 0), 0);
    EXPECT_EQ(GamepadMapping_LoadText(nullptr, 10), 0);
}

// The 16 GUID bytes are matched against the hex text without regard to case, so both spellings of
// the same GUID match. Of the two Linux entries, the one loaded later sits nearer the head and is
// found. The Windows entry is at the head, but it is passed over because its platform differs.
TEST_F(GamepadTest, FindByGuidMatchesThisPlatformWithoutCase) {
    const uint8_t guid[16] = {0x03, 0, 0, 0, 0x5e, 0x04, 0, 0, 0x8e, 0x02, 0, 0, 0x14, 0x01, 0, 0};
    const std::string text =
        "030000005E0400008E02000014010000,Old Linux,a:b0,platform:Linux\n"
        "030000005e0400008e02000014010000,New Linux,a:b1,platform:Linux\n"
        "030000005e0400008e02000014010000,Newest Windows,a:b2,platform:Windows\n";
    GamepadMapping_LoadText(text.c_str(), static_cast<int32_t>(text.size()));
    GamepadMapping* found = GamepadMapping_FindByGuid(guid);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, "New Linux");
    // Only the first byte is 1 and the rest are zero, so no loaded GUID matches.
    const uint8_t other[16] = {1};
    EXPECT_EQ(GamepadMapping_FindByGuid(other), nullptr);
}

// The mapped part has 17 button slots and 4 axis slots; raw inputs not taken by an entry of the
// same kind are appended after them. Raw button 0 is read only by the axis entry lefty, and raw
// axis 1 only by the button entry lefttrigger, so both still count as leftovers: 17 + 2 = 19
// buttons and 4 + 2 = 6 axes.
TEST_F(GamepadTest, ApplyMappingBuildsMappedThenLeftoverValues) {
    Gamepad pad(16, 4);
    pad.mapping = GamepadMapping_Parse(
        "g,Hand,a:b2,b:b9,x:h0.2,lefttrigger:a1,guide:b1,start:a7,back:b3,leftx:a0,lefty:b0,righty:h0.4,dpup:h3.1");
    const uint8_t buttons[5] = {1, 0, 1, 1, 2};
    // Axes scale by 1/32768: 16384 gives 0.5, -32768 gives -1.0 and 100 gives 100/32768.
    const int16_t axes[3] = {16384, -32768, 100};
    const int32_t hats[1] = {kHatRight | kHatDown};
    GamepadRawState raw{5, 3, 1, buttons, axes, hats};
    Gamepad_ApplyMapping(&pad, raw);

    // Raw buttons 1, 2 and 3 are used by button entries; 0 (read by an axis
    // entry) and 4 are appended. Raw axis 0 is used by an axis entry.
    ASSERT_EQ(pad.buttonCount, 19);
    ASSERT_EQ(pad.axisCount, 6);
    EXPECT_EQ(pad.hatCount, 1);
    // Slot 0 follows a:b2 (raw 1), slot 1 follows b:b9, which has no raw button and so reads 0,
    // and slot 2 follows hat 0 through mask 2. The last two values are the leftover raw buttons 0
    // and 4, copied as 1 and 2.
    const std::vector<float> expectedButtons = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2};
    EXPECT_EQ(pad.buttons, expectedButtons);
    // leftx is 16384/32768 = 0.5, lefty reads raw button 0 as 1.0, rightx is unset and reads 0,
    // and righty reads hat 0 through mask 4. The leftover raw axes 1 and 2 follow.
    const std::vector<float> expectedAxes = {0.5f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f / 32768.0f};
    EXPECT_EQ(pad.axes, expectedAxes);
    EXPECT_EQ(pad.hats, (std::vector<int32_t>{kHatRight | kHatDown}));
    EXPECT_EQ(pad.ButtonValue(kGpFace1 + 8), 0.0f);  // gp_select reads the guide entry (raw button 1)

    // The next update keeps the old values as previous ones.
    const uint8_t released[5] = {0, 0, 0, 0, 0};
    // Only the buttons change, so any slot fed by a raw button drops to 0 while the hat and axis
    // sources stay as they were.
    raw.buttons = released;
    Gamepad_ApplyMapping(&pad, raw);
    EXPECT_TRUE(pad.ButtonReleased(kGpFace1));
    // Slot 16 is fed by a raw button; its value from the first update survives as the previous
    // one, which is what makes ButtonReleased true.
    EXPECT_EQ(pad.previousButtons[16], 1.0f);
    EXPECT_EQ(pad.buttons[16], 0.0f);
    // Lets the pad give up the mapping parsed for this test before the pad goes out of scope.
    pad.DropMapping();
}

// With the default threshold of 0.5, 0.6 counts as held and 0.4 does not. A press needs held now
// and not held before, and a release needs the reverse, using previousButtons.
TEST_F(GamepadTest, ButtonAndAxisReads) {
    Gamepad pad(4, 3);
    pad.buttons = {0.0f, 0.6f, 0.4f, 1.0f};
    pad.previousButtons = {0.0f, 0.4f, 0.6f, 1.0f};
    pad.axes = {0.7f, -0.8f, 0.1f};
    pad.previousAxes = {0.2f, -0.1f, 0.1f};
    struct ButtonCase {
        int32_t button;
        bool held, pressed, released;
        float value;
    } buttons[] = {
        {1, true, true, false, 0.6f},
        {kGpFace1 + 1, true, true, false, 0.6f},
        {2, false, false, true, 0.4f},
        {3, true, false, false, 1.0f},
        {4, false, false, false, 0.0f},
        {-1, false, false, false, 0.0f},
        {0x1000 | 0, true, true, false, 0.7f},            // axis 0 read as a button
        {0x1000 | 0x4000 | 0, true, true, false, 0.7f},   // bit 14 is ignored
        {0x1000 | 0x2000 | 1, true, true, false, 0.8f},   // negative half of axis 1
        {0x1000 | 1, false, false, false, 0.0f},          // its positive half
        {0x1000 | 5, false, false, false, 0.0f},          // no such axis
    };
    for (const ButtonCase& c : buttons) {
        EXPECT_EQ(pad.ButtonHeld(c.button), c.held) << std::hex << c.button;
        EXPECT_EQ(pad.ButtonPressed(c.button), c.pressed) << std::hex << c.button;
        EXPECT_EQ(pad.ButtonReleased(c.button), c.released) << std::hex << c.button;
        EXPECT_FLOAT_EQ(pad.ButtonValue(c.button), c.value) << std::hex << c.button;
    }
    struct AxisCase {
        int32_t axis;
        float deadZone, value;
    } axes[] = {
        {0, 0.0f, 0.7f},         {kGpAxisLH, 0.0f, 0.7f},   {kGpAxisLH + 1, 0.0f, -0.8f},
        {0x8000 | 1, 0.0f, 0.8f}, {0x8000, 0.0f, -0.7f},    {0x1000 | 3, 0.0f, 1.0f},
        {0x1000 | 9, 0.0f, 0.0f}, {7, 0.0f, 0.0f},          {-3, 0.0f, 0.0f},
        {2, 0.2f, 0.0f},          {0, 0.2f, 0.625f},        {1, 0.2f, -0.75f},
        {0, 1.0f, 0.0f},          {2, 1.0f, 0.0f},
    };
    for (const AxisCase& c : axes) {
        pad.axisDeadZone = c.deadZone;
        EXPECT_FLOAT_EQ(pad.AxisValue(c.axis), c.value) << std::hex << c.axis << " dz " << c.deadZone;
    }
    // The dead zone also bounds the halves read as buttons.
    pad.axisDeadZone = 0.2f;
    pad.axes = {-0.1f, -0.1f, 0.0f};
    EXPECT_FLOAT_EQ(pad.ButtonValue(0x1000 | 0), -0.1f);
    EXPECT_EQ(pad.ButtonValue(0x1000 | 0x2000 | 0), 0.0f);
    pad.axes = {0.5f, 0.0f, 0.0f};
    // (0.5 - 0.2) / (1 - 0.2) = 0.375.
    EXPECT_FLOAT_EQ(pad.AxisValue(0), 0.375f);
    // A dead zone of 1 leaves only full deflection, as -1 or 1.
    pad.axisDeadZone = 1.0f;
    pad.axes = {1.0f, -1.0f, 0.99f};
    EXPECT_EQ(pad.AxisValue(0), 1.0f);
    EXPECT_EQ(pad.AxisValue(1), -1.0f);
    EXPECT_EQ(pad.AxisValue(2), 0.0f);
}

// Four pads are created and all events concern pad 2. A second connect of an already connected pad
// posts nothing, so only one "discovered" event (number 75) is drained.
TEST_F(GamepadTest, ConnectionChangesPostEventsAndClearValues) {
    Gamepad_SetCount(4);
    for (int i = 0; i < 4; ++i) Gamepad_Create(i, 16, 4);
    Gamepad* pad = Gamepad_Get(2);
    Gamepad_SetConnected(pad, true);
    Gamepad_SetConnected(pad, true);
    pad->buttons[0] = 1.0f;
    pad->previousAxes[1] = -1.0f;
    pad->options.push_back({"LightBar", 7.0, true});
    EXPECT_EQ(DrainPosted(), (std::vector<Posted>{{75, "gamepad discovered", 2}}));
    // Disconnecting posts "gamepad lost", then clears the current and previous values and resets
    // every option to 0 and not set.
    Gamepad_SetConnected(pad, false);
    EXPECT_EQ(DrainPosted(), (std::vector<Posted>{{75, "gamepad lost", 2}}));
    EXPECT_EQ(pad->buttons[0], 0.0f);
    EXPECT_EQ(pad->previousAxes[1], 0.0f);
    EXPECT_EQ(pad->options[0].value, 0.0);
    EXPECT_FALSE(pad->options[0].set);

    Gamepad_SetConnected(Gamepad_Get(1), true);
    Gamepad_SetConnected(Gamepad_Get(3), true);
    DrainPosted();
    // Reposts "discovered" for each connected pad, in index order: pads 1 and 3, but not pad 2,
    // which was disconnected.
    Gamepad_RepostConnected();
    EXPECT_EQ(DrainPosted(), (std::vector<Posted>{{75, "gamepad discovered", 1}, {75, "gamepad discovered", 3}}));
    // A pad that is not in the table is reported with pad index -1.
    Gamepad loose(16, 4);
    Gamepad_SetConnected(&loose, true);
    EXPECT_EQ(DrainPosted(), (std::vector<Posted>{{75, "gamepad discovered", -1}}));
}

// Every call is logged, even one that repeats the current count. Growing the count keeps pads
// already created, and new slots stay null until they are created.
TEST_F(GamepadTest, SetCountLogsAndKeepsExistingPads) {
    console_.text.clear();
    Gamepad_SetCount(2);
    Gamepad* first = Gamepad_Create(0, 16, 4);
    Gamepad_SetCount(2);
    Gamepad_SetCount(5);
    EXPECT_EQ(Gamepad_GetCount(), 5);
    EXPECT_EQ(Gamepad_Get(0), first);
    EXPECT_EQ(Gamepad_Get(4), nullptr);
    EXPECT_EQ(Gamepad_Get(5), nullptr);
    EXPECT_EQ(Gamepad_Get(-1), nullptr);
    EXPECT_EQ(console_.text,
              "Attempting to set gamepadcount to 2\nAttempting to set gamepadcount to 2\n"
              "Attempting to set gamepadcount to 5\n");
}

// The builtins, registered as start-up does: fake (empty) input devices, a
// temporary save area and bundle, no environment mapping.
class GamepadBuiltinsTest : public TempHomeFixture {
protected:
    // Runs each test in a temporary home with its own save area and bundle, so mapping files
    // written by a test do not outlive it.
    GamepadBuiltinsTest() : TempHomeFixture("gamepads", "gamepadtest") {}
    void SetUp() override {
        TempHomeFixture::SetUp();
        // Keeps any mapping string from the real environment so TearDown can put it back; each
        // test starts with none.
        if (const char* env = getenv("SDL_GAMECONTROLLERCONFIG")) savedEnv_ = env;
        unsetenv("SDL_GAMECONTROLLERCONFIG");
        saved_ = MainConsole;
        MainConsole = &console_;
        // Routes all device access to the fake, whose device table starts empty.
        Evdev_SetIO(&io_);
        Lifecycle_ResetAll();
    }
    void TearDown() override {
        // Resets lifecycle state before the fake IO and the console are detached.
        Lifecycle_ResetAll();
        Evdev_SetIO(nullptr);
        MainConsole = saved_;
        if (savedEnv_)
            setenv("SDL_GAMECONTROLLERCONFIG", savedEnv_->c_str(), 1);
        else
            unsetenv("SDL_GAMECONTROLLERCONFIG");
        TempHomeFixture::TearDown();
    }
    // Writes into the save area, as opposed to WriteFile, which writes into the bundle under
    // assets/; a failed write fails the test.
    void SaveFile(const char* name, const std::string& text) {
        ASSERT_TRUE(LoadSave_WriteSaveFile(name, text.data(), static_cast<int32_t>(text.size())));
    }
    // Turns the 32 hex characters into 16 bytes, two characters at a time ("03" becomes 0x03), and
    // answers the name of the mapping found, or "-" when there is none.
    static std::string MappingNameFor(const char* guidText) {
        uint8_t guid[16];
        for (int i = 0; i < 16; ++i) guid[i] = static_cast<uint8_t>(strtol(std::string(guidText + 2 * i, 2).c_str(), nullptr, 16));
        GamepadMapping* m = GamepadMapping_FindByGuid(guid);
        return m != nullptr ? m->name : "-";
    }

    FakeEvdevIO io_;
    CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
    std::optional<std::string> savedEnv_;
};

const char* const kX360 = "030000005e0400008e02000014010000";
const char* const kDs4 = "030000004c050000c405000011010000";

// Registration must give the builtins ascending ids in the listed order, each with the argument
// count shown.
TEST_F(GamepadBuiltinsTest, RegisteredInOrderWithTheirArgumentCounts) {
    Gamepad_RegisterBuiltins();
    const struct {
        const char* name;
        int32_t argc;
    } expected[] = {{"gamepad_is_supported", 0},
                    {"gamepad_get_device_count", 0},
                    {"gamepad_is_connected", 1},
                    {"gamepad_get_description", 1},
                    {"gamepad_get_button_threshold", 1},
                    {"gamepad_set_button_threshold", 2},
                    {"gamepad_get_axis_deadzone", 1},
                    {"gamepad_set_axis_deadzone", 2},
                    {"gamepad_button_count", 1},
                    {"gamepad_axis_count", 1},
                    {"gamepad_hat_count", 1},
                    {"gamepad_button_check", 2},
                    {"gamepad_button_check_pressed", 2},
                    {"gamepad_button_check_released", 2},
                    {"gamepad_button_value", 2},
                    {"gamepad_axis_value", 2},
                    {"gamepad_hat_value", 2},
                    {"gamepad_remove_mapping", 1},
                    {"gamepad_test_mapping", 2},
                    {"gamepad_get_mapping", 1},
                    {"gamepad_get_guid", 1},
                    {"gamepad_set_vibration", 3},
                    {"gamepad_add_hardware_mapping_from_string", 1},
                    {"gamepad_add_hardware_mapping_from_file", 1},
                    {"gamepad_get_hardware_mappings", 0},
                    {"gamepad_set_color", 2},
                    {"gamepad_set_colour", 2},
                    {"gamepad_set_option", 3},
                    {"gamepad_get_option", 2}};
    // -1 lies below any valid id, so the first builtin only needs a non-negative id.
    int32_t previous = -1;
    for (const auto& e : expected) {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(e.name, &id)) << e.name;
        EXPECT_GT(id, previous) << e.name;
        previous = id;
        EXPECT_EQ(Function_GetArgCount(id), e.argc) << e.name;
        // No builtin reads an argument that was not passed.
        ScriptValue r = CallBuiltin(e.name, {});
        ScriptValue_Free(&r);
    }
    // Registration sets up 32 pad slots and logs the support line.
    EXPECT_EQ(Gamepad_GetCount(), 32);
    EXPECT_TRUE(console_.Has("GAMEPAD: Initialising Ubuntu support\n"));
}

// Indices -1, 32 and 1000 lie outside slots 0 to 31. They give 0, an empty description or "device
// index out of range", and raise no script error.
TEST_F(GamepadBuiltinsTest, BadIndexGivesTheDefaultResults) {
    Gamepad_RegisterBuiltins();
    for (double index : {-1.0, 32.0, 1000.0}) {
        for (const char* name : {"gamepad_is_connected", "gamepad_get_button_threshold", "gamepad_get_axis_deadzone",
                                 "gamepad_button_count", "gamepad_axis_count", "gamepad_hat_count"})
            EXPECT_EQ(RealOf(CallBuiltin(name, {Num(index)})), 0.0) << name << " " << index;
        for (const char* name : {"gamepad_button_check", "gamepad_button_value", "gamepad_axis_value",
                                 "gamepad_hat_value"})
            EXPECT_EQ(RealOf(CallBuiltin(name, {Num(index), Num(0)})), 0.0) << name << " " << index;
        EXPECT_EQ(TextOf(CallBuiltin("gamepad_get_description", {Num(index)})), "");
        EXPECT_EQ(TextOf(CallBuiltin("gamepad_get_mapping", {Num(index)})), "device index out of range");
        EXPECT_EQ(TextOf(CallBuiltin("gamepad_get_guid", {Num(index)})), "device index out of range");
        EXPECT_EQ(RealOf(CallBuiltin("gamepad_set_button_threshold", {Num(index), Num(5)})), 0.0);
        EXPECT_EQ(Error_State().lastText, nullptr);
    }
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_is_supported", {})), 1.0);
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_get_device_count", {})), 32.0);
}

// The starting values are 0.5 for the threshold and 0 for the dead zone.
TEST_F(GamepadBuiltinsTest, ThresholdAndDeadZoneRejectValuesOutsideZeroToOne) {
    Gamepad_RegisterBuiltins();
    struct Case {
        const char* setter;
        const char* getter;
        double initial;
        const char* message;
    } cases[] = {
        {"gamepad_set_button_threshold", "gamepad_get_button_threshold", 0.5,
         "Button threshold is outside the accepted range"},
        {"gamepad_set_axis_deadzone", "gamepad_get_axis_deadzone", 0.0, "Axis dead zone is outside the accepted range"},
    };
    for (const Case& c : cases) {
        // Values above 1 or below 0 raise a non-aborting error, and the stored value stays at its
        // initial setting.
        for (double bad : {1.5, -0.1}) {
            Error_ResetState();
            CallBuiltin(c.setter, {Num(3), Num(bad)});
            ASSERT_NE(Error_State().lastText, nullptr) << c.setter << " " << bad;
            EXPECT_STREQ(Error_State().lastText->text, c.message);
            EXPECT_FALSE(Error_State().aborting);  // the game goes on
            EXPECT_EQ(RealOf(CallBuiltin(c.getter, {Num(3)})), c.initial);
        }
        Error_ResetState();
        CallBuiltin(c.setter, {Num(3), Num(0.25)});
        EXPECT_EQ(Error_State().lastText, nullptr);
        EXPECT_EQ(RealOf(CallBuiltin(c.getter, {Num(3)})), 0.25);
        // The value is kept per pad: setting pad 3 leaves pad 4 at its initial value.
        EXPECT_EQ(RealOf(CallBuiltin(c.getter, {Num(4)})), c.initial);
    }
}

TEST_F(GamepadBuiltinsTest, ReadsFollowTheConnectedPad) {
    // Event device 1 with two keys and two axes of range -32768 to 32767; the builder calls chain.
    FakeDevice& d = io_.Add(1);
    d.name = "Plain Pad";
    d.Id(3, 0x1234, 0x5678, 1);
    d.Key(BTN_SOUTH).Key(BTN_EAST).Abs(ABS_X, -32768, 32767).Abs(ABS_Y, -32768, 32767);
    Gamepad_RegisterBuiltins();
    // Before any poll the pad has no GUID or inputs, but its description already comes from the
    // device name.
    EXPECT_EQ(TextOf(CallBuiltin("gamepad_get_guid", {Num(1)})), "none");
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_button_count", {Num(1)})), 0.0);
    EXPECT_EQ(TextOf(CallBuiltin("gamepad_get_description", {Num(1)})), "Plain Pad");
    // The first poll brings the pad up; the second delivers the queued BTN_EAST press, and
    // BTN_EAST is raw button 1 because it is the second key.
    Gamepad_PollAll();
    io_.Queue(1, {Ev(EV_KEY, BTN_EAST, 1)});
    Gamepad_PollAll();
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_is_connected", {Num(1)})), 1.0);
    // Each id field is written as 16-bit little-endian hex followed by "0000": bus 3 gives
    // "03000000", vendor 0x1234 gives "34120000", product 0x5678 gives "78560000" and version 1
    // gives "01000000".
    EXPECT_EQ(TextOf(CallBuiltin("gamepad_get_guid", {Num(1)})), "03000000341200007856000001000000");
    EXPECT_EQ(TextOf(CallBuiltin("gamepad_get_mapping", {Num(1)})), "no mapping");
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_button_count", {Num(1)})), 2.0);
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_axis_count", {Num(1)})), 2.0);
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_hat_count", {Num(1)})), 0.0);
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_button_check_pressed", {Num(1), Num(1)})), 1.0);
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_button_check", {Num(1), Num(0)})), 0.0);
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_axis_value", {Num(1), Num(0)})), 0.5);
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_hat_value", {Num(1), Num(0)})), 0.0);

    // A test mapping takes over until it is removed; modifiers are not printed.
    CallBuiltin("gamepad_test_mapping", {Num(1), Str("g,Tm,lefttrigger:+a1,a:b1,leftx:a0")});
    EXPECT_EQ(TextOf(CallBuiltin("gamepad_get_mapping", {Num(1)})), "g,Tm,platform:linux,a:b1,lefttrigger:a1,leftx:a0,");
    Gamepad_PollAll();
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_button_check", {Num(1), Num(kGpFace1)})), 1.0);
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_button_count", {Num(1)})), 18.0);  // 17 + raw button 0
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_axis_count", {Num(1)})), 5.0);     // raw axis 1 appended
    EXPECT_EQ(GamepadMapping_First() == nullptr ? 0 : 1, 1);                  // the list holds the built-ins only
    CallBuiltin("gamepad_remove_mapping", {Num(1)});
    EXPECT_EQ(TextOf(CallBuiltin("gamepad_get_mapping", {Num(1)})), "no mapping");
    // Text that fails to parse installs nothing, so the pad keeps no mapping.
    CallBuiltin("gamepad_test_mapping", {Num(1), Str("no commas")});
    EXPECT_EQ(TextOf(CallBuiltin("gamepad_get_mapping", {Num(1)})), "no mapping");

    // Removing a list mapping leaves it on the list.
    Gamepad_Get(1)->mapping = GamepadMapping_First();
    CallBuiltin("gamepad_remove_mapping", {Num(1)});
    EXPECT_EQ(Gamepad_Get(1)->mapping, nullptr);
    EXPECT_NE(GamepadMapping_First(), nullptr);
}

// FreeAll first empties the list so that only the strings added here are printed.
TEST_F(GamepadBuiltinsTest, HardwareMappingsFromStringsAndFiles) {
    Gamepad_RegisterBuiltins();
    GamepadMapping_FreeAll();
    EXPECT_EQ(TextOf(CallBuiltin("gamepad_get_hardware_mappings", {})), "");
    // Adding from a string answers undefined; each added mapping goes to the head of the list and
    // is marked as listed.
    ScriptValue r = CallBuiltin("gamepad_add_hardware_mapping_from_string", {Str("aa,First,b:b1,platform:Linux")});
    EXPECT_TRUE(r.is(ValueKind::Undefined));
    CallBuiltin("gamepad_add_hardware_mapping_from_string", {Str("bb,Second,dpup:h0.1")});
    CallBuiltin("gamepad_add_hardware_mapping_from_string", {Str("nocommas")});
    EXPECT_TRUE(console_.Has("Unable to parse mapping string - nocommas\n"));
    // Printed newest first, one mapping per line, each with the default platform "linux".
    EXPECT_EQ(TextOf(CallBuiltin("gamepad_get_hardware_mappings", {})),
              "bb,Second,platform:linux,dpup:h0.1,\naa,First,platform:linux,b:b1,\n");
    EXPECT_TRUE(GamepadMapping_First()->fromList);

    // The save area first, else the bundle.
    WriteFile("assets/pads.txt", "cc,Bundle,a:b0\n");
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_add_hardware_mapping_from_file", {Str("pads.txt")})), 1.0);
    EXPECT_STREQ(GamepadMapping_First()->name, "Bundle");
    // Once the save area has a file of the same name, that file is read instead; its comment line
    // is skipped and its last line ends up at the head.
    SaveFile("pads.txt", "# saved\ndd,Saved,a:b0\nee,Saved too,a:b1\n");
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_add_hardware_mapping_from_file", {Str("pads.txt")})), 2.0);
    EXPECT_STREQ(GamepadMapping_First()->name, "Saved too");
    // A file found in neither place adds nothing and answers 0.
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_add_hardware_mapping_from_file", {Str("missing.txt")})), 0.0);
}

// The built-ins load first, then the bundle's gamecontrollerdb.txt, then the environment string,
// so the later source wins for a GUID they share. A built-in GUID that the other sources leave
// alone is still found.
TEST_F(GamepadBuiltinsTest, LaterMappingSourcesWin) {
    WriteFile("assets/gamecontrollerdb.txt",
              std::string(kX360) + ",Bundle X360,a:b0\n" + kDs4 + ",Bundle DS4,a:b0\n");
    setenv("SDL_GAMECONTROLLERCONFIG", (std::string(kDs4) + ",Env DS4,a:b1").c_str(), 1);
    Gamepad_RegisterBuiltins();
    EXPECT_EQ(MappingNameFor(kX360), "Bundle X360");
    EXPECT_EQ(MappingNameFor(kDs4), "Env DS4");
    EXPECT_EQ(MappingNameFor("0500000047532047616d657061640000"), "GameStop Gamepad");
    // Registration again (a restart) does not load the sources twice.
    const int length = [] {
        int n = 0;
        for (GamepadMapping* m = GamepadMapping_First(); m != nullptr; m = m->next) ++n;
        return n;
    }();
    // Freeing the functions alone leaves the lifecycle state in place, so a second registration
    // must not add the sources again.
    Function_FreeAll();
    Gamepad_RegisterBuiltins();
    int again = 0;
    for (GamepadMapping* m = GamepadMapping_First(); m != nullptr; m = m->next) ++again;
    EXPECT_EQ(again, length);

    // A save-area copy replaces the bundle's.
    Lifecycle_ResetAll();
    Function_FreeAll();
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    SaveFile("gamecontrollerdb.txt", std::string(kX360) + ",Saved X360,a:b0\n");
    Gamepad_RegisterBuiltins();
    EXPECT_EQ(MappingNameFor(kX360), "Saved X360");
    EXPECT_EQ(MappingNameFor(kDs4), "Sony DualShock 4");

    // An environment string that does not parse is logged.
    Lifecycle_ResetAll();
    Function_FreeAll();
    // Text with no commas cannot parse, and the failure is logged with its text.
    setenv("SDL_GAMECONTROLLERCONFIG", "broken", 1);
    Gamepad_RegisterBuiltins();
    EXPECT_TRUE(console_.Has("Unable to parse mapping string - broken\n"));
}

TEST_F(GamepadBuiltinsTest, BuiltInMappingsParsedAtFirstUseKeepTheirPlaceInTheList) {
    // The list as a text, head first.
    auto listed = [] {
        std::string out;
        for (GamepadMapping* m = GamepadMapping_First(); m != nullptr; m = m->next) {
            char* text = GamepadMapping_ToString(m);
            out += text;
            out += m->fromList ? "\n" : " (not listed)\n";
            MemoryManager::Free(text);
        }
        return out;
    };
    const std::string file = std::string(kX360) + ",Bundle X360,a:b0\n" + kDs4 + ",Bundle DS4,a:b0\n";
    const std::string env = std::string(kDs4) + ",Env DS4,a:b1";
    const char* const script = "ff,Script,a:b2";
    WriteFile("assets/gamecontrollerdb.txt", file);
    setenv("SDL_GAMECONTROLLERCONFIG", env.c_str(), 1);

    // Eager: the sources parsed in their order, then a mapping from a script.
    Gamepad_RegisterBuiltins();
    GamepadMapping_FreeAll();
    GamepadMapping_LoadText(kGamepadBuiltinMappings, static_cast<int32_t>(strlen(kGamepadBuiltinMappings)));
    GamepadMapping_LoadText(file.data(), static_cast<int32_t>(file.size()));
    GamepadMapping_AddToList(GamepadMapping_Parse(env.c_str()));
    GamepadMapping_AddToList(GamepadMapping_Parse(script));
    const std::string eager = listed();
    ASSERT_NE(eager.find("GameStop Gamepad"), std::string::npos);

    // Defaults loaded, a script adds its mapping before anything reads the
    // list: the same list, and the same answers by GUID.
    GamepadMapping_FreeAll();
    // The defaults are loaded this time, and the script adds its mapping before any lookup; the
    // GUID lookups then have to give the same answers and the same list as the eager build.
    GamepadMapping_LoadDefaults();
    CallBuiltin("gamepad_add_hardware_mapping_from_string", {Str(script)});
    EXPECT_EQ(MappingNameFor(kDs4), "Env DS4");
    EXPECT_EQ(MappingNameFor(kX360), "Bundle X360");
    EXPECT_EQ(MappingNameFor("0500000047532047616d657061640000"), "GameStop Gamepad");
    EXPECT_EQ(listed(), eager);

    // Freed before the first look: nothing is parsed into the empty list.
    GamepadMapping_FreeAll();
    EXPECT_EQ(GamepadMapping_First(), nullptr);
}

TEST_F(GamepadBuiltinsTest, VibrationColourAndOptions) {
    Gamepad_RegisterBuiltins();
    // Vibration strengths are clamped to 0 to 1: 1.5 becomes 1 and -2 becomes 0.
    CallBuiltin("gamepad_set_vibration", {Num(0), Num(1.5), Num(-2)});
    EXPECT_EQ(Gamepad_Get(0)->vibrationLeft, 1.0f);
    EXPECT_EQ(Gamepad_Get(0)->vibrationRight, 0.0f);
    CallBuiltin("gamepad_set_vibration", {Num(0), Num(0.25), Num(0.75)});
    EXPECT_EQ(Gamepad_Get(0)->vibrationLeft, 0.25f);
    EXPECT_EQ(Gamepad_Get(0)->vibrationRight, 0.75f);

    console_.text.clear();
    // The low 24 bits are kept and the top byte is logged as 0x01: 0x12ff8000 logs 0x1ff8000 and
    // 0x0000ff logs 0x10000ff. Both spellings answer 0.
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_set_color", {Num(0), Num(0x12ff8000)})), 0.0);
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_set_colour", {Num(0), Num(0x0000ff)})), 0.0);
    EXPECT_EQ(console_.text, "setting pad color to 0x1ff8000\nsetting pad color to 0x10000ff\n");

    // An option the pad does not have gives false as a Bool with a logged failure; reading it
    // gives undefined and logs as well.
    ScriptValue set = CallBuiltin("gamepad_set_option", {Num(0), Str("rumble"), Num(1)});
    EXPECT_TRUE(set.is(ValueKind::Bool));
    EXPECT_EQ(set.real, 0.0);
    EXPECT_TRUE(console_.Has("Failed to set option 'rumble' for gamepad 0.\n"));
    ScriptValue got = CallBuiltin("gamepad_get_option", {Num(0), Str("Rumble")});
    EXPECT_TRUE(got.is(ValueKind::Undefined));
    EXPECT_TRUE(console_.Has("Could not get option 'Rumble' for gamepad 0.\n"));

    // An option the pad has is found without regard to case.
    Gamepad_Get(0)->options.push_back({"LightBar", 0.0, false});
    set = CallBuiltin("gamepad_set_option", {Num(0), Str("lightbar"), Num(3)});
    EXPECT_TRUE(set.is(ValueKind::Bool));
    EXPECT_EQ(set.real, 1.0);
    EXPECT_EQ(RealOf(CallBuiltin("gamepad_get_option", {Num(0), Str("LIGHTBAR")})), 3.0);
}

}  // namespace

}  // namespace platform_gamepad_test
