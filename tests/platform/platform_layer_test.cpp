/*
 * Tests the platform layer by swapping its seams (the OS-version command, the pipe opener, the
 * machine-id paths and exec) through Platform_Seams and Platform_SetSeams, then checking what the
 * Platform_ entry points and the push, Win8 and UWP builtins return or print. PlatformLayerTest
 * resets the seams before and after each test, and points MainConsole and DebugConsole at
 * capturing consoles so printed text can be compared exactly. TempDir and ScopedEnv give a scratch
 * folder and environment variables that are restored when they go out of scope. CallBuiltin runs a
 * registered builtin by name, the way script code would.
 */
#include "engine/platform/os_platform.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "engine/foundation/memory_manager.h"
#include "engine/platform/platform_builtins.h"
#include "engine/script/builtin_registry.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/hang_guard.h"

namespace platform_platform_layer_test {

namespace {

using test_support::CaptureConsole;

// Finds the builtin by name, fetches its function pointer and calls it with null self and other
// instances and argc zeroed arguments. If the name is missing, the expectation reports it and,
// when no function comes back, the sentinel result is returned unchanged.
ScriptValue CallBuiltin(const char* name, int argc = 0) {
    int32_t id = -1;
    EXPECT_TRUE(Function_Find(name, &id)) << name;
    BuiltinEntry* entry = nullptr;
    BuiltinFunction fn = nullptr;
    int32_t count = 0;
    Function_GetEntry(id, &entry, &fn, &count);
    // Sentinel value, so a builtin that never writes its result shows up as -12345 rather than as
    // a plausible 0.
    ScriptValue result = ScriptValue::Real(-12345);
    // Eight slots, so argc must not exceed 8; the largest count used here is 8, for
    // win8_secondarytile_pin.
    ScriptValue args[8] = {};
    if (fn) fn(result, nullptr, nullptr, argc, args);
    return result;
}

// A temporary folder removed after the test.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the XXXXXX in place, so the pattern must be a writable array; on
        // failure path_ stays empty.
        char pattern[] = "/tmp/osq_layer_XXXXXX";
        if (mkdtemp(pattern) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::string cmd = "rm -rf '" + path_ + "'";
        // The empty check keeps a failed mkdtemp from running rm on a bare quoted path.
        if (!path_.empty()) (void)std::system(cmd.c_str());
    }
    std::string File(const char* name) const { return path_ + "/" + name; }
    void Write(const char* name, const std::string& bytes) const {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before any later read.
        std::ofstream(File(name), std::ios::binary) << bytes;
    }

private:
    std::string path_;
};

class PlatformLayerTest : public EngineTest {
protected:
    // Seams are reset first so overrides from an earlier test cannot leak in; the real consoles
    // are saved before being replaced.
    void SetUp() override {
        EngineTest::SetUp();
        Platform_ResetSeams();
        savedMain_ = MainConsole;
        savedDebug_ = DebugConsole;
        MainConsole = &main_;
        DebugConsole = &debug_;
    }
    // Undoes SetUp in reverse order, so the consoles are real again before the engine fixture
    // tears down.
    void TearDown() override {
        MainConsole = savedMain_;
        DebugConsole = savedDebug_;
        Platform_ResetSeams();
        EngineTest::TearDown();
    }

