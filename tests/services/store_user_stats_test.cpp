// Statistics, achievements and leaderboards on the stand-in client library.
#include "engine/services/store/store_user_stats.h"

#include <json-c/json.h>

#include "engine/data/buffer.h"
#include "engine/foundation/base64.h"
#include "tests/services/store_fixture.h"

namespace services_store_user_stats_test {

namespace {

using namespace store_test;
using test_support::CallNum;
using test_support::Str;

// Wraps a double as a script real for builtin arguments.
ScriptValue R(double d) { return ScriptValue::Real(d); }

// Collects the recorded client calls that begin with prefix; rfind from position 0 only tests the
// start, so a call that holds the prefix further along is not counted.
std::vector<std::string> CallsStartingWith(const fake_store::FakeStore& s, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : s.calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

using StoreStatsTest = FakeStoreTest;

// Achievement writes are refused until the stats callback for this game arrives, and the store to
// the client is then made by the next step, not by the setter.
TEST_F(StoreStatsTest, AchievementsAreSetOnlyAfterTheStatisticsArriveAndStoredTheNextStep) {
    Start();
    EXPECT_EQ(CallNum("steam_stats_ready", {}), 0);
    // Before stats arrive, the setter returns 0 and the client is not called.
    EXPECT_EQ(CallNum("steam_set_achievement", {Str("FIRST")}), 0);
    EXPECT_EQ(store->CallCount("SetAchievement"), 0);

    // Statistics of another game change nothing.
    store_api::UserStatsReceived_t other{};
    // 999 is not the running game's id 480, so this callback is ignored.
    other.gameId = 999;
    other.result = store_api::kResultOK;
    store->Broadcast(other);
    Step();
    EXPECT_EQ(CallNum("steam_stats_ready", {}), 0);

    ReceiveStats();
    EXPECT_TRUE(console.Has("Received stats and achievements from Steam\n"));
    EXPECT_EQ(CallNum("steam_stats_ready", {}), 1);
    EXPECT_EQ(CallNum("steam_set_achievement", {Str("FIRST")}), 1);
    EXPECT_EQ(CallNum("steam_get_achievement", {Str("FIRST")}), 1);
    EXPECT_EQ(CallNum("steam_get_achievement", {Str("OTHER")}), 0);
    // Setting the achievement does not store at once; StoreStats waits for the next Step.
    EXPECT_FALSE(console.Has("StoreStats called"));

    // The next step stores; a refused store is tried again the step after.
    store->storeStatsAnswer = false;
    // The refused store counts as one call and leaves the store pending.
    Step();
    EXPECT_TRUE(console.Has("StoreStats called\n"));
    EXPECT_EQ(store->storeStatsCount, 1);
    store->storeStatsAnswer = true;
    // The store is accepted on the second try, and the Step after that makes no further call.
    Step();
    EXPECT_EQ(store->storeStatsCount, 2);
    Step();
    EXPECT_EQ(store->storeStatsCount, 2);

    // The client's store results.
    const struct {
        store_api::EResult result;
        const char* line;
    } stored[] = {
        {1, "StoreStats - success\n"}, {8, "StoreStats - some failed to validate\n"}, {2, "Error storing stats\n"}};
    // Each result code of a stored callback gives its own log line; the 2 case falls to the error
    // line.
    for (const auto& s : stored) {
        console.text.clear();
        store_api::UserStatsStored_t data{};
        data.gameId = 480;
        data.result = s.result;
        store->Broadcast(data);
        Step();
        EXPECT_EQ(console.text, s.line);
    }
}

// A received callback with a failed result leaves stats not ready, so the setters and resets
// return 0 and call nothing.
TEST_F(StoreStatsTest, FailedStatisticsLeaveEveryOperationAtZero) {
    Start();
    store_api::UserStatsReceived_t failed{};
    failed.gameId = 480;
    failed.result = 2;
    store->Broadcast(failed);
    Step();
    EXPECT_TRUE(console.Has("RequestStats - failed: 2\n"));
    EXPECT_EQ(CallNum("steam_set_stat_int", {Str("kills"), R(3)}), 0);
    EXPECT_EQ(CallNum("steam_reset_all_stats", {}), 0);
    EXPECT_EQ(store->CallCount("SetStat"), 0);
    EXPECT_EQ(store->CallCount("ResetAllStats"), 0);
}

TEST_F(StoreStatsTest, StatisticsReadAndWriteThroughTheClient) {
    Start();
    ReceiveStats();
    EXPECT_EQ(CallNum("steam_set_stat_int", {Str("kills"), R(7)}), 1);
    EXPECT_EQ(CallNum("steam_get_stat_int", {Str("kills")}), 7);
    EXPECT_EQ(CallNum("steam_set_stat_float", {Str("speed"), R(2.5)}), 1);
    EXPECT_EQ(CallNum("steam_get_stat_float", {Str("speed")}), 2.5);
    EXPECT_EQ(CallNum("steam_set_stat_avg_rate", {Str("rate"), R(6), R(3)}), 1);
    // The average rate is 6 over 3, which reads back as 2.
    EXPECT_EQ(CallNum("steam_get_stat_avg_rate", {Str("rate")}), 2);
    // A stat the fake store does not know reads as 0.
    EXPECT_EQ(CallNum("steam_get_stat_int", {Str("unknown")}), 0);
    EXPECT_EQ(CallNum("steam_clear_achievement", {Str("X")}), 1);
    EXPECT_EQ(CallNum("steam_reset_all_stats_achievements", {}), 1);
    // Resetting stats and achievements passes 1 to ResetAllStats, and the stat written earlier
    // then reads 0.
    EXPECT_EQ(CallsStartingWith(*store, "ResetAllStats"), std::vector<std::string>{"ResetAllStats(1)"});
    EXPECT_EQ(CallNum("steam_get_stat_int", {Str("kills")}), 0);
}

// Uploads made before the board's handle is known wait behind a single find, and the next Step
// sends them once the board is found.
TEST_F(StoreStatsTest, TwoUploadsToANewLeaderboardMakeOneFindAndAreSentNewestFirst) {
    store->boards["scores"] = {55, "scores", {}};
    Start();
    // Each upload returns a new post id counting from 1, whether it is queued or sent.
    EXPECT_EQ(CallNum("steam_upload_score", {Str("scores"), R(10)}), 1);
    EXPECT_EQ(CallNum("steam_upload_score_ext", {Str("scores"), R(20), R(1)}), 2);
    EXPECT_EQ(CallsStartingWith(*store, "FindLeaderboard"), std::vector<std::string>{"FindLeaderboard(scores)"});
    // Nothing is uploaded before Step, since the handle is not known yet.
    EXPECT_EQ(store->CallCount("UploadLeaderboardScore"), 0);

    Step();
    EXPECT_TRUE(console.Has("found leaderboard: scores\n"));
    // The queue is sent newest first: 20, then 10.
    EXPECT_NE(console.text.find("Sending queued LB post: scores, 20 \nSending queued LB post: scores, 10 \n"),
              std::string::npos)
        << console.text;
    // Queued uploads keep the best score, whatever force the script asked.
    EXPECT_EQ(CallsStartingWith(*store, "UploadLeaderboardScore"),
              (std::vector<std::string>{"UploadLeaderboardScore(scores,1,20,0,[])",
                                        "UploadLeaderboardScore(scores,1,10,0,[])"}));

    // Once known, the handle is used at once, with the force asked for.
    EXPECT_EQ(CallNum("steam_upload_score_ext", {Str("scores"), R(30), R(1)}), 3);
    // With the handle known, the script's force of 1 becomes method 2, while the queued uploads
    // went out with 1.
    EXPECT_EQ(store->calls.back(), "UploadLeaderboardScore(scores,2,30,0,[])");
    EXPECT_EQ(store->CallCount("FindLeaderboard"), 1);

    Step();
    const std::vector<Event> events = SweepEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].number, 69);
    // Events follow the order the results come back, so post 2 comes first; each carries its post
    // id so the script can match it.
    EXPECT_EQ(events[0].load, (std::map<std::string, std::string>{{"event_type", "leaderboard_upload"},
                                                                  {"lb_name", "scores"},
                                                                  {"success", "1"},
                                                                  {"updated", "1"},
                                                                  {"post_id", "2"},
                                                                  {"score", "20"}}));
    EXPECT_EQ(events[1]["post_id"], "1");
    EXPECT_EQ(events[2]["post_id"], "3");
    EXPECT_TRUE(console.Has("uploaded score 20 to lb scores - score was updated\n"));
}

// A failed find drops the board's queue: the queued upload is never sent and gives no event, and
// the download ends with status -1.
TEST_F(StoreStatsTest, ALeaderboardThatDoesNotExistEndsItsDownloadsWithStatusMinusOne) {
    Start();
    const double upload = CallNum("steam_upload_score", {Str("nowhere"), R(10)});
    const double download = CallNum("steam_download_scores", {Str("nowhere"), R(1), R(10)});
    EXPECT_EQ(upload, 1);
    EXPECT_GE(download, 0);
    Step();
    EXPECT_TRUE(console.Has("Failed to find leaderboard \"nowhere\"\n"));
    const std::vector<Event> events = SweepEvents();
    ASSERT_EQ(events.size(), 1u);
    // In this failure event, lb_name and entries hold "0" rather than text.
    EXPECT_EQ(events[0].load, (std::map<std::string, std::string>{{"event_type", "leaderboard_download"},
                                                                  {"id", ValueText(R(download))},
                                                                  {"status", "-1"},
                                                                  {"lb_name", "0"},
                                                                  {"num_entries", "0"},
                                                                  {"entries", "0"}}));
    EXPECT_EQ(store->CallCount("UploadLeaderboardScore"), 0);
    // The name is forgotten: the next operation starts a new find.
    CallNum("steam_upload_score", {Str("nowhere"), R(11)});
    // The second find shows that the failed name was not kept.
    EXPECT_EQ(store->CallCount("FindLeaderboard"), 2);
}

// The buffer's bytes up to its position become score details as 32-bit words, capped at 256 bytes.
TEST_F(StoreStatsTest, ScoreDetailsComeFromTheBufferUpToItsPositionAndAtMost256Bytes) {
    store->boards["b"] = {56, "b", {}};
    Start();
    CallNum("steam_create_leaderboard", {Str("b"), R(1), R(0)});
    Step();
    const int32_t handle = Buffer_New(512, BufferKind::Fixed, 1);
    Buffer_Standard* buffer = Buffer_Get(handle);
    // Filling the bytes with 1, 2, 3 and so on makes each word's byte order visible in the trace.
    for (int i = 0; i < 512; ++i) buffer->data[i] = static_cast<uint8_t>(i + 1);

    buffer->position = 5;
    // Five bytes become two words: bytes 1 to 4 give 04030201, and byte 5 is padded with zeros to
    // give 00000005, so the count is 2.
    CallNum("steam_upload_score_buffer", {Str("b"), R(1), R(handle)});
    EXPECT_EQ(store->calls.back(), "UploadLeaderboardScore(b,1,1,2,[04030201 00000005])");

    buffer->position = 300;
    console.text.clear();
    // 300 bytes are cut to 256, which gives 64 words; the ext force of 1 gives method 2.
    CallNum("steam_upload_score_buffer_ext", {Str("b"), R(2), R(handle), R(1)});
    EXPECT_EQ(console.text,
              "steam_upload_score_buffer: requested upload of 300 bytes was truncated to max of 256 bytes\n");
    EXPECT_NE(store->calls.back().find("UploadLeaderboardScore(b,2,2,64,[04030201 "), std::string::npos);

    buffer->position = 0;
    CallNum("steam_upload_score_buffer", {Str("b"), R(3), R(handle)});
    // Position 0 sends no details.
    EXPECT_EQ(store->calls.back(), "UploadLeaderboardScore(b,1,3,0,[])");

    console.text.clear();
    // A missing buffer index logs a line and still uploads the score, with no details.
    CallNum("steam_upload_score_buffer", {Str("b"), R(4), R(9999)});
    EXPECT_EQ(console.text, "buffer index 9999 does not exist - no data will be uploaded\n");
    EXPECT_EQ(store->calls.back(), "UploadLeaderboardScore(b,1,4,0,[])");
    Buffer_Free(handle);
}

// The entries text names each user with JSON escapes a decoder reads back,
// and a full download keeps every slot to itself.
TEST_F(StoreStatsTest, DownloadedEntriesBecomeJsonTextThatReadsBack) {
    // 250 entries with distinct users and falling scores; only entries 0 and 99 carry details.
    fake_store::Board board{57, "top", {}};
    for (int i = 0; i < 250; ++i) {
        fake_store::BoardEntry e;
        e.user = 1000 + static_cast<uint64_t>(i);
        e.score = 5000 - i;
        // The two detail words make 8 bytes, and their base64 is the data text checked below.
        if (i == 0 || i == 99) e.details = {0x64636261, 0x00000065};
        board.entries.push_back(e);
    }
    store->boards["top"] = board;
    // Mended: only '"' and '\' were escaped, so these names broke the text.
    const std::string tricky = "Quote\" Back\\ Line\nTab\tBell\x07 end";
    store->friendNames[1000] = tricky;
    store->friendNames[1001] = "plain";
    Start();
    // 250 entries are asked for, but the event holds 100, the most a download keeps.
    const double id = CallNum("steam_download_scores", {Str("top"), R(1), R(250)});
    Step();  // found: the download goes out
    EXPECT_TRUE(console.Has("Sending queued LB get: top, ")) << console.text;
    Step();  // its result fills the payload
    EXPECT_TRUE(console.Has("got scores for lb:top 100 entries\n")) << console.text;
    const std::vector<Event> events = SweepEvents();
    ASSERT_EQ(events.size(), 1u);
    const Event& e = events[0];
    EXPECT_EQ(e["event_type"], "leaderboard_download");
    EXPECT_EQ(e["id"], ValueText(R(id)));
    EXPECT_EQ(e["status"], "0");
    EXPECT_EQ(e["lb_name"], "top");
    EXPECT_EQ(e["num_entries"], "100");

    // The text is parsed with json-c so the test sees that the escapes read back to the raw name.
    json_object* tree = json_tokener_parse(e["entries"].c_str());
    ASSERT_NE(tree, nullptr) << e["entries"];
    json_object* entries = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(tree, "entries", &entries));
    ASSERT_EQ(json_object_array_length(entries), 100u);
    auto field = [&](size_t i, const char* key) -> json_object* {
        json_object* value = nullptr;
        json_object_object_get_ex(json_object_array_get_idx(entries, i), key, &value);
        return value;
    };
    EXPECT_EQ(json_object_get_string(field(0, "name")), tricky);
    EXPECT_STREQ(json_object_get_string(field(1, "name")), "plain");
    // User 1002 has no friend name, so its name is empty text.
    EXPECT_STREQ(json_object_get_string(field(2, "name")), "");
    for (size_t i = 0; i < 100; ++i) {
        EXPECT_EQ(json_object_get_int(field(i, "score")), 5000 - static_cast<int>(i)) << i;
        // Ranks count from 1 in score order.
        EXPECT_EQ(json_object_get_int(field(i, "rank")), static_cast<int>(i) + 1) << i;
    }
    // Mended: the client's entry structure is 32 bytes; written into the
    // 28-byte slots, the last entry's content handle overwrote the first
    // entry's detail count.
    EXPECT_STREQ(json_object_get_string(field(0, "data")), "YWJjZGUAAAA=");
    // Entry 99 is the last of the 100 slots, and both ends carry the same detail data.
    EXPECT_STREQ(json_object_get_string(field(99, "data")), "YWJjZGUAAAA=");
    // Entries without details have no data key at all.
    EXPECT_EQ(field(1, "data"), nullptr);
    json_object_put(tree);
}

