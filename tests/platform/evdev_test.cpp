/*
 * Tests the Linux evdev joystick layer against a fake device table instead of real device files.
 * Pure helpers (axis calibration, hat state and the non-joystick list) are checked directly. The
 * other tests add fake devices to a FakeEvdevIO and call Gamepad_InitDevices to probe them into
 * numbered slots. They then call Gamepad_PollAll to read queued events and check the raw slot
 * state, the mapped Gamepad values, the console log and the posted discovery and loss messages.
 * The fixture installs the fake IO and a capturing console before any reset and removes them
 * after, so each test starts from reset lifecycle state with the built-in mappings loaded.
 */
#include <gtest/gtest.h>
#include <linux/input.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/ds_handle_table.h"
#include "engine/platform/evdev_joystick.h"
#include "engine/platform/gamepad.h"
#include "engine/platform/gamepad_mapping.h"
#include "tests/engine_fixture.h"
#include "tests/platform/gamepad_test_support.h"

namespace platform_evdev_test {

using namespace gamepad_test;

namespace {

class EvdevTest : public EngineTest {
protected:
    // The fake IO is installed before Reset so the reset's device work goes through it, and the
    // mappings are loaded after the reset so later probes can find them.
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &console_;
        Evdev_SetIO(&io_);
        Reset();
        GamepadMapping_LoadText(kGamepadBuiltinMappings, static_cast<int32_t>(strlen(kGamepadBuiltinMappings)));
    }
    // Mirror of SetUp: reset while the fake IO is still installed, then uninstall it and restore
    // the console.
    void TearDown() override {
        Reset();
        Evdev_SetIO(nullptr);
        MainConsole = saved_;
        EngineTest::TearDown();
    }
    // Through the lifecycle table while the fake devices are in place.
    static void Reset() { Lifecycle_ResetAll(); }

    // A pad laid out like the built-in "X360 Controller" mapping expects:
    // 11 buttons, 6 axes (two of them 0..255 triggers) and one hat.
    FakeDevice& AddX360(int number) {
        FakeDevice& d = io_.Add(number);
        d.name = "Test Pad";
        // Bus, vendor, product and version: the same four values give the GUID that
        // ProbeNumbersButtonsAxesAndHats matches to the "X360 Controller" mapping.
        d.Id(3, 0x45e, 0x28e, 0x114);
        for (int code : {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR, BTN_SELECT, BTN_START, BTN_MODE,
                         BTN_THUMBL, BTN_THUMBR})
            d.Key(code);
        d.Abs(ABS_X, -32768, 32767).Abs(ABS_Y, -32768, 32767).Abs(ABS_Z, 0, 255);
        d.Abs(ABS_RX, -32768, 32767).Abs(ABS_RY, -32768, 32767).Abs(ABS_RZ, 0, 255);
        d.Abs(ABS_HAT0X, -1, 1).Abs(ABS_HAT0Y, -1, 1);
        return d;
    }
    // A pad no mapping knows: two buttons, two axes, no hat.
    FakeDevice& AddPlain(int number) {
        FakeDevice& d = io_.Add(number);
        d.name = "Plain Pad";
        d.Id(3, 0x1234, 0x5678, 1);
        d.Key(BTN_SOUTH).Key(BTN_EAST).Abs(ABS_X, -32768, 32767).Abs(ABS_Y, -32768, 32767);
        return d;
    }
    // Each poll also advances the rotating retry, so tests that wait for a reopen call this many
    // times.
    static void Poll(int times = 1) {
        for (int i = 0; i < times; ++i) Gamepad_PollAll();
    }
    static std::string GuidOf(int slot) {
        // 32 hex digits plus the terminator.
        char hex[33];
        GamepadMapping_GuidToText(Evdev_GetSlot(slot)->guid, hex);
        return hex;
    }

