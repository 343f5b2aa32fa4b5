/*
 * Checks the console objects and the message fallback by capturing standard output. The main
 * console prints formatted text exactly as given and returns the character count. The debug
 * console prints only while a global switch is on. ShowMessage writes a prefixed line to the
 * console until a dialog callback is installed, which then receives the text instead.
 */
#include "engine/foundation/console.h"

#include <gtest/gtest.h>

#include "tests/captured_stdout.h"

#include <string>

#include "engine/foundation/show_message.h"

namespace foundation_console_test {

namespace {

using test_support::CapturedStdout;

TEST(ConsoleTest, MainConsoleWritesTheTextAsItStands) {
    int written = 0;
    testing::internal::CaptureStdout();
    written = MainConsole->Output("%s=%d", "value", 42);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "value=42") << "no newline is added";
    // "value=42" is eight characters, and Output returns that count.
    EXPECT_EQ(written, 8);
    EXPECT_TRUE(MainConsole->Initialise());
}

TEST(ConsoleTest, DebugConsoleWritesOnlyWhenSwitchedOn) {
    EXPECT_EQ(CapturedStdout([] { DebugConsole->Output("step %d\n", 1); }), "");
    Console_SetDebugOutput(true);
    EXPECT_EQ(CapturedStdout([] { DebugConsole->Output("step %d\n", 2); }), "step 2\n");
    EXPECT_EQ(CapturedStdout([] { DebugConsole->Output("step %d\n", 2); }), CapturedStdout([] { MainConsole->Output("step %d\n", 2); }));
    Console_SetDebugOutput(false);
    EXPECT_EQ(CapturedStdout([] { DebugConsole->Output("step %d\n", 3); }), "");
}

TEST(ConsoleTest, ShowMessageFallsBackToTheConsole) {
    EXPECT_EQ(CapturedStdout([] { ShowMessage("hello"); }), "ShowMessage: hello\n");
    EXPECT_EQ(CapturedStdout([] { StringToFont(); }), "ShowMessage: StringToFont() not implemented yet\n");

    static std::string shown;
    ShowMessage_SetDialog([](const char* text) {
        shown = text;
        return true;
    });
    // While a callback that returns true is installed, nothing reaches standard output and the
    // callback alone receives the text.
    EXPECT_EQ(CapturedStdout([] { ShowMessage("in a box"); }), "");
    EXPECT_EQ(shown, "in a box");
    ShowMessage_SetDialog(nullptr);
}

}  // namespace

}  // namespace foundation_console_test
