// The platform-service builtins as this platform answers them, url_open
// with the desktop's opener replaced, and the per-step service tick: the
// one-step pause event and the achievement queue before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/window.h"
#include "engine/runner/launch_builtins.h"
#include "engine/services/os_builtins.h"
#include "engine/script/builtin_registry.h"
#include "tests/builtin_by_name.h"
#include "tests/services/services_fixture.h"

namespace services_platform_services_test {

using namespace services_test;
using test_support::CallBuiltin;
using test_support::CallNum;
using test_support::CallText;

namespace {

// Every URL handed to the replacement opener, in the order received. It is emptied in SetUp and
// before each url_open case, so a case sees only its own opens.
std::vector<std::string> g_Opened;
// Takes the place of the desktop's opener for these tests. It keeps a copy of the URL and returns
// 0.
int32_t RecordOpen(const char* url) {
    g_Opened.emplace_back(url);
    return 0;
}

// Registers only the Drovan builtins and routes url_open to RecordOpen on top of the shared
// services fixture.
class PlatformServicesTest : public ServicesTest {
protected:
    // The base set-up runs first and captures the console. The registry is then emptied and
    // refilled, so name lookups find exactly the Drovan builtins. The log is cleared last, so that
    // checks see only what the test's own calls write.
    void SetUp() override {
        ServicesTest::SetUp();
        Function_FreeAll();
        InitDrovanFunctions();
        g_Opened.clear();
        PlatformServices_SetUrlOpener(RecordOpen);
        log_.text.clear();
    }
    // Teardown undoes set-up in reverse: the opener goes back to nullptr and the registry is freed
    // before the base fixture restores the console and folders.
    void TearDown() override {
        PlatformServices_SetUrlOpener(nullptr);
        Function_FreeAll();
        ServicesTest::TearDown();
    }
    // The builtin's result kind and value as a text: "real:<n>", "string:<t>",
    // "undefined".
    static std::string Answer(const char* name, std::vector<ScriptValue> args) {
        // `r` belongs to this function and is freed once its text has been copied into `out`.
        ScriptValue r = CallBuiltin(name, std::move(args));
        std::string out;
        // Reals are truncated to int before printing, so 2.7 gives "real:2" and -1 gives
        // "real:-1".
        if (r.is(ValueKind::Real))
            out = "real:" + std::to_string(static_cast<int>(r.real));
        else if (r.is(ValueKind::String))
            out = ScriptValue_Text(&r) != nullptr ? std::string("string:") + ScriptValue_Text(&r) : "string without text";
        else if (r.is(ValueKind::Undefined))
            out = "undefined";
        else
            out = "other";
        // Freed only after `out` has been built from r's text.
        ScriptValue_Free(&r);
        return out;
    }
};

// Every name in the placeholder list must be registered with its listed argument count and answer
// -1, however many arguments of whatever kinds it gets.
TEST_F(PlatformServicesTest, EveryPlaceholderAnswersMinusOneWhateverItIsGiven) {
    struct Listed {
        const char* name;
        int32_t count;
    };
    // Each PLACEHOLDER(name, count) line of the .def file expands to one {name, count}
    // initializer, so the table follows the list exactly.
    static const Listed kListed[] = {
#define PLACEHOLDER(name, count) {name, count},
#include "engine/services/placeholder_builtins.def"
#undef PLACEHOLDER
    };
    // Counts only the names that could be registered. The 323 excludes every entry skipped for
    // being longer than 63 characters.
    int checked = 0;
    for (const Listed& p : kListed) {
        int32_t id = -1;
        // The registry holds names of up to 63 characters; a longer one
        // cannot be registered (nor called).
        if (std::string(p.name).size() > 63) {
            EXPECT_FALSE(Function_Find(p.name, &id)) << p.name;
            continue;
        }
        ASSERT_TRUE(Function_Find(p.name, &id)) << p.name;
        EXPECT_EQ(Function_GetArgCount(id), p.count) << p.name;
        // The call with no arguments and the call with three mixed arguments must give the same
        // -1, so the answer does not depend on what is passed.
        EXPECT_EQ(CallNum(p.name, {}), -1) << p.name;
        EXPECT_EQ(CallNum(p.name, {Text("x"), Real(2), ScriptValue::Undefined()}), -1) << p.name;
        ++checked;
    }
    EXPECT_EQ(checked, 323);
    // Two names are also checked outside the table, so the test does not rest only on the .def
    // expansion.
    EXPECT_EQ(CallNum("xboxone_get_user_count", {}), -1);
    EXPECT_EQ(CallNum("psn_tick", {}), -1);
    int32_t id = -1;
    // A name containing a blank must not be findable, even though the list carries it.
    EXPECT_FALSE(Function_Find("switch_controller_get_default_joycon_assignment", &id))
        << "registered with a blank in its name";
}

// Each case pairs a builtin call with the answer text from Answer and a fragment the log must
// contain. For example, ads slot 4 is accepted silently, while slots 5 and -1 log "Illegal
// advertising slot number". analytics_event_ext accepts string/number pairs and ignores a trailing
// unpaired text, but logs an error when a key is a number. winphone_tile_cycle_images logs a usage
// line for no arguments and "Illegal argument count" for ten.
TEST_F(PlatformServicesTest, FixedAnswersOfThisPlatform) {
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        const char* answer;
        const char* logged;  // "" for nothing
    } cases[] = {
        {"url_get_domain", {Real(1)}, "string:localhost", ""},
        {"ads_get_display_width", {Real(4)}, "real:0", ""},
        {"ads_get_display_width", {Real(5)}, "real:0", "Illegal advertising slot number"},
        {"ads_get_display_height", {Real(-1)}, "real:0", "Illegal advertising slot number"},
        {"ads_disable", {Real(7)}, "undefined", "Illegal advertising slot number"},
        {"Drovan_DisableAds", {Real(0)}, "undefined", ""},
        {"ads_move", {Real(1), Real(2), Real(9)}, "undefined", "Illegal advertising slot number"},
        {"ads_move", {Real(1), Real(2), Real(3)}, "undefined", ""},
        {"ads_enable", {Real(0), Real(0), Real(1)}, "undefined", ""},
        {"ads_interstitial_available", {}, "real:0", ""},
        {"ads_engagement_active", {Real(1)}, "real:0", ""},
        {"ads_setup", {Text("id"), Real(1)}, "undefined", ""},
        {"shop_leave_rating", {Text("a"), Text("b"), Text("c"), Text("d")}, "undefined", ""},
        {"clickable_add", {Real(0), Real(0), Real(0), Real(0), Real(0), Real(0)}, "undefined", ""},
        {"openfeint_accept_challenge", {}, "string:", ""},
        {"Drovan_OF_AcceptChallenge", {}, "string:", ""},
        {"achievement_login_status", {}, "real:0", ""},
        {"Drovan_OF_IsOnline", {}, "real:0", ""},
        {"achievement_map_leaderboard", {Text("a"), Text("b"), Real(2)}, "undefined", ""},
        {"openfeint_send_result", {Real(1), Text("t")}, "undefined", ""},
        {"device_is_keypad_open", {}, "real:0", ""},
        {"Drovan_GetSessionKey", {}, "real:0", ""},
        {"extension_stubfunc_real", {}, "real:0", ""},
        {"extension_stubfunc_string", {}, "string without text", ""},
        {"analytics_event", {Text("e")}, "undefined", ""},
        {"analytics_event_ext", {Text("e"), Text("key")}, "undefined", ""},
        {"analytics_event_ext", {Text("e"), Text("key"), Real(3), Text("left over")}, "undefined", ""},
        {"analytics_event_ext", {Text("e"), Real(1), Real(2)}, "undefined",
         "ERROR!!! :: malformed analytics parameter must be string, number pair"},
        {"winphone_tile_title", {Text("t")}, "real:0", "Windows Phone functionality not supported on this platform\n"},
        {"winphone_tile_title", {Real(5)}, "real:0", "incorrect arguments to winphone_tile_title( title )\n"},
        {"winphone_tile_small_background_image", {}, "real:0",
         "incorrect arguments to winphone_tile_small_background_image( filename )\n"},
        {"winphone_tile_count", {Real(1)}, "undefined", "Windows Phone functionality not supported on this platform\n"},
        {"winphone_tile_wide_content", {Text("a"), Text("b")}, "real:0",
         "Windows Phone functionality not supported on this platform\n"},
        {"winphone_tile_cycle_images", {Text("a"), Text("b")}, "real:0",
         "Windows Phone functionality not supported on this platform\n"},
        {"winphone_tile_cycle_images", {}, "real:0",
         "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n"},
        {"winphone_tile_cycle_images",
         {Text("1"), Text("2"), Text("3"), Text("4"), Text("5"), Text("6"), Text("7"), Text("8"), Text("9"), Text("10")},
         "real:0", "Illegal argument count"},
    };
    // The log is cleared per case so each check sees only that call's output. The arguments are
    // moved out, so each case's values are handed over once.
    for (Case& k : cases) {
        log_.text.clear();
        const std::string what = std::string(k.name) + " " + k.logged;
        EXPECT_EQ(Answer(k.name, std::move(k.args)), k.answer) << what;
        // When a fragment is expected, the log need only contain it. Otherwise the log must be
        // entirely empty, so any stray output from a silent builtin fails the case.
        if (k.logged[0] != '\0')
            EXPECT_TRUE(log_.Has(k.logged)) << what << "\n" << log_.text;
        else
            EXPECT_EQ(log_.text, "") << what;
    }
}

// url_open and its variants must pass URLs with a protocol straight to the opener. Names of files
// in the save area or in the bundle's assets folder become file URLs. Anything else is refused
// with a logged error and no open.
TEST_F(PlatformServicesTest, UrlOpenHandsUrlsAndTheGamesFilesToTheOpener) {
    // One file in the save area and one in the bundle folder. They give "file:/" + saveArea_ +
    // "notes.txt" and "file:/assets/readme.txt".
    std::filesystem::create_directories(saveArea_);
    std::ofstream(std::filesystem::path(saveArea_) / "notes.txt") << "n";
    std::ofstream(std::filesystem::path(root_) / "assets" / "readme.txt") << "r";
    // Mended: a path longer than the fixed buffer the target was built in.
    std::string deep;
    // Six folders of 200 repeated letters, each followed by '/', give 6 × 201 = 1206 characters
    // before "deep.txt". The full file URL must still come through unshortened.
    for (int i = 0; i < 6; ++i) deep += std::string(200, static_cast<char>('a' + i)) + "/";
    std::filesystem::create_directories(std::filesystem::path(saveArea_) / deep);
    std::ofstream(std::filesystem::path(saveArea_) / deep / "deep.txt") << "d";

    struct Case {
        const char* builtin;
        std::vector<ScriptValue> args;
        std::string opened;  // "" for nothing
        const char* error;   // "" for none
    } cases[] = {
        {"url_open", {Text("https://example.org/a?b=c")}, "https://example.org/a?b=c", ""},
        {"Drovan_OpenURL", {Text("mailto:someone@example.org")}, "mailto:someone@example.org", ""},
        {"url_open", {Text("notes.txt")}, "file:/" + saveArea_ + "notes.txt", ""},
        {"url_open", {Text("readme.txt")}, "file:/assets/readme.txt", ""},
        {"url_open", {Text((deep + "deep.txt").c_str())}, "file:/" + saveArea_ + deep + "deep.txt", ""},
        {"url_open", {Text("C:/missing.txt")}, "",
         "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included file."},
        {"url_open", {Text("FiLe:/etc/passwd")}, "", "file URI protocol not support."},
        {"url_open", {Real(5)}, "", "Illegal argument type"},
        {"url_open", {}, "", "Illegal argument count"},
        {"url_open_ext", {Text("https://a.example"), Text("_blank")}, "https://a.example", ""},
        {"url_open_full", {Text("https://b.example"), Text("_blank"), Text("")}, "https://b.example", ""},
        {"Drovan_OpenURL_full", {Text("https://c.example"), Real(1), Real(2)}, "https://c.example", ""},
        {"url_open_ext", {}, "", "Illegal argument count"},
    };
    // Both the opener record and the log are reset so each case is judged alone.
    for (Case& k : cases) {
        g_Opened.clear();
        log_.text.clear();
        // Every case returns 0, even when refused. A refusal shows only as an empty g_Opened and a
        // logged error.
        EXPECT_EQ(CallNum(k.builtin, std::move(k.args)), 0) << k.builtin;
        // A case opens at most one URL. An empty `opened` means the opener must not have been
        // called at all.
        EXPECT_EQ(g_Opened, k.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.opened})
            << k.builtin << " " << k.opened;
        // The log is checked only when an error is expected. Cases without one do not require a
        // silent log.
        if (k.error[0] != '\0') {
            EXPECT_TRUE(log_.Has(k.error)) << k.error << "\n" << log_.text;
        }
    }
}

