/*
 * Checks command-line building and parsing, and the relaunch hand-over. CommandLine_Build joins
 * the arguments after the program name, quoting any that contain whitespace, appends "-game
 * game.unx" and returns an MM-allocated string. CommandLine_Parse splits text into the tokens read
 * back through CommandLine_Parameter and sets process-wide startup globals, so tests put back what
 * they change. Relaunch goes through g_GameHandOver: Runner_SetNextGame stores the names and
 * Runner_PrepareRelaunch turns them into a command line and a restart request.
 */
#include "engine/runner/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/audio/audio_off.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/net/network_debug.h"
#include "engine/platform/os_platform.h"
#include "engine/runner/process_entry.h"
#include "engine/runner/runner_flags.h"
#include "tests/engine_fixture.h"

namespace runner_command_line_test {

namespace {

// Copies the token list left by the most recent parse.
std::vector<std::string> Parameters() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < CommandLine_ParameterCount(); ++i) out.push_back(CommandLine_Parameter(i));
    return out;
}

// argv[0] is the program name and is not joined; args is taken by value so data() gives the
// writable char pointers argv needs.
std::string Built(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>("runner")};
    for (std::string& a : args) argv.push_back(a.data());
    char* text = CommandLine_Build(static_cast<int>(argv.size()), argv.data());
    std::string s = text;
    MM_FREE(text);
    return s;
}

// Shows a null pointer as "<null>" so it cannot be mistaken for an empty string.
std::string Text(const char* text) { return text ? text : "<null>"; }

TEST(CommandLineBuildTest, ArgumentsAreJoinedAndTheDefaultGameAppended) {
    EXPECT_EQ(Built({}), "-game game.unx");
    EXPECT_EQ(Built({"a b", "c"}), "\"a b\" c -game game.unx");
    // A tab counts as whitespace, so that argument is quoted; an empty argument adds nothing but
    // its separator, hence the leading space.
    EXPECT_EQ(Built({"tab\there", "-noaudio"}), "\"tab\there\" -noaudio -game game.unx");
    EXPECT_EQ(Built({""}), " -game game.unx");
}

// Each argument takes 100 characters with its separator, so 100 of them overflow kCommandLineSize;
// arguments that would not fit are dropped whole and a warning is printed.
TEST(CommandLineBuildTest, OverlongArgumentsAreLeftOutWhole) {
    std::vector<std::string> args;
    for (int i = 0; i < 100; ++i) args.push_back(std::string(99, char('a' + i % 26)));
    testing::internal::CaptureStdout();
    std::string line = Built(args);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_LT(line.size(), size_t(kCommandLineSize));
    EXPECT_EQ(line.substr(line.size() - 14), "-game game.unx");
    EXPECT_EQ((line.size() - 14) % 100, 0u) << "only whole arguments";
    EXPECT_NE(log.find("WARNING: "), std::string::npos);
}

