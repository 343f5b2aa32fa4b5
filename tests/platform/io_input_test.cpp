#include "engine/platform/io_input.h"
#include "tests/engine_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace platform_io_input_test {

namespace {

class InputTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process-wide first latch copies the step state into the live
        // one; take it here so every test starts from the same footing.
        IO_BeginStep();
        IO_Latch();
    }
    // One game step's worth of input handling.
    void Step() {
        IO_BeginStep();
        IO_Latch();
    }
};

TEST(KeyTranslation, KeysymsGiveTheirVirtualKeys) {
    struct Case {
        unsigned long keysym;
        int character;
        int key;
    } cases[] = {
        {0x61, 'a', 65},     {0x41, 'A', 65},     {0x7A, 'z', 90},     {0x35, '5', 53},
        {0xFF0D, 13, 13},    {0xFF1B, 27, 27},    {0xFF08, 8, 8},      {0xFF09, 9, 9},
        {0x20, ' ', 32},     {0xFF51, 0, 37},     {0xFF52, 0, 38},     {0xFF53, 0, 39},
        {0xFF54, 0, 40},     {0xFFBE, 0, 112},    {0xFFC7, 0, 121},    {0xFFC8, 0, 128},
        {0xFFC9, 0, 129},    {0xFFB0, '0', 96},   {0xFFB9, '9', 105},  {0xFF9E, 0, 96},
        {0xFF9A, 0, 105},    {0xFFAA, '*', 106},  {0xFFAB, '+', 107},  {0xFFAD, '-', 109},
        {0xFFAE, '.', 110},  {0xFF9F, 0, 110},    {0xFFAF, '/', 111},  {0xFFE1, 0, 160},
        {0xFFE4, 0, 163},    {0xFFEA, 0, 165},    {0xFE03, 0, 165},    {0x3B, ';', 186},
        {0x2F, '/', 191},    {0x27, '\'', 192},   {0x5C, '\\', 220},   {0x60, '`', 223},
        {0xFF8D, 13, 13},  // keypad Enter goes by its character
        {0xFF7F, 0, 0},    // a key without text gives key 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IO_TranslateKeysym(c.keysym, c.character), c.key) << std::hex << c.keysym;
    }
    // A character of 128 or more is a negative code: no key at all.
    EXPECT_LT(IO_TranslateKeysym(0xE9, 0xE9), 0);
}

TEST_F(InputTest, PressShowsOnceThenHeldUntilRelease) {
    IO_KeyPressSym(0x61, 'a');
    IO_KeyPressSym(0x61, 'a');  // an auto-repeated press does not press again
    Step();
    EXPECT_TRUE(IO_KeyPressed(65));
    EXPECT_TRUE(IO_KeyHeld(65));
    EXPECT_EQ(IO_GetLastKey(), 65);
    EXPECT_EQ(IO_GetCurrentKey(), 65);
    Step();
    EXPECT_FALSE(IO_KeyPressed(65));
    EXPECT_TRUE(IO_KeyHeld(65));
    IO_KeyReleaseSym(0x61, 'a');
    Step();
    EXPECT_TRUE(IO_KeyReleased(65));
    EXPECT_FALSE(IO_KeyHeld(65));
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    Step();
    EXPECT_FALSE(IO_KeyReleased(65));
}

TEST_F(InputTest, TapBetweenStepsShowsOnlyAsRelease) {
    IO_KeyPress(32);
    IO_KeyRelease(32);
    Step();
    EXPECT_TRUE(IO_KeyReleased(32));
    EXPECT_FALSE(IO_KeyPressed(32));
    EXPECT_FALSE(IO_KeyHeld(32));
}

TEST_F(InputTest, ReleasingCurrentKeyFallsBackToStillHeldPrevious) {
    IO_KeyPress(37);
    IO_KeyPress(39);
    IO_KeyRelease(39);
    Step();
    EXPECT_EQ(IO_GetCurrentKey(), 37);
    IO_KeyRelease(37);
    Step();
    EXPECT_EQ(IO_GetCurrentKey(), 0);
}