    CaptureConsole main_, debug_;
    tagIConsole* savedMain_ = nullptr;
    tagIConsole* savedDebug_ = nullptr;
};

// Each command stands in for the OS-version query; the number comes from the last line.
// 'Release:\t11.7' after another line gives 11.7, while non-numeric text, no output or a missing
// command all give 0.
TEST_F(PlatformLayerTest, OsVersionReadsTheLastLineOfTheCommand) {
    struct Case {
        const char* command;
        double expected;
    } cases[] = {
        {"printf 'Release:\\t22.04\\n'", 22.04},
        {"printf 'Release:\\t12\\n'", 12},
        {"printf 'No LSB modules are available.\\nRelease:\\t11.7\\n'", 11.7},
        {"printf 'Release:\\trolling\\n'", 0},
        {"true", 0},
        {"exec 2>/dev/null; no-such-command-osq -r", 0},
    };
    for (const Case& c : cases) {
        {
            PlatformSeams seams = Platform_Seams();
            seams.osVersionCommand = c.command;
            Platform_SetSeams(seams);
        }
        EXPECT_DOUBLE_EQ(Platform_GetOSVersion(), c.expected) << c.command;
    }
    {
        PlatformSeams seams = Platform_Seams();
        // A pipe that cannot be opened gives -1, which keeps a failed launch apart from output
        // that does not parse (0).
        seams.openPipe = [](const char*, const char*) -> FILE* { return nullptr; };
        Platform_SetSeams(seams);
    }
    EXPECT_EQ(Platform_GetOSVersion(), -1.0);
}

// Remembers a variable's value at construction and puts it back, or unsets it if it was unset, at
// destruction. name_ is not copied, so the name must outlive the object; string literals are used
// here.
class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) saved_ = v;
    }
    ~ScopedEnv() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    void Set(const char* value) {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST_F(PlatformLayerTest, LanguageTakesTwoLettersAndLeavesTheProcessLocaleAlone) {
    ScopedEnv all("LC_ALL"), lang("LANG");
    ScopedEnv categories[] = {ScopedEnv("LC_CTYPE"), ScopedEnv("LC_NUMERIC"), ScopedEnv("LC_TIME"),
                              ScopedEnv("LC_COLLATE"), ScopedEnv("LC_MONETARY"), ScopedEnv("LC_MESSAGES")};
    // Clears every category variable so that only LC_ALL and LANG can affect the answer.
    for (ScopedEnv& c : categories) c.Set(nullptr);
    all.Set(nullptr);
    // Snapshot of the process locale, compared at the end to show Platform_GetLanguage does not
    // change it.
    std::string before = setlocale(LC_ALL, nullptr);

    // The answer is the first two characters of the chosen locale's name: "C.UTF-8" gives "C.",
    // unset or "POSIX" give "C", and LC_ALL wins over LANG.
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* expected;
    } cases[] = {
        {nullptr, "C", "C"},
        {nullptr, nullptr, "C"},
        {nullptr, "POSIX", "C"},
        {nullptr, "C.UTF-8", "C."},
        {"C", "xx_YY.UTF-8", "C"},
    };
    for (const Case& c : cases) {
        all.Set(c.lcAll);
        lang.Set(c.lang);
        EXPECT_STREQ(Platform_GetLanguage(), c.expected) << (c.lang ? c.lang : "(unset)");
    }
    // A locale the system does not have keeps the previous text.
    all.Set(nullptr);
    lang.Set("C");
    // Primes the stored text with "C" before asking for a locale that does not exist.
    Platform_GetLanguage();
    lang.Set("xx_YY.UTF-8");
    EXPECT_STREQ(Platform_GetLanguage(), "C");

    // de_DE.UTF-8 is checked only on systems that have it installed, where the answer is "de".
    locale_t de = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    if (de != static_cast<locale_t>(0)) {
        freelocale(de);
        lang.Set("de_DE.UTF-8");
        EXPECT_STREQ(Platform_GetLanguage(), "de");
    }
    EXPECT_EQ(before, setlocale(LC_ALL, nullptr));
    char number[16];
    // A decimal point still printed as '.' shows the numeric locale was left alone.
    std::snprintf(number, sizeof number, "%.1f", 1.5);
    EXPECT_STREQ(number, "1.5");
}