TEST(CommandLineParseTest, TokensFollowTheQuoteAndByteRules) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    // Quotes join text without being kept, whitespace including CR and LF separates tokens, bytes
    // of 128 or more end a token outside quotes, an empty token is dropped and an unclosed quote
    // runs to the end.
    const std::vector<Case> cases = {
        {"ab\"c d\"e", {"abc de"}},
        {"  one\ttwo\r\nthree  ", {"one", "two", "three"}},
        {"caf\xC3\xA9 x", {"caf", "x"}},             // bytes of 128 or more end a token
        {"\"caf\xC3\xA9 x\"", {"caf\xC3\xA9 x"}},     // but not inside quotes
        {"\"\" x", {"x"}},                            // an empty token is not listed
        {"\"open quote to the end", {"open quote to the end"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        CommandLine_Parse(c.text);
        EXPECT_EQ(Parameters(), c.tokens) << c.text;
    }
}

// A 10000-character token is cut to kCommandLineTokenSize - 1 characters, and the following token
// is still read.
TEST(CommandLineParseTest, LongTokensAndLongListsStayInBounds) {
    std::string huge(10000, 'z');
    CommandLine_Parse((huge + " next").c_str());
    ASSERT_EQ(CommandLine_ParameterCount(), 2);
    EXPECT_EQ(std::string(CommandLine_Parameter(0)), std::string(kCommandLineTokenSize - 1, 'z'));
    EXPECT_EQ(std::string(CommandLine_Parameter(1)), "next");

    std::string many;
    for (int i = 0; i < 150; ++i) many += "t" + std::to_string(i) + " ";
    many += "-noaudio";
    // With 151 tokens only kCommandLineMaxParameters (100) are kept, indexes outside 0..99 return
    // null, and the final -noaudio still takes effect.
    CommandLine_Parse(many.c_str());
    EXPECT_EQ(CommandLine_ParameterCount(), kCommandLineMaxParameters);
    EXPECT_EQ(std::string(CommandLine_Parameter(99)), "t99");
    EXPECT_EQ(CommandLine_Parameter(100), nullptr);
    EXPECT_EQ(CommandLine_Parameter(-1), nullptr);
    EXPECT_TRUE(Audio_Off) << "options past the list's end still apply";
}

// -playback after -record leaves Playback mode with its file, and -profiledump takes two values, a
// file and a count.
TEST(CommandLineParseTest, OptionsAndTheirValues) {
    CommandLine_Parse("-game first.unx -noaudio -networkdebug -record in.rec -playback out.rec -profiledump f 5 "
                      "-sleepmargin 12 -game game.unx -oldexec -ext -inawindow -audiodebug -exit");
    EXPECT_EQ(Text(g_StartupPaths.gameFile), "game.unx") << "the last -game wins";
    EXPECT_TRUE(Audio_Off);
    EXPECT_TRUE(Network_Debug);
    EXPECT_EQ(g_StartupOptions.inputMode, InputFileMode::Playback);
    EXPECT_EQ(Text(g_StartupPaths.inputFile), "out.rec");
    EXPECT_EQ(Text(g_StartupPaths.profileDumpFile), "f");
    EXPECT_EQ(g_StartupOptions.profileDumpCount, 5);
    EXPECT_EQ(g_RunnerFlags.sleepMargin, 12);
    EXPECT_FALSE(g_StartupOptions.codeExecution);
    EXPECT_TRUE(g_StartupOptions.extensionCallsOff);
    EXPECT_TRUE(g_StartupOptions.inAWindow);
    EXPECT_EQ(g_StartupOptions.overlayFlags, 0x10u);
    EXPECT_EQ(Text(g_StartupPaths.exitGame), "") << "a missing value is the empty text";
    const std::vector<std::string> expected = {"-game", "first.unx", "-noaudio", "-networkdebug", "-record", "in.rec",
                                               "-playback", "out.rec", "-profiledump", "f", "5", "-sleepmargin", "12",
                                               "-game", "game.unx", "-oldexec", "-ext", "-inawindow", "-audiodebug",
                                               "-exit"};
    EXPECT_EQ(Parameters(), expected);

    // The next parse resets what a pass must not inherit.
    CommandLine_Parse("-game game.unx");
    EXPECT_FALSE(Audio_Off);
    EXPECT_TRUE(g_StartupOptions.codeExecution);
    EXPECT_FALSE(g_StartupOptions.extensionCallsOff);
    EXPECT_FALSE(g_StartupOptions.inAWindow);
    EXPECT_EQ(g_StartupOptions.inputMode, InputFileMode::None);
    EXPECT_EQ(g_StartupOptions.overlayFlags, 0u);
    // The test clears exitGame, which the parse allocated, and Network_Debug itself so later tests
    // start without them.
    MM_FREE(g_StartupPaths.exitGame);
    g_StartupPaths.exitGame = nullptr;
    Network_Debug = false;
}

// -debug is honoured only before -game; a null text parses as empty and clears debugMode again.
TEST(CommandLineParseTest, DebugCountsOnlyBeforeTheGameIsNamed) {
    CommandLine_Parse("-game x.unx -debug");
    EXPECT_FALSE(g_StartupOptions.debugMode);
    EXPECT_EQ(g_StartupOptions.overlayFlags, 0u);
    CommandLine_Parse("-debug -game x.unx");
    EXPECT_TRUE(g_StartupOptions.debugMode);
    EXPECT_EQ(g_StartupOptions.overlayFlags, 2u);
    CommandLine_Parse(nullptr);
    EXPECT_FALSE(g_StartupOptions.debugMode);
}

TEST(CommandLineParseTest, GameAddressesGiveTheLaunchArguments) {
    struct Case {
        const char* text;
        const char* arguments;
    };
    // After the scheme the text loses any leading "//" and one trailing slash, so "a/b//" gives
    // "a/b/".
    const Case cases[] = {
        {"durevevu://level/", "level"},
        {"durevevu:level", "level"},
        {"durevevu://a/b//", "a/b/"},
        {"durevevu:", ""},
    };
    for (const Case& c : cases) {
        CommandLine_Parse(c.text);
        EXPECT_EQ(Text(g_StartupPaths.launchArguments), c.arguments) << c.text;
    }
}

// Output goes to stdout once -debugoutput is given; stdout is flushed before capture ends, and the
// console is switched off afterwards.
TEST(CommandLineParseTest, DebugOutputSwitchesTheDebugConsoleOn) {
    CommandLine_Parse("-debugoutput log.txt");
    testing::internal::CaptureStdout();
    DebugConsole->Output("visible\n");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "visible\n");
    EXPECT_EQ(Text(g_StartupPaths.debugOutputFile), "log.txt");
    Console_SetDebugOutput(false);
}

