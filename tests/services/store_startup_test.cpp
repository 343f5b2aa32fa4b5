// The store layer as the players of this build meet it: no app id, or an
// app id and no client library. Also the builtins' registration order and
// the start-up's refusals (a library without the entry points start-up
// needs, a client that does not start).
#include <set>

#include "tests/registered_builtins.h"
#include "tests/services/store_fixture.h"

namespace services_store_startup_test {

namespace {

using namespace store_test;
using test_support::NameCount;

// Every store builtin with its registered argument count, in order.
const std::vector<NameCount> kRegistration = {
    {"steam_activate_overlay", 1},
    {"steam_is_overlay_enabled", 0},
    {"steam_is_overlay_activated", 0},
    {"steam_get_persona_name", 0},
    {"steam_initialised", 0},
    {"steam_is_cloud_enabled_for_app", 0},
    {"steam_is_cloud_enabled_for_account", 0},
    {"steam_file_persisted", 1},
    {"steam_get_quota_total", 0},
    {"steam_get_quota_free", 0},
    {"steam_file_write", 3},
    {"steam_file_write_file", 2},
    {"steam_file_read", 1},
    {"steam_file_delete", 1},
    {"steam_file_exists", 1},
    {"steam_file_size", 1},
    {"steam_file_share", 1},
    {"steam_publish_workshop_file", 4},
    {"steam_is_screenshot_requested", 0},
    {"steam_send_screenshot", 3},
    {"steam_is_user_logged_on", 0},
    {"steam_get_user_steam_id", 0},
    {"steam_current_game_language", 1},
    {"steam_available_languages", 1},
    {"steam_activate_overlay_browser", 1},
    {"steam_activate_overlay_user", 2},
    {"steam_activate_overlay_store", 1},
    {"steam_get_user_persona_name", 1},
    {"steam_set_achievement", 1},
    {"steam_get_achievement", 1},
    {"steam_clear_achievement", 1},
    {"steam_set_stat_int", 2},
    {"steam_set_stat_float", 2},
    {"steam_set_stat_avg_rate", 3},
    {"steam_get_stat_int", 1},
    {"steam_get_stat_float", 1},
    {"steam_get_stat_avg_rate", 1},
    {"steam_reset_all_stats", 0},
    {"steam_reset_all_stats_achievements", 0},
    {"steam_stats_ready", 0},
    {"steam_create_leaderboard", 3},
    {"steam_upload_score", 2},
    {"steam_download_scores_around_user", 3},
    {"steam_download_scores", 3},
    {"steam_download_friends_scores", 1},
    {"steam_upload_score_buffer", 3},
    {"steam_upload_score_ext", 3},
    {"steam_upload_score_buffer_ext", 4},
    {"steam_get_app_id", 0},
    {"steam_get_user_account_id", 0},
    {"steam_ugc_download", 2},
    {"steam_ugc_create_item", 2},
    {"steam_ugc_start_item_update", 2},
    {"steam_ugc_set_item_title", 2},
    {"steam_ugc_set_item_description", 2},
    {"steam_ugc_set_item_visibility", 2},
    {"steam_ugc_set_item_tags", 2},
    {"steam_ugc_set_item_content", 2},
    {"steam_ugc_set_item_preview", 2},
    {"steam_ugc_submit_item_update", 2},
    {"steam_ugc_get_item_update_progress", 2},
    {"steam_ugc_subscribe_item", 1},
    {"steam_ugc_unsubscribe_item", 1},
    {"steam_ugc_num_subscribed_items", 0},
    {"steam_ugc_get_subscribed_items", 1},
    {"steam_ugc_get_item_install_info", 2},
    {"steam_ugc_get_item_update_info", 2},
    {"steam_ugc_request_item_details", 2},
    {"steam_ugc_create_query_user", 4},
    {"steam_ugc_create_query_user_ex", 7},
    {"steam_ugc_create_query_all", 3},
    {"steam_ugc_create_query_all_ex", 5},
    {"steam_ugc_query_set_cloud_filename_filter", 2},
    {"steam_ugc_query_set_match_any_tag", 2},
    {"steam_ugc_query_set_search_text", 2},
    {"steam_ugc_query_set_ranked_by_trend_days", 2},
    {"steam_ugc_query_add_required_tag", 2},
    {"steam_ugc_query_add_excluded_tag", 2},
    {"steam_ugc_query_set_return_long_description", 2},
    {"steam_ugc_query_set_return_total_only", 2},
    {"steam_ugc_query_set_allow_cached_response", 2},
    {"steam_ugc_send_query", 1},
};

// The answer each builtin gives without the store, as "real -1", "int64 -1",
// "string ''" or "undefined".
std::string NoStoreAnswer(const std::string& name) {
    static const std::set<std::string> int64s = {"steam_get_user_steam_id", "steam_ugc_create_query_user",
                                                 "steam_ugc_create_query_user_ex", "steam_ugc_create_query_all",
                                                 "steam_ugc_create_query_all_ex"};
    static const std::set<std::string> zeros = {"steam_initialised", "steam_activate_overlay_browser",
                                                "steam_activate_overlay_user", "steam_activate_overlay_store",
                                                "steam_get_user_persona_name"};
    static const std::set<std::string> texts = {"steam_get_persona_name", "steam_current_game_language",
                                                "steam_available_languages", "steam_file_read"};
    if (int64s.count(name)) return "int64 -1";
    if (zeros.count(name)) return "real 0";
    if (texts.count(name)) return "string ''";
    if (name == "steam_ugc_start_item_update") return "undefined";
    return "real -1";
}

std::string Describe(const ScriptValue& v) {
    switch (v.kind()) {
        case ValueKind::Real:
            return "real " + ValueText(v);
        case ValueKind::Int64:
            return "int64 " + ValueText(v);
        case ValueKind::String:
            return "string '" + ValueText(v) + "'";
        case ValueKind::Undefined:
            return "undefined";
        default:
            return "other";
    }
}

// Calls every store builtin with its registered number of arguments (reals:
// without the store none is read, so none is refused) and gives what each
// answered that differs from its no-store answer.
std::vector<std::string> WrongNoStoreAnswers() {
    std::vector<std::string> wrong;
    for (const NameCount& b : kRegistration) {
        std::vector<ScriptValue> args(static_cast<size_t>(b.count), ScriptValue::Real(0));
        ScriptValue r = test_support::CallBuiltin(b.name.c_str(), args);
        const std::string got = Describe(r);
        if (got != NoStoreAnswer(b.name)) wrong.push_back(b.name + ": " + got);
        ScriptValue_Free(&r);
    }
    return wrong;
}

using StoreStartupTest = StoreTest;

TEST_F(StoreStartupTest, RegistersEveryStoreBuiltinInItsOrder) {
    EXPECT_EQ(test_support::AddedBy(InitSteamFunctions), kRegistration);
    EXPECT_EQ(kRegistration.size(), 82u);
    EXPECT_FALSE(Steam_IsInitialised());
}

// No app id: nothing is written, opened or logged, and every builtin gives
// its no-store answer without logging.
TEST_F(StoreStartupTest, WithoutAppIdTheLayerStaysSilentAndEveryBuiltinAnswersItsNoStoreValue) {
    Steam_Init();
    EXPECT_FALSE(Steam_IsInitialised());
    EXPECT_FALSE(ReadFile(root + "/steam_appid.txt").has_value());
    EXPECT_EQ(WrongNoStoreAnswers(), std::vector<std::string>{});
    Steam_RunFrame();
    EXPECT_EQ(console.text, "");
    // A later start-up is not refused: the layer was never requested.
    Steam_Init();
    EXPECT_EQ(console.text, "");
}

// An app id and no library on the system: the failure lines, the app id
// file, and the same no-store answers.
TEST_F(StoreStartupTest, WithAnAppIdAndNoLibraryStartUpFailsWithItsLines) {
    Header_StateForLoad().header.steamAppId = 12345;
    Steam_Init();
    EXPECT_FALSE(Steam_IsInitialised());
    const std::string& log = console.text;
    const std::string file = root + "/steam_appid.txt";
    const std::vector<std::string> lines = {
        "steamfile:" + file + "\n",
        "Steam being initialised with appId 12345\n",
        "Steam_Init\n",
        "Error: Failed to load libsteam_api.so: ",
        "Failed LoadSteamLib() call: Error loading libsteam_api.so\n",
        "SteamInit failed: Error loading libsteam_api.so\n",
    };
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\nlog:\n" << log;
        at = found + line.size();
    }
    EXPECT_EQ(log.find("Steam_Init\n", log.find("Steam_Init\n") + 1), std::string::npos) << log;
    EXPECT_EQ(ReadFile(file), std::optional<std::string>("12345"));
    EXPECT_EQ(test_support::CallNum("steam_initialised", {}), 0);
    EXPECT_EQ(WrongNoStoreAnswers(), std::vector<std::string>{});