// The first path that opens is returned byte for byte, newline included. An empty file still
// counts as opened and gives "", a longer file is cut to 256 bytes, and no readable path gives
// "NOT YET SUPPORTED". The caller frees the result with MM_FREE.
TEST_F(PlatformLayerTest, MachineIdIsTheFileUnchangedFromTheFirstFileThatOpens) {
    TempDir dir;
    dir.Write("etc-id", "aaaa1111\n");
    dir.Write("dbus-id", "bbbb2222\n");
    dir.Write("long-id", std::string(300, 'z'));
    dir.Write("empty-id", "");
    std::string etc = dir.File("etc-id"), dbus = dir.File("dbus-id"), longId = dir.File("long-id"),
                empty = dir.File("empty-id"), none = dir.File("none");
    struct Case {
        std::string first, second, expected;
    } cases[] = {
        {etc, dbus, "aaaa1111\n"},
        {none, dbus, "bbbb2222\n"},
        {none, none, "NOT YET SUPPORTED"},
        {longId, none, std::string(256, 'z')},
        {empty, dbus, ""},
    };
    for (const Case& c : cases) {
        {
            PlatformSeams seams = Platform_Seams();
            // The seams keep raw pointers into cases, which lives until the end of the test.
            seams.machineIdPaths[0] = c.first.c_str();
            seams.machineIdPaths[1] = c.second.c_str();
            Platform_SetSeams(seams);
        }
        char* id = nullptr;
        Platform_GetMachineId(&id);
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(std::string(id), c.expected) << c.first;
        MM_FREE(id);
    }
}

// Global because RecordExec is a plain function pointer and cannot capture a path.
std::string g_ExecRecordPath;

// Stands in for exec in the forked child: records what it was given, then
// fails like a missing program would.
int RecordExec(const char* file, char* const argv[]) {
    // Writing to a .part file and renaming it means the polling reader sees either nothing or the
    // whole record. Returning -1 makes the child behave like a failed exec.
    std::string tmp = g_ExecRecordPath + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f != nullptr) {
        std::fprintf(f, "%s", file);
        for (int i = 0; argv[i] != nullptr; ++i) std::fprintf(f, "|%s", argv[i]);
        std::fclose(f);
        std::rename(tmp.c_str(), g_ExecRecordPath.c_str());
    }
    return -1;
}

TEST_F(PlatformLayerTest, OpenUrlHandsTheUrlToXdgOpenInAnotherProcess) {
    TempDir dir;
    g_ExecRecordPath = dir.File("exec");
    {
        PlatformSeams seams = Platform_Seams();
        seams.exec = RecordExec;
        Platform_SetSeams(seams);
    }
    pid_t self = getpid();
    // Platform_OpenURL forks, and the child calls the exec seam.
    EXPECT_EQ(Platform_OpenURL("https://example.org/a b"), 0);
    // An unchanged pid shows this line runs in the parent, not in the child after its exec failed.
    EXPECT_EQ(getpid(), self);
    // The process it started is already reaped: no finished child is left
    // behind (0 would only mean that some other child is still running).
    int status = 0;
    EXPECT_LE(waitpid(-1, &status, WNOHANG), 0);
    // The other process writes what it was given: waited for.
    std::string recorded;
    // Polls every 10 ms until the child's record appears.
    test_support::WaitUntil(
        [&] {
            std::ifstream in(g_ExecRecordPath);
            std::stringstream ss;
            ss << in.rdbuf();
            recorded = ss.str();
            return !recorded.empty();
        },
        std::chrono::milliseconds(10));
    // The file, then each argv entry, separated by '|'. argv[0] and argv[1] are both the URL,
    // which arrives as one argument with its space intact.
    EXPECT_EQ(recorded, "/usr/bin/xdg-open|https://example.org/a b|https://example.org/a b");
}

TEST_F(PlatformLayerTest, ServiceEntryPointsAnswerFixedValues) {
    EXPECT_EQ(Platform_PostHighScore(1, "board", 10), 0);
    EXPECT_EQ(Platform_PostAchievement(2, "ach_one", 50.0f), 0);
    // Only the two post calls print; the other calls write nothing to the main console.
    EXPECT_EQ(main_.text, "Post High Score board\nPost Achievement ach_one\n");
    EXPECT_STREQ(Platform_GetPlayerName(), "player");
    EXPECT_STREQ(Platform_GetRegion(), "us");
    EXPECT_EQ(Platform_GetOrientation(), 0);
    EXPECT_EQ(Platform_GetOSType(), 6);
    EXPECT_EQ(Platform_GetDeviceType(), -1);
    EXPECT_EQ(Platform_OFIsOnline(), 0);
    // An empty string on the heap, so it is freed with MM_FREE.
    char* challenge = Platform_OFAcceptChallenge();
    ASSERT_NE(challenge, nullptr);
    EXPECT_STREQ(challenge, "");
    MM_FREE(challenge);
    EXPECT_EQ(Platform_GetOpenFileName("", "", "", ""), nullptr);
    EXPECT_EQ(Platform_GetSaveFileName("", "", "", ""), nullptr);
    EXPECT_EQ(Platform_AdsEnable(0, 0, 0), 0);
    EXPECT_EQ(Platform_AdsDisplayWidth(0), 0);
}

