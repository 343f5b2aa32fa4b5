// The achievement and score post queue: its cache file byte for byte, a cut
// or overfull file, the state machine's timing after a failed post, the
// shut-down save, the achievement and cloud builtins on this platform and
// the cloud finish routine.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/net/async_request.h"
#include "engine/script/builtin_registry.h"
#include "engine/services/platform_services/achievement_builtins.h"
#include "tests/builtin_by_name.h"
#include "tests/services/services_fixture.h"

namespace services_achievement_queue_test {

using namespace services_test;
using test_support::CallNum;

namespace {

using Bytes = std::vector<uint8_t>;

// Put appends v as four bytes, lowest first, so 1234 (0x04D2) goes out as D2 04 00 00.
void Put(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// PutRecord writes one cache record: a four-byte kind, the name's bytes plus a terminating zero,
// then a four-byte value. "abc" takes 4 + 4 + 4 bytes.
void PutRecord(Bytes& b, uint32_t kind, const std::string& name, uint32_t value) {
    Put(b, kind);
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    Put(b, value);
}

// The example of two records: a score of 1234 for "four" and an achievement
// of 50.0 for "abc": 13 + 12 bytes.
Bytes TwoRecords() {
    Bytes b;
    PutRecord(b, 1, "four", 1234);
    // The value field holds whatever uint32_t AchievementValue_Float yields for 50.0f. The loaded
    // tail is compared against the same call, not against a plain 50.
    PutRecord(b, 2, "abc", AchievementValue_Float(50.0f));
    return b;
}

// QueueNames walks from head along next pointers, so names come out front first. An empty queue
// gives an empty vector.
std::vector<std::string> QueueNames() {
    std::vector<std::string> names;
    for (const AchievementPost* e = AchievementQueue_State().head; e != nullptr; e = e->next) names.push_back(e->name);
    return names;
}

class AchievementQueueTest : public ServicesTest {
protected:
    // The cache lives directly in the fixture's save area under the fixed name that the first test
    // checks.
    std::filesystem::path CacheFile() const { return std::filesystem::path(saveArea_) / "playerachievementcache.dat"; }
    // The save area is created first, because the fixture may not have made it yet. The ofstream
    // temporary is closed at the end of its statement, so the bytes are on disk before any load.
    void WriteCache(const Bytes& b) const {
        std::filesystem::create_directories(saveArea_);
        std::ofstream(CacheFile(), std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                           static_cast<std::streamsize>(b.size()));
    }
    // ReadCache returns the whole file. A missing file gives an empty vector, because the failed
    // stream yields an empty iterator range.
    Bytes ReadCache() const {
        std::ifstream in(CacheFile(), std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(AchievementQueueTest, TheCacheFileRoundTripsByteForByte) {
    EXPECT_EQ(AchievementCache_FileName(), "playerachievementcache.dat");
    const Bytes file = TwoRecords();
    ASSERT_EQ(file.size(), 25u);
    WriteCache(file);
    // The 25 bytes load as two nodes, linked both ways in file order.
    AchievementCache_Load();
    const AchievementQueueState& q = AchievementQueue_State();
    ASSERT_EQ(q.count, 2);
    EXPECT_EQ(q.head->kind, 1);
    EXPECT_EQ(q.head->name, "four");
    EXPECT_EQ(static_cast<int32_t>(q.head->value), 1234);
    EXPECT_EQ(q.tail->kind, 2);
    EXPECT_EQ(q.tail->name, "abc");
    EXPECT_EQ(q.tail->value, AchievementValue_Float(50.0f));
    EXPECT_EQ(q.head->next, q.tail);
    EXPECT_EQ(q.tail->previous, q.head);

    // The file is removed before saving, so matching bytes can only come from
    // AchievementCache_Save and not from the file WriteCache left.
    std::filesystem::remove(CacheFile());
    AchievementCache_Save();
    EXPECT_EQ(ReadCache(), file);
    // A second load into a queue that holds entries changes nothing.
    AchievementCache_Load();
    EXPECT_EQ(AchievementQueue_State().count, 2);
}

TEST_F(AchievementQueueTest, AFileCutInsideARecordLoadsItsWholeRecordsOnly) {
    const Bytes whole = TwoRecords();
    // Every cut from 1 to 24 bytes is tried. The first record ends at byte 13, so cuts 13 to 24
    // hold exactly one whole record and shorter cuts hold none.
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        // The reset empties the queue between rounds, since a load into a queue with entries adds
        // nothing.
        PlatformServices_Reset();
        // Mended: the last, incomplete record was read past the end of the file.
        WriteCache(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        AchievementCache_Load();
        EXPECT_EQ(AchievementQueue_State().count, cut >= 13 ? 1 : 0) << "cut at " << cut;
    }
}

TEST_F(AchievementQueueTest, TheQueueHoldsAtMost2048Posts) {
    Bytes file;
    // There are 2050 records, named n0 to n2049, each 4 + name + 1 + 4 bytes, in one file.
    for (int i = 0; i < 2050; ++i) PutRecord(file, 1, "n" + std::to_string(i), static_cast<uint32_t>(i));
    WriteCache(file);
    AchievementCache_Load();
    // Mended: it took one more than its limit.
    EXPECT_EQ(AchievementQueue_State().count, 2048);
    // The first 2048 are kept in file order, so n2047 is the tail and n2048 and n2049 are never
    // queued.
    EXPECT_EQ(AchievementQueue_State().tail->name, "n2047");
    // An add at the limit is refused as well: count and tail stay as they were.
    AchievementQueue_Add(1, "refused", 1);
    EXPECT_EQ(AchievementQueue_State().count, 2048);
    EXPECT_EQ(AchievementQueue_State().tail->name, "n2047");
}

TEST_F(AchievementQueueTest, AFailedPostWaits600TicksBehindTheOthers) {
    WriteCache(TwoRecords());
    AchievementCache_Load();
    // Unavailable: nothing moves, however often it ticks.
    for (int i = 0; i < 3; ++i) AchievementQueue_Tick();
    EXPECT_EQ(log_.text, "");

    // Once the service is available, one tick posts the head ("four"). The state then stays
    // Posting until a result is set.
    Achievements_SetAvailable(true);
    AchievementQueue_Tick();
    EXPECT_EQ(log_.text, "Post High Score four\n");
    EXPECT_EQ(AchievementQueue_State().state, AchievementState::Posting);
    AchievementQueue_Tick();
    EXPECT_EQ(AchievementQueue_State().state, AchievementState::Posting) << "waits for the platform's answer";

    // The test sets the platform's result directly through AchievementQueue_SetState; the next
    // tick reacts to it.
    AchievementQueue_SetState(AchievementState::Failed);
    AchievementQueue_Tick();  // tick 0 sees the failure
    // The failed post is moved behind the other, current is cleared and the cache is rewritten in
    // the new order at once.
    EXPECT_EQ(QueueNames(), (std::vector<std::string>{"abc", "four"}));
    EXPECT_EQ(AchievementQueue_State().current, nullptr);
    Bytes moved;
    PutRecord(moved, 2, "abc", AchievementValue_Float(50.0f));
    PutRecord(moved, 1, "four", 1234);
    EXPECT_EQ(ReadCache(), moved) << "saved in the new order";
    // Each of the next 600 ticks lowers waitTicks by one, from 599 to 0, while the state stays
    // Waiting.
    for (int tick = 1; tick <= 600; ++tick) {
        AchievementQueue_Tick();
        ASSERT_EQ(AchievementQueue_State().waitTicks, 600 - tick) << tick;
        ASSERT_EQ(AchievementQueue_State().state, AchievementState::Waiting) << tick;
    }
    log_.text.clear();
    // Tick 601 finds the wait spent and only returns to Idle. Posting waits for the following
    // tick, so a failure delays the next post until tick 602.
    AchievementQueue_Tick();  // tick 601
    EXPECT_EQ(AchievementQueue_State().state, AchievementState::Idle);
    EXPECT_EQ(log_.text, "");
    AchievementQueue_Tick();  // tick 602
    EXPECT_EQ(log_.text, "Post Achievement abc\n");

    // Posted removes the head ("abc") and rewrites the cache holding "four" alone.
    AchievementQueue_SetState(AchievementState::Posted);
    AchievementQueue_Tick();
    EXPECT_EQ(QueueNames(), (std::vector<std::string>{"four"}));
    EXPECT_EQ(AchievementQueue_State().state, AchievementState::Idle);
    Bytes left;
    PutRecord(left, 1, "four", 1234);
    EXPECT_EQ(ReadCache(), left);
}

TEST_F(AchievementQueueTest, APostOfAnUnknownKindIsDroppedAndCostsAWait) {
    Bytes file;
    // Kind 9 is neither the score kind 1 nor the achievement kind 2.
    PutRecord(file, 9, "odd", 0);
    PutRecord(file, 1, "next", 5);
    WriteCache(file);
    AchievementCache_Load();
    Achievements_SetAvailable(true);
    // One tick drops the unknown post without a log line and still enters Waiting with the full
    // 600 ticks, just as a failure would.
    AchievementQueue_Tick();
    EXPECT_EQ(QueueNames(), (std::vector<std::string>{"next"}));
    EXPECT_EQ(AchievementQueue_State().state, AchievementState::Waiting);
    EXPECT_EQ(AchievementQueue_State().waitTicks, 600);
    EXPECT_EQ(log_.text, "");
}

TEST_F(AchievementQueueTest, ShutDownSavesPendingPostsAndLeavesTheFileOfAnEmptyQueue) {
    WriteCache(TwoRecords());
    AchievementCache_Load();
    // With the file removed, the file that follows shutdown must be written by shutdown itself.
    std::filesystem::remove(CacheFile());
    PlatformServices_Shutdown();
    EXPECT_EQ(ReadCache(), TwoRecords());
    EXPECT_EQ(AchievementQueue_State().count, 0) << "the service state is forgotten";

    // A whole 10-byte record: kind 1, name "x", value 2. Shutting down with an empty queue must
    // leave it untouched rather than overwrite it.
    const Bytes old = {1, 0, 0, 0, 'x', 0, 2, 0, 0, 0};
    WriteCache(old);
    PlatformServices_Shutdown();
    EXPECT_EQ(ReadCache(), old);
}

// ---- The builtins ---------------------------------------------------------------

class AchievementBuiltinsTest : public AchievementQueueTest {
protected:
    // Registered functions are freed so that the registrar in each test starts from an empty
    // table.
    void SetUp() override {
        AchievementQueueTest::SetUp();
        Function_FreeAll();
    }
    // Async requests and data structures are freed before the functions, then the base teardown
    // runs.
    void TearDown() override {
        AsyncRequest_FreeAll();
        FreeAllDataStructures();
        Function_FreeAll();
        AchievementQueueTest::TearDown();
    }
};

TEST_F(AchievementBuiltinsTest, TheRegistrarLoadsTheSavedPostsAndTheServiceStaysUnavailable) {
    WriteCache(TwoRecords());
    InitDrovanFunctions();
    EXPECT_EQ(AchievementQueue_State().count, 2);
    EXPECT_EQ(CallNum("achievement_available", {}), 0);
    EXPECT_EQ(CallNum("Drovan_AchievementsAvailable", {}), 0);
    EXPECT_EQ(CallNum("achievement_post", {Text("win"), Real(50)}), 0);
    EXPECT_EQ(CallNum("achievement_post_score", {Text("board"), Real(10)}), 0);
    EXPECT_EQ(AchievementQueue_State().count, 2) << "nothing is posted or queued";
    // 700 ticks is more than the 600-tick wait, yet the file keeps both records, because nothing
    // is posted while the service is unavailable.
    for (int i = 0; i < 700; ++i) PlatformServices_Tick();
    EXPECT_EQ(ReadCache(), TwoRecords());
    EXPECT_EQ(CallNum("achievement_event", {Text("e")}), 0);
    EXPECT_TRUE(log_.Has("Calling F_Drovan_AchievementEvent\n"));
    EXPECT_EQ(log_.text.find("Post "), std::string::npos);
}

TEST_F(AchievementBuiltinsTest, PostsCheckTheirArguments) {
    InitDrovanFunctions();
    // A value holding int32 50 rather than a real, so that the type check on the second argument
    // is exercised.
    ScriptValue int32 = ScriptValue::Undefined();
    int32.setInt32(50);
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        const char* error;  // "" for none
    } cases[] = {
        {"achievement_post", {Text("a"), Real(50)}, ""},
        {"achievement_post", {Text("a"), int32}, "Illegal argument type"},
        {"achievement_post_score", {Text("a"), Text("10")}, "Illegal argument type"},
        {"Drovan_PostScore", {Real(1), Real(10)}, "Illegal argument type"},
        {"achievement_increment", {Text("a")}, "Illegal argument count"},
        {"Drovan_PostAchievement", {Text("a"), Real(1), Real(2)}, "Illegal argument count"},
    };
    for (Case& k : cases) {
        log_.text.clear();
        // Every call returns 0, whether accepted or rejected. The args are moved because each case
        // is used once.
        EXPECT_EQ(CallNum(k.name, std::move(k.args)), 0) << k.name;
        // A rejected call must log its error text. An accepted one must log nothing at all.
        if (k.error[0] != '\0') {
            EXPECT_TRUE(log_.Has(k.error)) << k.name << " " << k.error << "\n" << log_.text;
        } else {
            EXPECT_EQ(log_.text, "") << k.name;
        }
    }
    // With a service available the posts wait in the queue.
    Achievements_SetAvailable(true);
    // With the service available, both posts are queued in call order behind an otherwise empty
    // queue.
    EXPECT_EQ(CallNum("achievement_post", {Text("win"), Real(50)}), 0);
    EXPECT_EQ(CallNum("achievement_post_score", {Text("board"), Real(10)}), 0);
    EXPECT_EQ(QueueNames(), (std::vector<std::string>{"win", "board"}));
}

TEST_F(AchievementBuiltinsTest, CloudRequestsTakeIdsOfTheirOwn) {
    InitDrovanFunctions();
    std::filesystem::create_directories(saveArea_);
    std::ofstream(std::filesystem::path(saveArea_) / "save.txt") << "progress";
    // The string save takes the first id; each later request takes the next one.
    const double first = CallNum("cloud_string_save", {Text("data"), Text("description")});
    // Mended: the next request took the same id.
    EXPECT_EQ(AsyncRequest_NextId(), first + 1);
    EXPECT_EQ(CallNum("cloud_synchronise", {}), first + 1);
    EXPECT_EQ(CallNum("cloud_file_save", {Text("save.txt"), Text("my save")}), first + 2);
    EXPECT_EQ(AsyncRequest_NextId(), first + 3);

    log_.text.clear();
    // The failing calls (missing file, wrong types, wrong count) return 0 and take no id, so the
    // next id stays at first + 3.
    EXPECT_EQ(CallNum("cloud_file_save", {Text("missing.txt"), Text("d")}), 0);
    EXPECT_TRUE(log_.Has("ERROR!!! :: Failed to open file: missing.txt\n"));
    EXPECT_EQ(CallNum("cloud_string_save", {Real(1), Real(2)}), 0);
    EXPECT_TRUE(log_.Has("Illegal argument type"));
    EXPECT_EQ(CallNum("cloud_string_save", {Text("only one")}), 0);
    EXPECT_TRUE(log_.Has("Illegal argument count"));
    EXPECT_EQ(AsyncRequest_NextId(), first + 3);
}

// MapTexts flattens a ds_map into key-to-text pairs. Strings are kept as text, other values become
// the int of their real, and a null key becomes "". An unknown handle gives an empty map.
std::map<std::string, std::string> MapTexts(int32_t handle) {
    std::map<std::string, std::string> out;
    if (CDS_Map* map = DsMap_Table().Get(handle)) {
        map->ForEach([&](const MapEntry* e) {
            const char* key = ScriptValue_Text(&e->key);
            out[key ? key : ""] = e->value.is(ValueKind::String) ? ScriptValue_Text(&e->value)
                                                                 : std::to_string(static_cast<int>(e->value.real));
        });
    }
    return out;
}

// Status 0 splits the payload at the offset: the head becomes the description and the rest becomes
// resultString. Status -1 puts the rest into errorString and leaves description at 0. At offset 10
// the rest is empty and resultString stays 0. Status 2 fills neither string.
TEST_F(AchievementBuiltinsTest, TheCloudFinishRoutineSplitsThePayloadWithoutReadingPastIt) {
    struct Case {
        int32_t status;
        int32_t offset;
        std::map<std::string, std::string> map;
    } cases[] = {
        {0, 4, {{"errorString", "0"}, {"resultString", "RESULT"}, {"status", "0"}, {"description", "desc"}}},
        {-1, 4, {{"errorString", "RESULT"}, {"resultString", "0"}, {"status", "-1"}, {"description", "0"}}},
        {0, 10, {{"errorString", "0"}, {"resultString", "0"}, {"status", "0"}, {"description", "descRESULT"}}},
        {2, 4, {{"errorString", "0"}, {"resultString", "0"}, {"status", "2"}, {"description", "desc"}}},
    };
    for (Case& k : cases) {
        // Ten payload bytes and nothing after them.
        auto* record = new HTTP_REQ_CONTEXT(nullptr, 10, CloudAsync_Finish, nullptr, nullptr, false);
        std::memcpy(record->data, "descRESULT", 10);
        // bytesReceived is the offset at which the payload is split.
        record->bytesReceived = k.offset;
        record->status = k.status;
        log_.text.clear();
        int32_t map = -1;
        EXPECT_EQ(CloudAsync_Finish(record, nullptr, &map), kEventCloud);
        // Mended: the payload was written with "%s" past its ten bytes.
        EXPECT_EQ(log_.text, "CloudFuncAsync. nDownloadBufferSize: 10. nDownloadOffset: " + std::to_string(k.offset) +
                                 ". Buffer: descRESULT.\n");
        // The id differs for each record, so it is added to the expected map only after the record
        // exists.
        k.map["id"] = std::to_string(record->id);
        EXPECT_EQ(MapTexts(map), k.map) << k.status << "/" << k.offset;
        // Each round's map is destroyed so that handles do not pile up across cases.
        AsyncEvent_DestroyMap(map);
    }
}

}  // namespace

}  // namespace services_achievement_queue_test