    // Fake device table keyed by device number; the number a device is added under is also its
    // slot and gamepad index.
    FakeEvdevIO io_;
    // Receives the engine's log text, which tests search with Has.
    CaptureConsole console_;
    // The console that was active before SetUp, restored in TearDown.
    tagIConsole* saved_ = nullptr;
};

TEST(EvdevAxisCorrection, CalibratedValuesFollowTheFlatZoneAndClamp) {
    struct Case {
        int min, max, flat, value, expected;
    } cases[] = {
        {-32768, 32767, 0, -32768, -32768},  // extremes of a full-range stick
        {-32768, 32767, 0, 32767, 32767},
        {-32768, 32767, 0, 0, 0},
        {-32768, 32767, 4000, 1000, 0},      // inside the flat zone
        {-32768, 32767, 4000, -3999, 0},
        {0, 255, 15, 128, 0},                // trigger at rest inside its flat zone
        {0, 255, 15, 255, 32767},            // scaled past the top, clamped
        {0, 255, 15, 0, -32768},
        {0, 255, 0, 192, 16576},             // (384 - 255) * (2^28 / 255) >> 13
        {0, 4, 1, 4, 0},                     // no span left after the flat zone
    };
    for (const Case& c : cases) {
        EvdevAxisCalibration cal;
        cal.used = true;
        // The expectations treat twice the value lying between coef[0] and coef[1] as the flat
        // zone: for -32768..32767 with flat 4000, coef[0] = -8001 and coef[1] = 7999, so 1000
        // gives 2000 and -3999 gives -7998, both inside, both 0.
        cal.coef[0] = c.min + c.max - 2 * c.flat;
        cal.coef[1] = c.min + c.max + 2 * c.flat;
        const int64_t divisor = c.max - c.min - 4 * c.flat;
        // A zero span leaves coef[2] at 0, so every value scales to 0 (0..4 with flat 1: 4 - 0 - 4
        // = 0). For 0..255 with flat 15, coef[1] = 285 and coef[2] = 2^28 / 195 = 1376592, so 255
        // gives (510 - 285) * 1376592 >> 13 = 37809, clamped to 32767.
        cal.coef[2] = divisor != 0 ? (int64_t{1} << 28) / divisor : 0;
        EXPECT_EQ(Evdev_CorrectAxis(cal, c.value), c.expected)
            << c.min << ".." << c.max << " flat " << c.flat << " value " << c.value;
    }
    // A default calibration is unused, so values pass through, only clamped to the signed 16-bit
    // range.
    EvdevAxisCalibration none;
    EXPECT_EQ(Evdev_CorrectAxis(none, 40000), 32767);
    EXPECT_EQ(Evdev_CorrectAxis(none, -40000), -32768);
    EXPECT_EQ(Evdev_CorrectAxis(none, -5), -5);
}

TEST(EvdevHats, StateFromComponents) {
    // x and y: 0 negative, 1 centre, 2 positive.
    const int32_t expected[3][3] = {{kHatUp | kHatLeft, kHatUp, kHatUp | kHatRight},
                                    {kHatLeft, 0, kHatRight},
                                    {kHatDown | kHatLeft, kHatDown, kHatDown | kHatRight}};
    // Rows of expected are y and columns x, so index 0 of y is up and index 0 of x is left.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Evdev_HatState(x, y), expected[y][x]) << x << "," << y;
}

TEST(EvdevNonJoysticks, ListedVendorsAndProducts) {
    struct Case {
        uint16_t vendor, product;
        bool listed;
    } cases[] = {{0x45e, 0x9d, true},    {0x45e, 0x800, true},  {0x56a, 0xd1, true},  {0x9da, 0xf624, true},
                 {0x1d57, 0xad03, true}, {0x2516, 0x28, true},  {0x45e, 0x28e, false}, {0x56a, 0x1a, false},
                 {0, 0, false}};
    // Only exact vendor and product pairs count: a listed vendor with another product is not
    // listed.
    for (const Case& c : cases)
        EXPECT_EQ(Evdev_IsKnownNonJoystick(c.vendor, c.product), c.listed) << std::hex << c.vendor << ":" << c.product;
}

TEST_F(EvdevTest, ProbeNumbersButtonsAxesAndHats) {
    FakeDevice& d = io_.Add(2);
    d.name = "Odd Stick";
    d.Id(3, 0x45e, 0x28e, 0x114);
    d.Key(KEY_A).Key(BTN_SOUTH).Key(BTN_TRIGGER);
    // ABS_THROTTLE has equal minimum and maximum, so it still gets an axis number but no
    // calibration.
    d.Abs(ABS_X, -100, 100, 0, 7).Abs(ABS_Y, -100, 100).Abs(ABS_THROTTLE, 5, 5).Abs(ABS_MISC, 0, 10);
    d.Abs(ABS_HAT0X, -1, 1).Abs(63, 0, 1);
    // A relative axis is counted as a ball, not as an axis.
    d.Rel(REL_X);
    // Probing opens and describes the device but does not connect it; only a later poll connects
    // and posts discovery.
    Gamepad_InitDevices();

    EvdevJoystick* slot = Evdev_GetSlot(2);
    ASSERT_GE(slot->fd, 0);
    // Joystick buttons first, then the codes below them.
    EXPECT_EQ(slot->buttonCount, 3);
    EXPECT_EQ(slot->keyMap[BTN_TRIGGER], 0);
    EXPECT_EQ(slot->keyMap[BTN_SOUTH], 1);
    EXPECT_EQ(slot->keyMap[KEY_A], 2);
    EXPECT_EQ(slot->keyMap[BTN_EAST], kEvdevNoButton);
    // Hat codes and code 63 are no axes.
    EXPECT_EQ(slot->axisCount, 4);
    EXPECT_EQ(slot->axisMap[ABS_X], 0);
    EXPECT_EQ(slot->axisMap[ABS_Y], 1);
    EXPECT_EQ(slot->axisMap[ABS_THROTTLE], 2);
    EXPECT_EQ(slot->axisMap[ABS_MISC], 3);
    EXPECT_EQ(slot->axisMap[ABS_HAT0X], kEvdevNoAxis);
    EXPECT_EQ(slot->axisMap[63], kEvdevNoAxis);
    EXPECT_FALSE(slot->calibration[ABS_THROTTLE].used);  // minimum equals maximum
    EXPECT_TRUE(slot->calibration[ABS_X].used);
    EXPECT_EQ(slot->hatCount, 1);
    EXPECT_EQ(slot->ballCount, 1);
    // Probing puts the file into non-blocking mode, which the fake records.
    EXPECT_TRUE(io_.devices[2].nonBlocking);

    EXPECT_EQ(GuidOf(2), "030000005e0400008e02000014010000");
    // The log prints codes in hex: 0x120 is BTN_TRIGGER, 0x1e is KEY_A and 0x28 is ABS_MISC.
    for (const char* line : {"GAMEPAD: Initialising Ubuntu support\n",
                             "Joystick: Odd Stick, bustype = 3, vendor = 0x045e, product = 0x028e, version = 276\n",
                             "looks like a joystick with guid : 030000005e0400008e02000014010000",
                             "Joystick has button: 0x120\n", "Joystick has button: 0x1e\n",
                             "Joystick has absolute axis: 0x28\n", "Values = { 7, -100, 100, 0, 0 }\n",
                             "Joystick has hat 0\n"})
        EXPECT_TRUE(console_.Has(line)) << line;
    // The built-in mapping for this GUID names the gamepad.
    Gamepad* pad = Gamepad_Get(2);
    EXPECT_EQ(pad->description, "X360 Controller");
    // Still unconnected, because no poll has run yet.
    EXPECT_FALSE(pad->connected);
    EXPECT_EQ(pad->buttonCount, 3);
    EXPECT_EQ(pad->axisCount, 4);
}

TEST_F(EvdevTest, GuidFromTheNameWhenVendorOrProductIsZero) {
    struct Case {
        uint16_t bus, vendor, product;
        const char* name;
        const char* guid;
        const char* description;
    } cases[] = {
        {5, 0, 0, "GS Gamepad", "0500000047532047616d657061640000", "GameStop Gamepad"},
        {3, 0x1234, 0, "A very long pad name", "03000000412076657279206c6f6e6720", "A very long pad name"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh lifecycle and device table and reloads the built-in
        // mappings, so no slot or GUID from one case reaches the next.
        Reset();
        GamepadMapping_LoadText(kGamepadBuiltinMappings, static_cast<int32_t>(strlen(kGamepadBuiltinMappings)));
        io_.devices.clear();
        FakeDevice& d = io_.Add(0);
        d.name = c.name;
        // One zero is enough: the second case has a vendor but no product. Its description equals
        // the device name because no built-in mapping names that GUID.
        d.Id(c.bus, c.vendor, c.product, 9);
        d.Key(BTN_SOUTH).Abs(ABS_X, -1, 1).Abs(ABS_Y, -1, 1);
        Gamepad_InitDevices();
        EXPECT_EQ(GuidOf(0), c.guid) << c.name;
        EXPECT_EQ(Gamepad_Get(0)->description, c.description);
    }
}

TEST_F(EvdevTest, DevicesThatAreNoJoysticksStillConnect) {
    struct Case {
        const char* what;
        // Each case reshapes an otherwise plain pad so one probe check fails, and names the log
        // line that failure writes.
        void (*shape)(FakeDevice&);
        const char* log;
    } cases[] = {
        {"listed mouse", [](FakeDevice& d) { d.Id(3, 0x45e, 0x9d, 1); },
         "!!!!!Hmmmm we don't think this is a joystick!!!!!\n"},
        {"no Y axis", [](FakeDevice& d) { d.absInfo.erase(ABS_Y), d.abs[0] = 0, FakeDevice::Set(d.abs, ABS_X); },
         "Something not big enough 2\n"},
        {"bit queries fail", [](FakeDevice& d) { d.failBits = true; },
         "Something not big enough 1 : nEVBIT=-1, nKEYBIT=-1, nABSBIT=-1\n"},
        {"no name", [](FakeDevice& d) { d.failName = true; }, "Nae name\n"},
        {"no identity", [](FakeDevice& d) { d.failId = true; }, "no EBIOCGID\n"},
    };
    // Whichever check fails, the device still takes its slot, and the first poll connects it and
    // posts its discovery.
    for (const Case& c : cases) {
        Reset();
        io_.devices.clear();
        console_.text.clear();
        FakeDevice& d = AddPlain(4);
        c.shape(d);
        Gamepad_InitDevices();
        EXPECT_TRUE(console_.Has(c.log)) << c.what << "\n" << console_.text;
        Poll();
        EXPECT_EQ(DrainPosted(), (std::vector<Posted>{{75, "gamepad discovered", 4}})) << c.what;
        EXPECT_TRUE(Gamepad_Get(4)->connected) << c.what;
    }
    // The listed device keeps an all-zero GUID; failed bit queries leave no
    // buttons or axes.
    Reset();
    io_.devices.clear();
    // This vendor and product pair is on the non-joystick list, and such a device keeps an
    // all-zero GUID.
    AddPlain(4).Id(3, 0x45e, 0x9d, 1);
    Gamepad_InitDevices();
    EXPECT_EQ(GuidOf(4), std::string(32, '0'));
    Reset();
    io_.devices.clear();
    // With the bit queries failing nothing gets numbered, so no mapping matches and the log says
    // so.
    AddPlain(4).failBits = true;
    Gamepad_InitDevices();
    EXPECT_EQ(Evdev_GetSlot(4)->buttonCount, 0);
    EXPECT_EQ(Evdev_GetSlot(4)->axisCount, 0);
    EXPECT_TRUE(console_.Has("Unable to find mapping for device \"Plain Pad\"\n"));
}

TEST_F(EvdevTest, MappedPadReportsEventsThroughItsMapping) {
    FakeDevice& d = AddX360(0);
    // Both triggers start at their minimum, so the right trigger reads as released after the first
    // poll.
    d.absInfo[ABS_Z].value = 0;
    d.absInfo[ABS_RZ].value = 0;
    Gamepad_InitDevices();
    Poll();
    EXPECT_EQ(DrainPosted(), (std::vector<Posted>{{75, "gamepad discovered", 0}}));
    Gamepad* pad = Gamepad_Get(0);
    ASSERT_TRUE(pad->connected);
    EXPECT_EQ(pad->guid, "030000005e0400008e02000014010000");
    EXPECT_EQ(pad->buttonCount, 17);  // every raw button is mapped
    // The trigger axes feed buttons, which does not use them up: they are
    // also appended after the four mapped axes.
    EXPECT_EQ(pad->axisCount, 6);
    EXPECT_EQ(pad->hatCount, 1);

    // Both batches are read by the one poll below: the hat values from the second batch, which has
    // no SYN_REPORT, are checked together with the first.
    io_.Queue(0, {Ev(EV_KEY, BTN_SOUTH, 1), Ev(EV_KEY, BTN_SELECT, 1), Ev(EV_ABS, ABS_Z, 255),
                  Ev(EV_ABS, ABS_X, 32767), Ev(EV_ABS, ABS_RY, -32768), Ev(EV_SYN, SYN_REPORT, 0)});
    io_.Queue(0, {Ev(EV_ABS, ABS_HAT0X, -1), Ev(EV_ABS, ABS_HAT0Y, -1), Ev(EV_REL, REL_X, 5)});
    Poll();
    EXPECT_TRUE(pad->ButtonPressed(kGpFace1));
    EXPECT_EQ(pad->buttons[16], 1.0f);           // back
    // ABS_Z at 255 becomes 32767, and 32767 / 32768 * 0.5 + 0.5 maps the signed range onto 0..1
    // for a trigger button.
    EXPECT_FLOAT_EQ(pad->buttons[6], 32767.0f / 32768.0f * 0.5f + 0.5f);  // left trigger from 0..255
    EXPECT_EQ(pad->buttons[7], 0.0f);            // right trigger at rest
    EXPECT_FLOAT_EQ(pad->axes[4], 32767.0f / 32768.0f);  // raw axis 2 appended
    // ABS_RY at -32768 divides to exactly -1.
    EXPECT_EQ(pad->axes[5], -1.0f);                      // raw axis 5 at its minimum
    EXPECT_FLOAT_EQ(pad->AxisValue(kGpAxisLH), 32767.0f / 32768.0f);
    EXPECT_EQ(pad->AxisValue(kGpAxisRV), -1.0f);
    EXPECT_EQ(pad->hats[0], kHatUp | kHatLeft);
    EXPECT_EQ(pad->buttons[12], 1.0f);  // dpup from the hat
    EXPECT_EQ(pad->buttons[14], 1.0f);  // dpleft
    EXPECT_EQ(pad->buttons[13], 0.0f);

    io_.Queue(0, {Ev(EV_KEY, BTN_SOUTH, 0), Ev(EV_ABS, ABS_HAT0X, 0), Ev(EV_ABS, ABS_HAT0Y, 0)});
    Poll();
    // ButtonReleased and previousHats show that the poll keeps the previous state beside the new
    // one.
    EXPECT_TRUE(pad->ButtonReleased(kGpFace1));
    EXPECT_EQ(pad->hats[0], 0);
    EXPECT_EQ(pad->previousHats[0], kHatUp | kHatLeft);
}

TEST_F(EvdevTest, UnmappedPadReportsTheRawLayout) {
    // ABS_Y starts at its minimum so the first poll's read from the device shows up as 0.
    AddPlain(1).absInfo[ABS_Y].value = -32768;
    Gamepad_InitDevices();
    Poll();
    Gamepad* pad = Gamepad_Get(1);
    EXPECT_EQ(pad->description, "Plain Pad");
    EXPECT_EQ(pad->buttonCount, 2);
    EXPECT_EQ(pad->axisCount, 2);
    // Unmapped axes are scaled onto 0..1: a centred 0 gives 0.5 and -32768 gives 0.
    EXPECT_EQ(pad->axes[0], 0.5f);  // at rest
    EXPECT_EQ(pad->axes[1], 0.0f);  // read from the device on the first poll
    // A key value of 2, an autorepeat in evdev, still counts as pressed.
    io_.Queue(1, {Ev(EV_KEY, BTN_EAST, 2), Ev(EV_ABS, ABS_X, 32767)});
    Poll();
    EXPECT_EQ(pad->buttons[1], 1.0f);
    EXPECT_EQ(pad->buttons[0], 0.0f);
    EXPECT_FLOAT_EQ(pad->axes[0], (32767.0f / 32768.0f + 1.0f) * 0.5f);
}

TEST_F(EvdevTest, EventsForCodesTheDeviceLacksChangeNothing) {
    AddPlain(0);
    Gamepad_InitDevices();
    Poll();
    // Every event misses the pad: KEY_A and ABS_MISC are not on the device, 1000 and 200 lie
    // beyond the key and axis code ranges, ABS_HAT3Y is a hat the pad lacks and EV_MSC is another
    // event type.
    io_.Queue(0, {Ev(EV_KEY, KEY_A, 1), Ev(EV_KEY, 1000, 1), Ev(EV_ABS, ABS_MISC, 500), Ev(EV_ABS, 200, 9),
                  Ev(EV_ABS, ABS_HAT3Y, 1), Ev(EV_MSC, 4, 1)});
    Poll();
    EvdevJoystick* slot = Evdev_GetSlot(0);
    EXPECT_EQ(slot->rawButtons, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(slot->rawAxes, (std::vector<int16_t>{0, 0}));
    // Value 1 is stored as index 2, the same 0 negative, 1 centre, 2 positive encoding that
    // Evdev_HatState takes.
    EXPECT_EQ(slot->hatPairs[3][1], 2);  // the component is kept, though the pad has no such hat
    EXPECT_TRUE(slot->rawHats.empty());
}

TEST_F(EvdevTest, DroppedEventsRereadTheAxes) {
    FakeDevice& d = AddPlain(0);
    d.absInfo[ABS_X].value = 1000;
    Gamepad_InitDevices();
    Poll();
    EXPECT_EQ(Evdev_GetSlot(0)->rawAxes[0], 1000);  // the first read takes the current values
    console_.text.clear();
    d.absInfo[ABS_X].value = 20000;
    d.absInfo[ABS_Y].value = -7;
    // SYN_DROPPED makes the poll read every axis's current value back from the device.
    io_.Queue(0, {Ev(EV_SYN, SYN_DROPPED, 0)});
    Poll();
    EXPECT_EQ(Evdev_GetSlot(0)->rawAxes[0], 20000);
    EXPECT_EQ(Evdev_GetSlot(0)->rawAxes[1], -7);
    // The drop message has no newline before the reread message, so both are matched as one
    // string.
    EXPECT_TRUE(console_.Has("Event SYN_DROPPED detectedJoystick : Re-read Axis 0 (0) val= 20000\n"))
        << console_.text;
    EXPECT_TRUE(console_.Has("Joystick : Re-read Axis 1 (1) val= -7\n"));
}

TEST_F(EvdevTest, UnplugPostsLostAndReplugIsFoundByTheRotatingRetry) {
    AddX360(5);
    Gamepad_InitDevices();
    Poll();
    EXPECT_EQ(DrainPosted(), (std::vector<Posted>{{75, "gamepad discovered", 5}}));
    io_.Queue(5, {Ev(EV_KEY, BTN_SOUTH, 1)});
    Poll();
    ASSERT_EQ(Gamepad_Get(5)->buttons[0], 1.0f);

    // The device vanishes, and the next poll treats that as an unplug.
    io_.devices[5].exists = false;
    Poll();
    EXPECT_EQ(DrainPosted(), (std::vector<Posted>{{75, "gamepad lost", 5}}));
    EXPECT_TRUE(io_.open.empty());  // the file was closed
    EXPECT_LT(Evdev_GetSlot(5)->fd, 0);
    EXPECT_FALSE(Gamepad_Get(5)->connected);
    EXPECT_EQ(Gamepad_Get(5)->buttons[0], 0.0f);  // values cleared

    io_.devices[5].exists = true;
    int polls = 0;
    std::vector<Posted> seen;
    // The retry reopens a closed slot only when its counter comes round, which the next test pins
    // at 32 polls, plus one more poll to connect, hence the bound of 33.
    while (seen.empty() && polls < 100) {
        Poll();
        ++polls;
        seen = DrainPosted();
    }
    EXPECT_LE(polls, 33);
    EXPECT_EQ(seen, (std::vector<Posted>{{75, "gamepad discovered", 5}}));
}

TEST_F(EvdevTest, ClosedSlotIsRetriedWhenTheCounterComesRound) {
    // No devices exist at init, so slot 0 stays closed until the rotating retry reaches it.
    Gamepad_InitDevices();  // nothing to open
    AddPlain(0);
    for (int i = 1; i <= 32; ++i) {
        Poll();
        ASSERT_TRUE(DrainPosted().empty()) << "poll " << i;
    }
    EXPECT_GE(Evdev_GetSlot(0)->fd, 0);  // opened by poll 32, connected by the next
    Poll();
    EXPECT_EQ(DrainPosted(), (std::vector<Posted>{{75, "gamepad discovered", 0}}));
}

TEST_F(EvdevTest, RestartReopensWithoutLeakingAndShutdownKeepsTheFiles) {
    AddPlain(3);
    Gamepad_InitDevices();
    Poll();
    DrainPosted();
    // Shutdown drops the gamepads but leaves the device file open, as the open count shows.
    Gamepad_ShutdownAll();
    EXPECT_EQ(Gamepad_GetCount(), 0);
    EXPECT_EQ(io_.open.size(), 1u);
    Poll();  // no gamepads: nothing to feed, nothing breaks
    EXPECT_TRUE(DrainPosted().empty());

    // Init reuses the still-open file, so the open count stays 1 while all 32 gamepads return, and
    // the first poll rediscovers slot 3.
    Gamepad_InitDevices();
    EXPECT_EQ(Gamepad_GetCount(), 32);
    EXPECT_EQ(io_.open.size(), 1u);
    Poll();
    EXPECT_EQ(DrainPosted(), (std::vector<Posted>{{75, "gamepad discovered", 3}}));
}

TEST_F(EvdevTest, DeviceThatNeverRunsDryDoesNotHoldThePoll) {
    // An endless device always has another event to read. The poll must still return, and the
    // pressed button shows the events were applied.
    AddPlain(0).endless = true;
    Gamepad_InitDevices();
    Poll();
    EXPECT_EQ(Gamepad_Get(0)->buttons[0], 1.0f);
}

}  // namespace

}  // namespace platform_evdev_test
