/*
 * Checks how each step hands queued asynchronous records to an object's Other events. Maps can be
 * posted from the test thread, from inside an event, or from another thread. They run in post
 * order with async_load naming the map, and afterwards the map is freed and async_load is cleared.
 * Hooks copy the map's "tag" entry so that order and content can be compared with g_Log. HTTP
 * records, progress reports, record ids, the sweep and FreeAllDataStructures are covered too.
 */
#include <atomic>
#include <thread>

#include "engine/data/ds_map.h"
#include "engine/net/network_event_map.h"
#include "tests/runner/step_fixture.h"

namespace runner_async_test {

using namespace step_test;

namespace {


// One room with one instance of an object that has the asynchronous events
// 60 to 75 (the hook logs async_load's "tag" entry).
gamepack::GameDescription AsyncGame() {
    std::vector<gamepack::ObjectEventDesc> events;
    // One kHook handler is added for each number from 60 to 75. Numbers 65 and 68 are among them
    // yet log nothing when posted, so an event on the object is not enough for a record to reach
    // it.
    for (int n = 60; n <= 75; ++n) events.push_back(Ev(EventType::Other, n, kHook));
    return OneObjectOneRoom(std::move(events));
}

// The map goes into the shared data-structure table and only its handle is posted. The tests
// expect the queue to destroy it after delivery, which leaves DsMap_CountUsed at 0.
int32_t NewMap(const char* tag) {
    CDS_Map* m = new CDS_Map();
    m->AddByName("tag", tag, 0);
    return DsMap_AllocIndex(m);
}

CDS_Map* MapAt(int32_t handle) { return DsMap_Table().Get(handle); }

// The text under "tag" in the map async_load names, or "-".
std::string CurrentTag() {
    CDS_Map* m = MapAt(AsyncLoad_Map());
    if (!m) return "-";
    ScriptValue key;
    ScriptValue_MakeString(&key, "tag");
    MapEntry* e = m->Find(&key);
    ScriptValue_Free(&key);
    // A missing entry or a non-string one yields "?", which tells it apart from the "-" returned
    // when there is no map.
    if (!e || !e->value.is(ValueKind::String)) return "?";
    return ScriptValue_Text(&e->value);
}

int g_Cleanups = 0;
// Result callback that returns 0. A finished record using it runs no event in the tests below, yet
// its cleanup still runs.
int32_t ResultNothing(HTTP_REQ_CONTEXT*, void*, int32_t*) { return 0; }
void CountCleanup(HTTP_REQ_CONTEXT*) { ++g_Cleanups; }

}  // namespace

TEST_F(StepTest, MapPostedFromAnotherThreadRunsInTheNextStep) {
    Start(AsyncGame());
    std::vector<std::string> tags;
    int32_t seenMap = -1;
    g_Hook = [&](CInstance*) {
        tags.push_back(CurrentTag());
        seenMap = AsyncLoad_Map();
    };
    // The producer is joined before the step, so both records are already queued when the single
    // DoAStep runs.
    std::thread producer([] {
        AsyncEvent_PostMap(NewMap("first"), 63);
        AsyncEvent_PostMap(NewMap("second"), 72);
    });
    producer.join();
    g_Log.clear();
    DoAStep();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"7.63:obj_a#100001", "7.72:obj_a#100001"}));
    EXPECT_EQ(tags, (std::vector<std::string>{"first", "second"}));
    // The map is destroyed after the event and async_load is cleared.
    EXPECT_EQ(MapAt(seenMap), nullptr);
    EXPECT_EQ(AsyncLoad_Map(), -1);
    EXPECT_EQ(AsyncRequest_Count(), 0);
    g_Log.clear();
    DoAStep();
    EXPECT_TRUE(g_Log.empty());
}

TEST_F(StepTest, RecordPostedDuringAnAsyncEventIsHandledInTheSamePass) {
    Start(AsyncGame());
    g_Hook = [](CInstance*) {
        // Posting from inside event 63 adds a record that the same step still reaches, so 75
        // follows 63 without another DoAStep.
        if (CurrentEvent.eventNumber == 63) AsyncEvent_PostMap(NewMap("inner"), 75);
    };
    AsyncEvent_PostMap(NewMap("outer"), 63);
    g_Log.clear();
    DoAStep();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"7.63:obj_a#100001", "7.75:obj_a#100001"}));
}

TEST_F(StepTest, EventNumbersOutsideTheAsyncSetRunNothing) {
    Start(AsyncGame());
    // 0, 59 and 76 lie outside the object's events, while 65 and 68 lie inside but still run
    // nothing. Every record is removed anyway and its map freed.
    for (int32_t n : {0, 59, 65, 68, 76}) AsyncEvent_PostMap(NewMap("x"), n);
    g_Log.clear();
    DoAStep();
    EXPECT_TRUE(g_Log.empty());
    EXPECT_EQ(AsyncRequest_Count(), 0);
    EXPECT_EQ(DsMap_CountUsed(), 0) << "every posted map is destroyed";
}