TEST_F(InputTest, SidedModifiersMergeIntoGenericKeys) {
    IO_KeyPressSym(0xFFE1, 0);  // Shift_L
    Step();
    EXPECT_TRUE(IO_KeyHeld(160));
    EXPECT_TRUE(IO_KeyHeld(16));
    EXPECT_TRUE(Keyboard_CheckPressed(16));
    Step();
    EXPECT_FALSE(Keyboard_CheckPressed(16));
    EXPECT_TRUE(Keyboard_Check(16));
    IO_KeyPressSym(0xFFE4, 0);  // Control_R
    IO_KeyReleaseSym(0xFFE1, 0);
    Step();
    EXPECT_TRUE(IO_KeyHeld(17));
    EXPECT_FALSE(IO_KeyHeld(16));
    EXPECT_TRUE(IO_KeyReleased(16));
}

TEST_F(InputTest, KeyMapRedirectsKeys) {
    IO_SetKeyMap(65, 66);
    IO_KeyPressSym(0x61, 'a');
    Step();
    EXPECT_TRUE(Keyboard_Check(66));
    EXPECT_FALSE(Keyboard_Check(65));
    EXPECT_EQ(IO_GetLastKey(), 66);
    EXPECT_EQ(IO_KeyMap(300), 300);
    IO_SetKeyMap(70, 999);  // a mapping out of range is no key
    IO_KeyPress(70);
    Step();
    EXPECT_FALSE(Keyboard_Check(70));
}

TEST_F(InputTest, AnyKeyAndNoKeyChecks) {
    EXPECT_TRUE(Keyboard_Check(0));
    EXPECT_FALSE(Keyboard_Check(1));
    IO_KeyPress(200);
    Step();
    EXPECT_FALSE(Keyboard_Check(0));
    EXPECT_TRUE(Keyboard_Check(1));
    EXPECT_TRUE(Keyboard_CheckPressed(1));
    EXPECT_FALSE(Keyboard_CheckReleased(1));
    for (int bad : {-1, 256, 1000}) {
        EXPECT_FALSE(Keyboard_Check(bad));
        EXPECT_FALSE(IO_KeyHeld(bad));
    }
}

TEST_F(InputTest, TypedTextBackspaceAndOverflow) {
    IO_CharTyped(8);  // backspace on empty text changes nothing
    for (char c : std::string("hi!")) IO_CharTyped(c);
    IO_CharTyped(8);
    IO_CharTyped(0);   // no text: nothing appended, last character kept
    IO_CharTyped(13);  // control characters are not text
    Step();
    EXPECT_STREQ(IO_GetKeyboardString(), "hi");
    EXPECT_EQ(IO_GetLastChar(), 13);

    for (int i = 0; i < 1100; ++i) IO_CharTyped('a' + i % 26);
    Step();
    std::string text = IO_GetKeyboardString();
    EXPECT_LT(text.size(), 1024u);
    EXPECT_FALSE(text.empty());
    // The restart keeps the newest characters: the text ends with the last one typed.
    EXPECT_EQ(text.back(), static_cast<char>('a' + 1099 % 26));
}

TEST_F(InputTest, KeyboardStringRoundTripsUtf8AndCapsLength) {
    IO_SetKeyboardString("h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_STREQ(IO_GetKeyboardString(), "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80");
    Step();  // the live copy took the text too
    EXPECT_STREQ(IO_GetKeyboardString(), "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80");

    std::string longText(2000, 'x');
    IO_SetKeyboardString(longText.c_str());
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'x'));
    IO_CharTyped('y');  // appending to a full text restarts it instead of overflowing
    Step();
    EXPECT_STREQ(IO_GetKeyboardString(), "xy");
}