// Builds a raw payload by hand and checks the exact text that the formatter produces.
TEST_F(StoreStatsTest, TheEntriesTextHasItsFixedForm) {
    std::vector<uint8_t> payload(kLeaderboardPayloadSize, 0);
    // An empty payload gives an empty array and needs no names, so nullptr is passed for the name
    // callback.
    EXPECT_EQ(Leaderboard_EntriesText(payload.data(), nullptr), "{\n\"entries\": [\n]}");
    const int32_t count = 2;
    // The count at kPayloadCount says there are two entries, and only the first gets a score and
    // rank written.
    std::memcpy(&payload[kPayloadCount], &count, 4);
    const int32_t score = 12, rank = 3, words = 1, word = 0x41414141;
    // The score sits 12 bytes and the rank 8 bytes into an entry.
    std::memcpy(&payload[kPayloadEntries + 12], &score, 4);
    std::memcpy(&payload[kPayloadEntries + 8], &rank, 4);
    // The second entry's detail block starts with a word count of 1 and then one word; the base64
    // of its 4 bytes becomes the data text.
    std::memcpy(&payload[kPayloadDetails + kPayloadDetailSize], &words, 4);
    std::memcpy(&payload[kPayloadDetails + kPayloadDetailSize + 4], &word, 4);
    EXPECT_EQ(Leaderboard_EntriesText(payload.data(), [](uint64_t) -> const char* { return "n"; }),
              "{\n\"entries\": [\n"
              "{ \"name\":\"n\" , \"score\":12 , \"rank\":3 },\n"
              "{ \"name\":\"n\" , \"score\":0 , \"rank\":0, \"data\":\"QUFBQQ==\" }\n"
              "]}");
}