// A pause request or a noted focus loss makes os_is_paused read 1 for exactly the next tick. The
// tick after that logs the unregister and reads 0, and an idle tick logs nothing. A new request in
// the following step keeps the pause registered instead of unregistering it.
TEST_F(PlatformServicesTest, ThePauseEventLastsOneStepPerRequest) {
    // SetUp refilled the registry with the Drovan builtins only, so the OS builtins are registered
    // here to make os_is_paused callable by name.
    InitOsFunctions();
    struct Step {
        bool request;
        bool focusLost;
        double paused;
        const char* logged;
    } steps[] = {
        {false, false, 0, ""},
        {true, false, 1, "Pause event has been registered for this frame\n"},
        {false, false, 0, "Pause event has been unregistered\n"},
        {false, false, 0, ""},
        // Requests in two steps in a row: the second wins over the unregister.
        {false, true, 1, "Pause event has been registered for this frame\n"},
        {true, false, 1, "Pause event has been registered for this frame\n"},
        {false, false, 0, "Pause event has been unregistered\n"},
    };
    int i = 0;
    for (const Step& s : steps) {
        log_.text.clear();
        if (s.request) OS_RequestPause();
        if (s.focusLost) Window_NoteFocusLost();
        // Each step makes its request or focus-loss note before the tick, and reads os_is_paused
        // after it.
        PlatformServices_Tick();
        EXPECT_EQ(CallNum("os_is_paused", {}), s.paused) << "step " << i;
        // The whole log is compared, so an extra or missing register/unregister line fails the
        // step.
        EXPECT_EQ(log_.text, s.logged) << "step " << i;
        ++i;
    }
    // The focus loss noted in the fifth step must not remain counted once the ticks have run.
    EXPECT_EQ(Window_Metrics().focusLost, 0);
}

// When an achievement is queued and a pause is requested before the same tick, the log must show
// the achievement posted before the pause is registered.
TEST_F(PlatformServicesTest, TheTickServesTheAchievementQueueBeforeThePause) {
    // Achievements are made available before the entry is queued.
    Achievements_SetAvailable(true);
    AchievementQueue_Add(AchievementKind::Achievement, "first_win", AchievementValue_Float(100));
    OS_RequestPause();
    PlatformServices_Tick();
    EXPECT_EQ(log_.text, "Post Achievement first_win\nPause event has been registered for this frame\n");
}

}  // namespace

}  // namespace services_platform_services_test