TEST_F(StepTest, ResultWithoutEventStillCleansUpTheRecord) {
    Start(AsyncGame());
    g_Cleanups = 0;
    // Constructing the record enters it in the request list and allocates a header map. The handle
    // is kept so the test can check the map is freed with the record.
    auto* record = new HTTP_REQ_CONTEXT("http://example.invalid/", 16, ResultNothing, CountCleanup, nullptr, false);
    const int32_t headers = record->headerMap;
    EXPECT_NE(MapAt(headers), nullptr);
    EXPECT_EQ(record->data[0], 0xFF);
    // Setting Finished lets the next step take the record. ResultNothing gives no event, but
    // CountCleanup runs exactly once.
    record->state = AsyncState::Finished;
    g_Log.clear();
    DoAStep();
    EXPECT_TRUE(g_Log.empty());
    EXPECT_EQ(g_Cleanups, 1);
    EXPECT_EQ(AsyncRequest_Count(), 0);
    EXPECT_EQ(MapAt(headers), nullptr) << "the header map goes with the record";
}

TEST_F(StepTest, ProgressRecordReportsOncePerStepUntilItFinishes) {
    Start(AsyncGame());
    std::vector<std::string> urls;
    g_Hook = [&](CInstance*) {
        if (CurrentEvent.eventNumber != 62) return;
        CDS_Map* m = MapAt(AsyncLoad_Map());
        ASSERT_NE(m, nullptr);
        ScriptValue key;
        ScriptValue_MakeString(&key, "sizeDownloaded");
        MapEntry* e = m->Find(&key);
        ScriptValue_Free(&key);
        ASSERT_NE(e, nullptr);
        urls.push_back(std::to_string(static_cast<int>(e->value.real)));
    };
    auto* record = new HTTP_REQ_CONTEXT("u", 0, ResultNothing, nullptr, nullptr, false);
    // A finished record behind it makes the walk restart from the head.
    AsyncEvent_PostMap(NewMap("done"), 60);
    record->state = AsyncState::Progress;
    // The byte count reaches the hook as the map's "sizeDownloaded" entry, so steps with 10 and
    // then 20 give the urls "10" and "20".
    record->bytesReceived = 10;
    g_Log.clear();
    DoAStep();
    EXPECT_EQ(Matching("7.62:").size(), 1u);
    record->bytesReceived = 20;
    DoAStep();
    EXPECT_EQ(urls, (std::vector<std::string>{"10", "20"}));
    // Once the record is finished, no further event 62 runs: the count stays at the 2 from the two
    // progress steps, and the record leaves the list.
    record->state = AsyncState::Finished;
    DoAStep();
    EXPECT_EQ(Matching("7.62:").size(), 2u);
    EXPECT_EQ(AsyncRequest_Count(), 0);
}

TEST_F(StepTest, RecordIdsRiseAcrossRecordKinds) {
    // Runs without Start. Ids come from one counter shared by HTTP records, posted maps and posted
    // callbacks, so the three records get first, first + 1 and first + 2.
    const int32_t first = AsyncRequest_NextId();
    auto* a = new HTTP_REQ_CONTEXT("a", 0, nullptr, nullptr, nullptr, false);
    AsyncEvent_PostMap(NewMap("m"), 63);
    AsyncEvent_PostCallback(ResultNothing, nullptr);
    EXPECT_EQ(a->id, first);
    EXPECT_EQ(AsyncRequest_FindById(first + 1)->id, first + 1);
    EXPECT_NE(AsyncRequest_FindById(first + 2), nullptr);
    EXPECT_EQ(AsyncRequest_NextId(), first + 3);
    // Inactive records are passed over by the sweep.
    a->active = false;
    a->state = AsyncState::Finished;
    // Sweeping with no instance removes the two queued posts and keeps the inactive HTTP record,
    // which leaves one.
    AsyncEvent_Sweep(nullptr);
    EXPECT_EQ(AsyncRequest_Count(), 1);
}

TEST_F(StepTest, PostsFromAnotherThreadDuringStepsAllArriveInOrder) {
    Start(AsyncGame());
    std::vector<std::string> tags;
    g_Hook = [&](CInstance*) { tags.push_back(CurrentTag()); };
    constexpr int kPosts = 300;
    std::atomic<bool> done{false};
    // The producer posts 300 maps while this thread keeps stepping, so posts and deliveries
    // interleave. After the join, one more step drains whatever is left.
    std::thread producer([&] {
        for (int i = 0; i < kPosts; ++i) AsyncEvent_PostMap(NewMap(std::to_string(i).c_str()), 63);
        done = true;
    });
    while (!done) DoAStep();
    producer.join();
    DoAStep();
    ASSERT_EQ(tags.size(), static_cast<size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) EXPECT_EQ(tags[static_cast<size_t>(i)], std::to_string(i));
    EXPECT_EQ(DsMap_CountUsed(), 0);
}

TEST(FreeAllDataStructuresTest, ForgetsTheMapsHeldOutsideTheTables) {
    const int32_t asyncMap = NewMap("async");
    const int32_t networkMap = NewMap("network");
    AsyncLoad_SetMap(asyncMap);
    NetworkEventMap_Set(networkMap);
    // async_load and the network event map hold map handles outside any table. Freeing everything
    // must destroy both maps and reset both handles to -1.
    FreeAllDataStructures();
    EXPECT_EQ(AsyncLoad_Map(), -1);
    EXPECT_EQ(NetworkEventMap_Handle(), -1);
    EXPECT_EQ(MapAt(asyncMap), nullptr);
    EXPECT_EQ(MapAt(networkMap), nullptr);
}

}  // namespace runner_async_test