// One simulated IO failure makes the find go out again within the same step, and the queued upload
// waits for the second result.
TEST_F(StoreStatsTest, AFindThatFailsWithAnIoErrorIsIssuedAgain) {
    store->boards["again"] = {58, "again", {}};
    store->ioFailuresForFinds = 1;
    Start();
    CallNum("steam_upload_score", {Str("again"), R(9)});
    Step();
    EXPECT_TRUE(console.Has("IO Error finding leaderboard \"again\" - retrying\n"));
    EXPECT_EQ(store->CallCount("FindLeaderboard"), 2);
    EXPECT_EQ(store->CallCount("UploadLeaderboardScore"), 0);
    Step();
    EXPECT_EQ(CallsStartingWith(*store, "UploadLeaderboardScore"),
              std::vector<std::string>{"UploadLeaderboardScore(again,1,9,0,[])"});
}

// Without a logged-on user, create returns 0 and upload and download return -1, each logging one
// line.
TEST_F(StoreStatsTest, LeaderboardOperationsNeedALoggedOnUser) {
    store->loggedOn = false;
    Start();
    EXPECT_EQ(CallNum("steam_create_leaderboard", {Str("b"), R(1), R(0)}), 0);
    EXPECT_EQ(CallNum("steam_upload_score", {Str("b"), R(1)}), -1);
    EXPECT_EQ(CallNum("steam_download_friends_scores", {Str("b")}), -1);
    EXPECT_EQ(console.text,
              "Create leaderboard failed: must be logged on\nUpload score failed: must be logged on\n"
              "Download scores failed: must be logged on\n");
    store->loggedOn = true;
    EXPECT_EQ(CallNum("steam_create_leaderboard", {Str("b"), R(1), R(0)}), 1);
    // Creating the same name twice still reports 1 but makes only one FindOrCreate call.
    EXPECT_EQ(CallNum("steam_create_leaderboard", {Str("b"), R(1), R(0)}), 1);
    EXPECT_EQ(CallsStartingWith(*store, "FindOrCreateLeaderboard"),
              std::vector<std::string>{"FindOrCreateLeaderboard(b,1,0)"});
    // The first post id is still 1: a refused upload uses none.
    EXPECT_EQ(CallNum("steam_upload_score", {Str("b"), R(1)}), 1);
}

}  // namespace

}  // namespace services_store_user_stats_test