TEST_F(InputTest, MouseButtonsWheelAndPointer) {
    IO_SetPointer(12, 34);
    IO_MouseDown(2);
    IO_MouseDown(4);
    Step();
    EXPECT_TRUE(IO_MouseButtonPressed(2, 0));
    EXPECT_TRUE(IO_MouseButtonDown(2, 0));
    EXPECT_EQ(IO_GetMouseButton(), 2);
    EXPECT_EQ(IO_GetLastMouseButton(), 2);
    EXPECT_TRUE(IO_WheelUp(0));
    EXPECT_FALSE(IO_WheelDown(0));
    EXPECT_EQ(IO_StepState().mouseX, 12);
    EXPECT_EQ(IO_StepState().deviceY[0], 34);
    Step();
    EXPECT_FALSE(IO_MouseButtonPressed(2, 0));
    EXPECT_FALSE(IO_WheelUp(0));
    EXPECT_TRUE(IO_MouseButtonDown(2, 0));
    IO_MouseUp(2);
    Step();
    EXPECT_TRUE(IO_MouseButtonReleased(2, 0));
    EXPECT_EQ(IO_GetMouseButton(), 0);
    EXPECT_EQ(IO_GetLastMouseButton(), 2);
    for (auto [button, device] : {std::pair{0, 0}, {4, 0}, {1, 10}, {1, -1}}) {
        EXPECT_FALSE(IO_MouseButtonDown(button, device));
        EXPECT_FALSE(IO_MouseButtonReleased(button, device));
    }
    EXPECT_FALSE(IO_WheelUp(10));
}

TEST_F(InputTest, ClearForgetsPressesButKeepsMapAndPointer) {
    IO_SetKeyMap(10, 11);
    IO_SetPointer(5, 6);
    IO_KeyPress(50);
    IO_MouseDown(1);
    IO_CharTyped('q');
    Step();
    IO_KeyPress(51);
    IO_Clear();
    Step();
    EXPECT_FALSE(Keyboard_Check(1));
    EXPECT_FALSE(IO_MouseButtonDown(1, 0));
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(IO_GetLastKey(), 0);
    EXPECT_EQ(IO_KeyMap(10), 11);
    EXPECT_EQ(IO_StepState().mouseX, 5);
}

TEST_F(InputTest, ClearOneKeyAndOneOrAllButtons) {
    IO_KeyPress(65);
    IO_KeyPress(66);
    IO_MouseDown(1);
    IO_MouseDown(3);
    Step();
    IO_ClearKey(65);
    IO_ClearMouseButton(1);
    EXPECT_FALSE(IO_KeyHeld(65));
    EXPECT_TRUE(IO_KeyHeld(66));
    EXPECT_FALSE(IO_MouseButtonDown(1, 0));
    EXPECT_TRUE(IO_MouseButtonDown(3, 0));
    Step();  // the live copy was cleared too
    EXPECT_FALSE(IO_KeyHeld(65));
    EXPECT_FALSE(IO_MouseButtonDown(1, 0));
    IO_ClearMouseButton(-1);
    EXPECT_FALSE(IO_MouseButtonDown(3, 0));
}

TEST_F(InputTest, VariableSettersWriteTheRightCopies) {
    IO_SetLastKey(77);
    IO_SetCurrentKey(300);  // out of range: ignored
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    IO_SetCurrentKey(40);
    EXPECT_EQ(IO_GetCurrentKey(), 40);
    IO_SetMouseButton(3);
    EXPECT_EQ(IO_GetMouseButton(), 3);
    IO_SetLastChar('z');
    Step();  // the latch takes the live copy: last key and char stay, current key does not
    EXPECT_EQ(IO_GetLastKey(), 77);
    EXPECT_EQ(IO_GetLastChar(), 'z');
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    EXPECT_EQ(IO_GetMouseButton(), 0);
}

}  // namespace

}  // namespace platform_io_input_test
