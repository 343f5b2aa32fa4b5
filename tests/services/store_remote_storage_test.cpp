// Cloud files, shares and the workshop publish, screenshots, the overlay and
// the user queries on the stand-in client library.
#include "tests/services/store_fixture.h"

namespace services_store_remote_storage_test {

namespace {

using namespace store_test;
using test_support::CallBuiltin;
using test_support::CallNum;
using test_support::CallText;
using test_support::Str;

// Shorthand for a real script argument.
ScriptValue R(double d) { return ScriptValue::Real(d); }

using StoreCloudTest = FakeStoreTest;

TEST_F(StoreCloudTest, CloudFilesWriteAndReadBack) {
    Start();
    EXPECT_EQ(CallNum("steam_file_write", {Str("save.txt"), Str("hello world"), R(11)}), 1);
    // A write first forgets the file, then writes 11 bytes, then sets its sync platforms to -1;
    // these are the last three recorded calls.
    EXPECT_EQ(
        std::vector<std::string>(store->calls.end() - 3, store->calls.end()),
        (std::vector<std::string>{"FileForget(save.txt)", "FileWrite(save.txt,11)", "SetSyncPlatforms(save.txt,-1)"}));
    EXPECT_EQ(CallText("steam_file_read", {Str("save.txt")}), "hello world");
    EXPECT_EQ(CallNum("steam_file_exists", {Str("save.txt")}), 1);
    EXPECT_EQ(CallNum("steam_file_persisted", {Str("save.txt")}), 1);
    EXPECT_EQ(CallNum("steam_file_size", {Str("save.txt")}), 11);
    // A shorter write replaces the whole content, so the read gives "hi" with no leftover bytes.
    EXPECT_EQ(CallNum("steam_file_write", {Str("save.txt"), Str("hi"), R(2)}), 1);
    EXPECT_EQ(CallText("steam_file_read", {Str("save.txt")}), "hi");
    EXPECT_EQ(CallNum("steam_file_delete", {Str("save.txt")}), 1);
    console.text.clear();
    EXPECT_EQ(CallText("steam_file_read", {Str("save.txt")}), "");
    // Reading a deleted file gives "" and logs why.
    EXPECT_EQ(console.text, "File read failed: file does not exist\n");
    // The fake's configured answers for the cloud switches and quota.
    EXPECT_EQ(CallNum("steam_is_cloud_enabled_for_app", {}), 0);
    EXPECT_EQ(CallNum("steam_is_cloud_enabled_for_account", {}), 1);
    EXPECT_EQ(CallNum("steam_get_quota_total", {}), 1000000);
    EXPECT_EQ(CallNum("steam_get_quota_free", {}), 750000);
}

// Mended: the size came from the script unchecked and bytes past the text
// were read and sent.
TEST_F(StoreCloudTest, AWriteSizeIsLimitedToTheText) {
    Start();
    const struct {
        double size;
        const char* written;
    } cases[] = {{1000, "abc"}, {2, "ab"}, {-5, ""}, {0, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(CallNum("steam_file_write", {Str("f"), Str("abc"), R(c.size)}), 1) << c.size;
        EXPECT_EQ(store->files["f"], c.written) << c.size;
    }
}

TEST_F(StoreCloudTest, ALocalFileIsCopiedFromTheSaveAreaOrTheBundle) {
    Start();
    // The content is built with an explicit length of 5, so the embedded NUL must be copied into
    // the cloud file unchanged.
    WriteFile(save + "level.dat", std::string("L1\0L2", 5));
    EXPECT_EQ(CallNum("steam_file_write_file", {Str("cloud.dat"), Str("level.dat")}), 1);
    EXPECT_EQ(store->files["cloud.dat"], std::string("L1\0L2", 5));
    console.text.clear();
    // A local name found neither in the save area nor in the bundle returns 0 and logs the name.
    EXPECT_EQ(CallNum("steam_file_write_file", {Str("cloud.dat"), Str("missing.dat")}), 0);
    EXPECT_EQ(console.text, "Failed to find local file missing.dat\n");
}

TEST_F(StoreCloudTest, AShareNeedsALoggedOnUserAndAFileInTheCloud) {
    Start();
    store->loggedOn = false;
    // Logged off, the share is refused. When logged on but with no cloud file, it is also refused;
    // both refusals log at once.
    EXPECT_EQ(CallNum("steam_file_share", {Str("a")}), 0);
    store->loggedOn = true;
    EXPECT_EQ(CallNum("steam_file_share", {Str("a")}), 0);
    store->files["a"] = "x";
    EXPECT_EQ(CallNum("steam_file_share", {Str("a")}), 1);
    store->shareAnswer = 15;
    // shareAnswer 15 still returns 1, because the result arrives only on the next pump. The Step
    // then logs the first share's success and the second's error 15.
    EXPECT_EQ(CallNum("steam_file_share", {Str("a")}), 1);
    Step();
    EXPECT_EQ(console.text,
              "File share failed: must be logged on\nFile share failed: \"a\" does not exist, must write first\n"
              "Uploading a to cloud...\nUploading a to cloud...\nFile share success\n"
              "File share failed with error: 15\n");
}

TEST_F(StoreCloudTest, APublishSharesItsFilesThenPublishesAndRefusesASecondMeanwhile) {
    Start();
    // An empty second name skips that file's check. A nonempty one must also be in the cloud, so
    // shot.png is refused after mod.zip passes.
    EXPECT_EQ(CallNum("steam_publish_workshop_file", {Str("mod.zip"), Str(""), Str("T"), Str("D")}), 0);
    EXPECT_EQ(console.text, "Write file \"mod.zip\" to remote storage first\n");
    store->files["mod.zip"] = "zip";
    console.text.clear();
    EXPECT_EQ(CallNum("steam_publish_workshop_file", {Str("mod.zip"), Str("shot.png"), Str("T"), Str("D")}), 0);
    EXPECT_EQ(console.text, "Write file \"shot.png\" to remote storage first\n");

    console.text.clear();
    EXPECT_EQ(CallNum("steam_publish_workshop_file", {Str("mod.zip"), Str(""), Str("T"), Str("D")}), 1);
    // With an empty preview name only the main file is shared.
    EXPECT_EQ(store->CallCount("FileShare"), 1);
    // While the first publish is in progress, a second one returns 0 and logs its refusal.
    EXPECT_EQ(CallNum("steam_publish_workshop_file", {Str("mod.zip"), Str(""), Str("T"), Str("D")}), 0);
    EXPECT_EQ(console.text, "workshop publish - uploading to cloud...\nWorkshop publish already in progress...\n");
    // The publish call carries the file, the empty preview, app id 480, the title and the
    // description.
    Step();  // the share's result: publish
    EXPECT_EQ(store->calls.back(), "PublishWorkshopFile(mod.zip,,480,T,D,0,0,0)");
    Step();  // the publish's result
    EXPECT_TRUE(console.Has("File share success\nworkshop publish success\n")) << console.text;
    // Once the publish result has arrived, a new publish is accepted.
    EXPECT_EQ(CallNum("steam_publish_workshop_file", {Str("mod.zip"), Str(""), Str("T2"), Str("D2")}), 1);
}

TEST_F(StoreCloudTest, AFailedShareEndsThePublishWithoutPublishing) {
    Start();
    store->files["mod.zip"] = "zip";
    store->files["shot.png"] = "png";
    store->shareAnswer = 2;
    EXPECT_EQ(CallNum("steam_publish_workshop_file", {Str("mod.zip"), Str("shot.png"), Str("T"), Str("D")}), 1);
    // Both files are shared (two FileShare calls), both fail with error 2, and PublishWorkshopFile
    // is never reached.
    EXPECT_EQ(store->CallCount("FileShare"), 2);
    Step();
    EXPECT_EQ(store->CallCount("PublishWorkshopFile"), 0);
    EXPECT_TRUE(console.Has("File share failed with error: 2\nFile share failed with error: 2\n")) << console.text;
    store->shareAnswer = 1;
    // The failed shares ended the publish, so a new one is accepted.
    EXPECT_EQ(CallNum("steam_publish_workshop_file", {Str("mod.zip"), Str(""), Str("T"), Str("D")}), 1);
}

// Mended: a publish the client gave no call for stayed in progress for the
// rest of the run, refusing every later publish.
TEST_F(StoreCloudTest, APublishWithoutACallHandleEndsInsteadOfStayingInProgress) {
    Start();
    store->files["mod.zip"] = "zip";
    // zeroCalls makes the fake answer the named calls with a zero call handle.
    store->zeroCalls = {"PublishWorkshopFile"};
    EXPECT_EQ(CallNum("steam_publish_workshop_file", {Str("mod.zip"), Str(""), Str("T"), Str("D")}), 1);
    Step();
    EXPECT_EQ(store->CallCount("PublishWorkshopFile"), 1);
    EXPECT_TRUE(console.Has("Error publishing to workshop - the client made no publish call\n")) << console.text;

    store->zeroCalls = {"FileShare"};
    // A share with no call handle is refused at once with 0, so no publish stays pending.
    EXPECT_EQ(CallNum("steam_publish_workshop_file", {Str("mod.zip"), Str(""), Str("T"), Str("D")}), 0);
    EXPECT_TRUE(console.Has("File share failed: the client made no share call\n")) << console.text;

    store->zeroCalls.clear();
    // With real handles again, a publish is accepted, showing that neither failure left one in
    // progress.
    EXPECT_EQ(CallNum("steam_publish_workshop_file", {Str("mod.zip"), Str(""), Str("T"), Str("D")}), 1);
}

TEST_F(StoreCloudTest, TheOverlayOpensItsSixDialogsAndFollowsTheClient) {
    Start();
    // Only indices 0 to 5 open a dialog: 6, -1 and 100 return 0 without any overlay call.
    for (double index : {6.0, -1.0, 100.0}) EXPECT_EQ(CallNum("steam_activate_overlay", {R(index)}), 0) << index;
    EXPECT_EQ(store->CallCount("ActivateGameOverlay("), 0);
    EXPECT_EQ(CallNum("steam_activate_overlay", {R(0)}), 1);
    EXPECT_EQ(CallNum("steam_activate_overlay", {R(5)}), 1);
    // Index 0 opens Friends and 5 opens Achievements.
    EXPECT_EQ(std::vector<std::string>(store->calls.end() - 2, store->calls.end()),
              (std::vector<std::string>{"ActivateGameOverlay(Friends)", "ActivateGameOverlay(Achievements)"}));
    EXPECT_EQ(CallNum("steam_activate_overlay_browser", {Str("http://x")}), 1);
    EXPECT_EQ(CallNum("steam_activate_overlay_store", {R(12)}), 1);
    // The store page is opened for app 12 with a second argument of 0.
    EXPECT_EQ(store->calls.back(), "ActivateGameOverlayToStore(12,0)");
    EXPECT_EQ(CallNum("steam_is_overlay_enabled", {}), 1);

    EXPECT_EQ(CallNum("steam_is_overlay_activated", {}), 0);
    store_api::GameOverlayActivated_t active{};
    active.active = 1;
    store->Broadcast(active);
    Step();
    // The activated state follows the broadcast overlay events, and only after a Step has pumped
    // them; each change is logged once.
    EXPECT_EQ(CallNum("steam_is_overlay_activated", {}), 1);
    active.active = 0;
    store->Broadcast(active);
    Step();
    EXPECT_EQ(CallNum("steam_is_overlay_activated", {}), 0);
    EXPECT_EQ(console.text, "Steam overlay now active\nSteam overlay now inactive\n");
}

TEST_F(StoreCloudTest, AScreenshotRequestIsReadOnceAndScreenshotsComeFromLocalFiles) {
    Start();
    EXPECT_EQ(CallNum("steam_is_screenshot_requested", {}), 0);
    store->Broadcast(store_api::ScreenshotRequested_t{});
    Step();
    EXPECT_EQ(CallNum("steam_is_screenshot_requested", {}), 1);
    // The request flag is cleared by reading it, so a second read gives 0.
    EXPECT_EQ(CallNum("steam_is_screenshot_requested", {}), 0);

    // With no local file the builtin returns -1 and logs the missing name.
    EXPECT_EQ(CallNum("steam_send_screenshot", {Str("shot.png"), R(640), R(480)}), -1);
    EXPECT_EQ(console.text, "steam_send_screenshot: failed to find file shot.png\n");
    WriteFile(save + "shot.png", "png");
    EXPECT_EQ(CallNum("steam_send_screenshot", {Str("shot.png"), R(640), R(480)}), 7);
    // The screenshot is found in the save area and passed with its full path and the given size; 7
    // is the fake's screenshot handle.
    EXPECT_EQ(store->calls.back(), "AddScreenshotToLibrary(" + save + "shot.png,640,480)");
}

TEST_F(StoreCloudTest, PersonaNamesAndUserQueries) {
    // Friend 77 has a known name, so its answer can be posted at once; 78 is still waiting for its
    // name, so nothing is delivered for it in this sweep.
    store->friendNames[77] = "Friend \"77\"";
    store->namesStillToFetch = {78};
    Start();
    EXPECT_EQ(CallText("steam_get_persona_name", {}), "Tester");
    const int32_t next = AsyncRequest_NextId();
    ScriptValue id77 = ScriptValue::Undefined();
    // The id is given as an Int64 here and as a real for 78; both forms are accepted.
    id77.setInt64(77);
    EXPECT_EQ(CallNum("steam_get_user_persona_name", {id77}), next);
    // The posted event's record takes an id of the same counter.
    EXPECT_EQ(CallNum("steam_get_user_persona_name", {R(78)}), next + 2);
    const std::vector<Event> events = SweepEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].number, 69);
    // The event's id is the request id returned for 77, and the name keeps its quotes unchanged.
    EXPECT_EQ(events[0].load, (std::map<std::string, std::string>{{"id", std::to_string(next)},
                                                                  {"event_type", "user_persona_name"},
                                                                  {"persona_name", "Friend \"77\""},
                                                                  {"steamid", "77"}}));

    EXPECT_EQ(CallNum("steam_is_user_logged_on", {}), 1);
    ScriptValue steamId = CallBuiltin("steam_get_user_steam_id", {});
    ASSERT_TRUE(steamId.is(ValueKind::Int64));
    // The user id comes back as an Int64 equal to the fake's steamId.
    EXPECT_EQ(static_cast<uint64_t>(steamId.i64), store->steamId);
    EXPECT_EQ(CallNum("steam_get_user_account_id", {}), 0x00ABCDEF);
    EXPECT_EQ(CallNum("steam_get_app_id", {}), 480);
    EXPECT_EQ(CallText("steam_current_game_language", {}), "english");
    EXPECT_EQ(CallText("steam_available_languages", {}), "english,german");
}

}  // namespace

}  // namespace services_store_remote_storage_test
