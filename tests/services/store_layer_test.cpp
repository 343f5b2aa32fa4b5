// The store layer on the stand-in client library: the start-up and
// shut-down orders, the interfaces asked for, the callbacks registered,
// a client that refuses to start, and missing interfaces.

#include "tests/services/store_fixture.h"

namespace services_store_layer_test {

namespace {

using namespace store_test;
using test_support::CallNum;
using test_support::CallText;
using test_support::Str;

// Each text appears in the log after the one before it.
::testing::AssertionResult InOrder(const std::string& log, const std::vector<std::string>& lines) {
    // at moves past the end of each match, so the texts must appear in the given order without
    // overlapping. A text listed twice, such as "Steam_Init\n", needs two separate occurrences.
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = log.find(line, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "missing in order: " << line << "\nlog:\n" << log;
        // For example, "ab" found at 5 moves the next search start to 7.
        at = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

using StoreLayerTest = FakeStoreTest;

TEST_F(StoreLayerTest, StartUpAsksForEveryInterfaceStartsEachFeatureAndShutDownEndsThemInOrder) {
    Steam_Init();
    ASSERT_TRUE(Steam_IsInitialised()) << console.text;
    EXPECT_TRUE(
        InOrder(console.text,
                {"steamfile:" + root + "/steam_appid.txt\n", "Steam being initialised with appId 480\n", "Steam_Init\n",
                 "Steam - SteamAPI_InitSafe\n", "Steam - SteamClient()->SetWarningMessageHook()\n",
                 "Steam - Steam_UserStats_Init()\n", "Steam - Steam_RemoteStorage_Init()\n",
                 "Steam - Steam_Screenshots_Init()\n", "Steam - Steam_Friends_Init()\n", "Steam - Steam_UGC_Init()\n",
                 "Logged in steam user id 76561197971525103\n", "Found 0 subscribed items\n",
                 "g_bSteamInitialised being set to true", "Steam_Init\n", "LoadSteamLib and _steamInit both ok\n"}));
    // The app id file holds the decimal id with no newline.
    EXPECT_EQ(ReadFile(root + "/steam_appid.txt"), std::optional<std::string>("480"));
    // The fake records each interface version string the layer asks for; this is the full order of
    // twenty requests.
    EXPECT_EQ(store->versionsAsked, (std::vector<std::string>{"SteamUser018",
                                                              "SteamFriends015",
                                                              "SteamUtils007",
                                                              "SteamMatchMaking009",
                                                              "SteamMatchMakingServers002",
                                                              "STEAMUSERSTATS_INTERFACE_VERSION011",
                                                              "STEAMAPPS_INTERFACE_VERSION007",
                                                              "SteamNetworking005",
                                                              "STEAMREMOTESTORAGE_INTERFACE_VERSION013",
                                                              "STEAMSCREENSHOTS_INTERFACE_VERSION002",
                                                              "STEAMHTTP_INTERFACE_VERSION002",
                                                              "STEAMUNIFIEDMESSAGES_INTERFACE_VERSION001",
                                                              "SteamController003",
                                                              "STEAMUGC_INTERFACE_VERSION007",
                                                              "STEAMAPPLIST_INTERFACE_VERSION001",
                                                              "STEAMMUSIC_INTERFACE_VERSION001",
                                                              "STEAMMUSICREMOTE_INTERFACE_VERSION001",
                                                              "STEAMHTMLSURFACE_INTERFACE_VERSION_003",
                                                              "STEAMINVENTORY_INTERFACE_V001",
                                                              "STEAMVIDEO_INTERFACE_V001"}));
    // The broadcast callbacks, in the features' order; the statistics asked for.
    std::vector<std::string> registrations;
    // rfind with position 0 is a prefix test, so only the RegisterCallback entries are kept, in
    // call order.
    for (const std::string& c : store->calls)
        if (c.rfind("RegisterCallback", 0) == 0) registrations.push_back(c);
    EXPECT_EQ(registrations,
              (std::vector<std::string>{"RegisterCallback(1102)", "RegisterCallback(1103)", "RegisterCallback(1101)",
                                        "RegisterCallback(2302)", "RegisterCallback(331)", "RegisterCallback(1321)",
                                        "RegisterCallback(1322)", "RegisterCallback(3405)"}));
    EXPECT_EQ(store->CallCount("RequestCurrentStats"), 1);
    EXPECT_TRUE(store->screenshotsHooked);
    // The script builtin agrees with Steam_IsInitialised.
    EXPECT_EQ(CallNum("steam_initialised", {}), 1);

    // The client's warnings go to the log as they are.
    ASSERT_NE(store->warningHook, nullptr);
    // The hook is called the way the client would call it, with a level of 2 and the text.
    store->warningHook(2, "client warning\n");
    EXPECT_TRUE(console.Has("client warning\n"));

    // The pump delivers once per step.
    Steam_RunFrame();
    // runCallbacksCount counts the pumps that reach the client: one Steam_RunFrame gives one.
    EXPECT_EQ(store->runCallbacksCount, 1);

    console.text.clear();
    Steam_Shutdown();
    // Exactly one recorded wait of 1000000 microseconds, made during shut-down.
    EXPECT_EQ(Sleeps(), std::vector<int64_t>{1000000}) << "a second's wait after the layer ended";
    EXPECT_FALSE(Steam_IsInitialised());
    EXPECT_EQ(console.text,
              "Steam_Shutdown1\nSteam_Shutdown2\nSteam_Shutdown3\nSteam_Shutdown4\nSteam_Shutdown5\n"
              "Steam_Shutdown6\nSteam_Shutdown7\nSteam_Shutdown8\nSteam_Shutdown9\n");
    // Shut-down unregisters every callback and shuts the client down exactly once.
    EXPECT_TRUE(store->callbacks.empty());
    EXPECT_EQ(store->shutdownCount, 1);
    EXPECT_EQ(CallNum("steam_initialised", {}), 0);
    Steam_RunFrame();
    // A pump after shut-down no longer reaches the client, so the count stays at 1.
    EXPECT_EQ(store->runCallbacksCount, 1);
}

TEST_F(StoreLayerTest, AClientThatDoesNotStartLeavesTheLayerUninitialised) {
    // Makes the fake's InitSafe answer false, so start-up stops right after that call.
    store->initSafeAnswer = false;
    Steam_Init();
    EXPECT_FALSE(Steam_IsInitialised());
    EXPECT_TRUE(InOrder(console.text, {"Steam - SteamAPI_InitSafe\n", "SteamAPI_InitSafe() failed\n", "Steam_Init\n",
                                       "SteamInit failed: "}));
    // No feature start line appears, and no callback was registered.
    EXPECT_FALSE(console.Has("Steam - Steam_UserStats_Init()"));
    EXPECT_TRUE(store->callbacks.empty());
    console.text.clear();
    Steam_Init();
    // A failed start-up still counts as attempted: a second Steam_Init is refused with this single
    // line.
    EXPECT_EQ(console.text, "Steam already initialised\n");
}

// The feature code tests each interface before calling it: a client that
// gives only some of them answers with the documented fallbacks.
TEST_F(StoreLayerTest, MissingInterfacesAnswerWithoutCallingThroughNull) {
    // The fake hands out only this many interfaces, counted from the start of the requested order.
    store->interfacesGiven = 1;  // the user interface only
    Start();
    EXPECT_EQ(CallText("steam_get_persona_name", {}), "Unknown");
    EXPECT_EQ(CallNum("steam_activate_overlay", {ScriptValue::Real(0)}), 0);
    EXPECT_EQ(CallNum("steam_is_overlay_enabled", {}), 0);
    EXPECT_EQ(CallNum("steam_set_achievement", {Str("A")}), 0);
    EXPECT_EQ(CallNum("steam_file_write", {Str("f"), Str("abc"), ScriptValue::Real(3)}), 0);
    EXPECT_EQ(CallText("steam_file_read", {Str("f")}), "");
    EXPECT_EQ(CallNum("steam_ugc_num_subscribed_items", {}), 0);
    // The app id builtin falls back to -1, unlike the 0 of the other numeric builtins above.
    EXPECT_EQ(CallNum("steam_get_app_id", {}), -1);
    // The query and the upload still return ids; the Step then pumps without any of the missing
    // interfaces being called.
    EXPECT_GE(CallNum("steam_ugc_send_query", {ScriptValue::Real(1)}), 0);
    EXPECT_GE(CallNum("steam_upload_score", {Str("board"), ScriptValue::Real(5)}), 1);
    Step();
}

TEST_F(StoreLayerTest, WithoutTheWorkshopInterfaceItsStartStopsWithItsLine) {
    // Thirteen covers the requests up to SteamController003; the workshop interface is the
    // fourteenth in the order.
    store->interfacesGiven = 13;  // everything before the workshop interface
    Steam_Init();
    // A missing workshop interface ends only that feature's start; the layer still reports itself
    // initialised.
    EXPECT_TRUE(Steam_IsInitialised());
    EXPECT_TRUE(InOrder(console.text, {"Steam - Steam_UGC_Init()\n", "SteamUGC is NULL, stopping init\n",
                                       "LoadSteamLib and _steamInit both ok\n"}));
}

}  // namespace

}  // namespace services_store_layer_test