    // A failed start-up stays failed; the shut-down has nothing to end and
    // does not wait.
    console.text.clear();
    Steam_Init();
    EXPECT_EQ(console.text, "Steam already initialised\n");
    console.text.clear();
    Steam_Shutdown();
    EXPECT_EQ(Sleeps(), std::vector<int64_t>{});
    EXPECT_EQ(console.text, "Not shutting down steam as it is not initialised\n");
}

// Mended: a negative id was written into the app id file as "-12345".
TEST_F(StoreStartupTest, ANegativeAppIdIsLoggedButNotWritten) {
    Header_StateForLoad().header.steamAppId = static_cast<uint32_t>(-12345);
    Steam_Init();
    EXPECT_TRUE(console.Has("Steam being initialised with appId -12345\n")) << console.text;
    EXPECT_FALSE(ReadFile(root + "/steam_appid.txt").has_value());
    EXPECT_FALSE(Steam_IsInitialised());
}

// Mended: entry points whose lookup failed were called through null
// pointers. A library without those start-up needs fails to load.
TEST_F(StoreStartupTest, ALibraryWithoutTheEntryPointsFailsToLoadInsteadOfCallingThem) {
    Steam_SetLibraryPathForTests("libm.so.6");
    Header_StateForLoad().header.steamAppId = 480;
    Steam_Init();
    EXPECT_FALSE(Steam_IsInitialised());
    EXPECT_TRUE(console.Has("ERROR: Failed to find function SteamAPI_Init :error ")) << console.text;
    EXPECT_TRUE(console.Has("ERROR: Failed to find function SteamAPI_UnregisterCallResult :error ")) << console.text;
    EXPECT_TRUE(console.Has("SteamInit failed: libsteam_api.so lacks SteamAPI_InitSafe\n")) << console.text;
    EXPECT_FALSE(console.Has("Steam - SteamAPI_InitSafe")) << console.text;
}

TEST_F(StoreStartupTest, AnUnwritableAppIdFileIsLoggedAndStartUpGoesOn) {
    Steam_SetExecutablePathForTests((root + "/missing/folder/runner").c_str());
    Header_StateForLoad().header.steamAppId = 480;
    Steam_Init();
    EXPECT_TRUE(console.Has("Failed to open " + root + "/missing/folder/steam_appid.txt\n")) << console.text;
    EXPECT_TRUE(console.Has("Failed LoadSteamLib() call: ")) << console.text;
}

}  // namespace

}  // namespace services_store_startup_test