TEST_F(PlatformLayerTest, PushBuiltinsAnswerFixedValuesAndLogEveryCall) {
    // Empties the registry, so the lookups below can only find what InitPushFunctions registers.
    Function_FreeAll();
    InitPushFunctions();
    // One line is logged at registration, without a trailing newline.
    EXPECT_EQ(debug_.text, "InitPushFunctions...");
    struct Case {
        const char* name;
        int32_t argc;
        double result;
    } cases[] = {
        {"push_local_notification", 4, 0},
        {"push_get_first_local_notification", 1, -1},
        {"push_get_next_local_notification", 1, -1},
        {"push_cancel_local_notification", 1, -1},
        {"push_get_application_badge_number", 0, -1},
        {"push_set_application_badge_number", 1, -1},
    };
    for (const Case& c : cases) {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(c.name, &id)) << c.name;
        EXPECT_EQ(Function_GetArgCount(id), c.argc) << c.name;
        ScriptValue r = CallBuiltin(c.name, c.argc);
        ASSERT_TRUE(r.is(ValueKind::Real)) << c.name;
        EXPECT_EQ(r.real, c.result) << c.name;
    }
    const std::string message = "Push notification functionality not supported on this platform\n";
    // After six calls the message appears once, so only push_local_notification prints it, once
    // per call, as the next call shows.
    EXPECT_EQ(main_.text, message);
    CallBuiltin("push_local_notification", 4);
    EXPECT_EQ(main_.text, message + message);
}

TEST_F(PlatformLayerTest, Win8AndUwpBuiltinsReportThatTheyAreNotSupported) {
    Function_FreeAll();
    InitWin8Functions();
    struct Case {
        const char* name;
        int32_t argc;
        const char* message;
    } cases[] = {
        {"win8_livetile_tile_notification", 4, "Windows8 functionality not supported\n"},
        {"win8_share_text", 3, "Windows8 functionality not supported\n"},
        {"win8_appbar_add_element", 6, "Windows8 functionality not supported\n"},
        {"win8_secondarytile_pin", 8, "Windows8 functionality not supported\n"},
        {"win8_livetile_notification_end", 0, "Windows8 functionality not supported\n"},
        {"uwp_livetile_tile_clear", 0, "Windows UWP functionality not supported\n"},
        {"uwp_appbar_add_element", 7, "Windows UWP functionality not supported\n"},
        {"uwp_secondarytile_pin", 8, "Windows UWP functionality not supported\n"},
        {"uwp_livetile_notification_template_add", 1, "Windows UWP functionality not supported\n"},
        {"uwp_device_touchscreen_available", 0, "Windows UWP functionality not supported\n"},
    };
    for (const Case& c : cases) {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(c.name, &id)) << c.name;
        EXPECT_EQ(Function_GetArgCount(id), c.argc) << c.name;
        // Cleared per case, so each message is checked against its own call.
        main_.text.clear();
        ScriptValue r = CallBuiltin(c.name, c.argc);
        ASSERT_TRUE(r.is(ValueKind::Real)) << c.name;
        EXPECT_EQ(r.real, 0.0) << c.name;
        EXPECT_EQ(main_.text, c.message) << c.name;
    }
    // The uwp family has no tile notification builtin.
    int32_t id = -1;
    // The UWP family registers no tile notification builtin, unlike Win8.
    EXPECT_FALSE(Function_Find("uwp_livetile_tile_notification", &id));
}

}  // namespace

}  // namespace platform_platform_layer_test