// Saves g_GameHandOver and the restart flag before each test and restores them after, freeing the
// command line Runner_PrepareRelaunch built.
class RelaunchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = g_GameHandOver;
        g_GameHandOver = {};
        g_RunnerFlags.restartRequested = 0;
    }
    void TearDown() override {
        MM_FREE(g_GameHandOver.commandLine);
        g_GameHandOver = saved_;
        g_RunnerFlags.restartRequested = 0;
        EngineTest::TearDown();
    }
    GameHandOver saved_{};
};

TEST_F(RelaunchTest, NothingPendingChangesNothing) {
    Runner_PrepareRelaunch();
    EXPECT_EQ(g_GameHandOver.commandLine, nullptr);
    EXPECT_FALSE(g_RunnerFlags.restartRequested);
    EXPECT_FALSE(g_GameHandOver.launchedByGame);
}

TEST_F(RelaunchTest, NextGameBuildsTheCommandLine) {
    struct Case {
        const char* next;
        const char* returnGame;
        std::string line;
        std::string printed;
    };
    // The line is printed only when a return game is set; after each relaunch both stored names
    // are cleared.
    const Case cases[] = {
        {"other.unx", nullptr, "-game \"other.unx\"", ""},
        {"b.unx", "a.unx", "-game \"b.unx\" -exit \"a.unx\"", "-game \"b.unx\" -exit \"a.unx\"\n"},
    };
    for (const Case& c : cases) {
        Runner_SetNextGame(c.next, c.returnGame);
        testing::internal::CaptureStdout();
        Runner_PrepareRelaunch();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(Text(g_GameHandOver.commandLine), c.line);
        EXPECT_TRUE(g_RunnerFlags.restartRequested);
        EXPECT_TRUE(g_GameHandOver.launchedByGame);
        EXPECT_EQ(g_GameHandOver.nextGame, nullptr);
        EXPECT_EQ(g_GameHandOver.returnGame, nullptr);
    }
    // A long name is not cut short.
    std::string name(5000, 'n');
    Runner_SetNextGame(name.c_str(), nullptr);
    Runner_PrepareRelaunch();
    EXPECT_EQ(Text(g_GameHandOver.commandLine), "-game \"" + name + "\"");
}

// Moving to "/" first makes the change visible; the result must be the executable's path up to its
// last slash, and the saved directory is restored at the end.
TEST(ProcessEntryTest, WorkingDirectoryBecomesTheExecutablesFolder) {
    char saved[PATH_MAX];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    testing::internal::CaptureStdout();
    bool changed = Runner_EnterExeDirectory();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(changed);
    std::string exe = Platform_GetExeName();
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), exe.substr(0, exe.rfind('/')));
    ASSERT_EQ(chdir(saved), 0);
}

}  // namespace

}  // namespace runner_command_line_test
