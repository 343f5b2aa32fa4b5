/*
 * Tests the timeline registry and its moments: sorted insertion and lookup of moment times, adding
 * versus replacing a moment's action, running a moment as a script or as event code, bounds checks
 * when loading an event image, and table naming and deletion. The fixture registers three compiled
 * functions, maps script slots 0 and 1 to the first two, resets the timeline registry and seeds
 * CurrentEvent. Each callback appends a snapshot of CurrentEvent to g_Runs, so a test can check
 * both what ran and the event context it ran under. TearDown resets the code source and
 * CurrentEvent so later tests start from defaults.
 */
#include "engine/instance/timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/instance/event.h"
#include "engine/script/code.h"
#include "engine/script/current_event.h"
#include "engine/script/script.h"
#include "tests/compiled_code_source.h"
#include "tests/engine_fixture.h"

namespace script_timeline_test {

namespace {

// One recorded callback run: a label plus the CurrentEvent type, number and object index seen at
// the moment of the call.
struct MomentRun {
    std::string what;
    int32_t eventType;
    int32_t eventNumber;
    int32_t objectIndex;
};
// Shared by all callbacks and cleared in SetUp, so each test sees only its own runs.
std::vector<MomentRun> g_Runs;

// Snapshots CurrentEvent at call time, which is how the tests observe the event context that
// TimeLine_PerformMoment sets up.
void Record(const char* what) {
    g_Runs.push_back({what, CurrentEvent.eventType, CurrentEvent.eventNumber, CurrentEvent.objectIndex});
}

// Matches the compiled-script signature and returns the result slot untouched; only the recorded
// run matters.
ScriptValue* ScriptA(DVObjectBase*, DVObjectBase*, ScriptValue* r, int32_t, ScriptValue**) {
    Record("script A");
    return r;
}
ScriptValue* ScriptB(DVObjectBase*, DVObjectBase*, ScriptValue* r, int32_t, ScriptValue**) {
    Record("script B");
    return r;
}
void EventCode(DVObjectBase*, DVObjectBase*) { Record("event code"); }

// Entries 0 and 1 are scripts and entry 2 is plain code; SetUp points script slots at code indices
// 0 and 1, and the event image below names code index 2, which is EventCode.
const CompiledFunction kFunctions[] = {
    CompiledFunction_Script("krl_Script_a", ScriptA),
    CompiledFunction_Script("krl_Script_b", ScriptB),
    CompiledFunction_Code("krl_Timeline_moment", EventCode),
};

class TimeLines : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        UseCompiledFunctions(kFunctions);
        Script_InitTable(2);
        Script_SetSlot(0, "a")->SetCodeIndex(0);
        Script_SetSlot(1, "b")->SetCodeIndex(1);
        // Stops the test if preparation fails, since every later lookup needs the script table.
        ASSERT_TRUE(Script_Prepare());
        TimeLine_Init();
        g_Runs.clear();
        // Seeded so that eventType is 3 and objectIndex is 7; these values are checked later to
        // show that running a moment restores the previous event.
        CurrentEvent = {3, 0, 7, 0, 0};
    }
    void TearDown() override {
        EngineTest::TearDown();
        Code_SetSource(CodeSource{});
        CurrentEvent = {};
    }
    // A timeline with script moments at 0, 10 and 20, added out of order.
    static CTimeLine* ZeroTenTwenty() {
        // In a freshly initialised registry this is index 0, which the tests rely on when they
        // call TimeLine_Get(0) or perform timeline 0.
        int32_t index = TimeLine_Add();
        CTimeLine* t = TimeLine_Get(index);
        t->AddMomentScript(20, 1);
        t->AddMomentScript(0, 0);
        t->AddMomentScript(10, 1);
        return t;
    }
    // Reads times in index order, so comparing against a sorted list checks that insertion keeps
    // moments ordered.
    static std::vector<int32_t> Times(const CTimeLine* t) {
        std::vector<int32_t> times;
        for (int32_t i = 0; i < t->GetCount(); ++i) times.push_back(t->GetTime(i));
        return times;
    }
};

TEST_F(TimeLines, MomentLookups) {
    CTimeLine* t = ZeroTenTwenty();
    EXPECT_EQ(Times(t), (std::vector<int32_t>{0, 10, 20}));
    // FirstAtOrAfter gives the first index whose time is >= t, or the count (3) when none is;
    // LastAtOrBefore gives the last index whose time is <= t, or -1. For example, 9.9 gives first
    // 1 (time 10) and last 0 (time 0).
    struct {
        double t;
        int32_t first, last;
    } cases[] = {
        {-1, 0, -1}, {0, 0, 0}, {9.9, 1, 0}, {10, 1, 1}, {10.5, 2, 1}, {20, 2, 2}, {25, 3, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t->FirstAtOrAfter(c.t), c.first) << c.t;
        EXPECT_EQ(t->LastAtOrBefore(c.t), c.last) << c.t;
    }
    // FindMoment needs an exact time match; 11 falls between moments and gives -1.
    EXPECT_EQ(t->FindMoment(10), 1);
    EXPECT_EQ(t->FindMoment(11), -1);
    EXPECT_EQ(t->MaxMoment(), 20);
    // Out-of-range indices read as time 0 and as a zero action rather than failing.
    EXPECT_EQ(t->GetTime(3), 0);
    EXPECT_EQ(t->GetEvent(-1), 0u);

    // With no moments, FirstAtOrAfter returns the count 0 and LastAtOrBefore returns -1.
    CTimeLine empty;
    EXPECT_EQ(empty.FirstAtOrAfter(5), 0);
    EXPECT_EQ(empty.LastAtOrBefore(5), -1);
}

TEST_F(TimeLines, AddingAndReplacingMomentScripts) {
    CTimeLine* t = ZeroTenTwenty();
    t->AddMomentScript(15, 0);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{0, 10, 15, 20}));
    EXPECT_EQ(t->GetEvent(2), TimeLineAction_FromScript(0));
    // A second add at a taken time changes nothing; setting replaces.
    t->AddMomentScript(15, 1);
    EXPECT_EQ(t->GetEvent(2), TimeLineAction_FromScript(0));
    t->SetMomentScript(15, 1);
    EXPECT_EQ(t->GetEvent(2), TimeLineAction_FromScript(1));
    EXPECT_EQ(t->GetCount(), 4);

    // Removing time 10 shifts later moments down one index, so 15 is now at index 1 with the
    // script set above.
    t->ClearMoment(10);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{0, 15, 20}));
    EXPECT_EQ(t->GetEvent(1), TimeLineAction_FromScript(1));
    // Clearing a time that has no moment leaves the count unchanged.
    t->ClearMoment(11);
    EXPECT_EQ(t->GetCount(), 3);
    t->Clear();
    EXPECT_EQ(t->GetCount(), 0);
}

TEST_F(TimeLines, PerformMomentRunsThatMomentsCode) {
    ZeroTenTwenty();
    // An event moment at 30 whose entry names code index 2.
    uint8_t image[64] = {};
    image[4] = 1;    // one action
    image[8] = 12;   // at offset 12
    image[12 + 32] = 2;
    CEvent* event = new CEvent();
    ASSERT_TRUE(event->Load(image, sizeof image, 0));
    // Time 30 comes after the last moment at 20, so the event lands at index 3.
    TimeLine_Get(0)->AppendMoment(30, reinterpret_cast<TimeLineAction>(event));

    // The indices are performed out of order, so each record shows that the call ran the moment at
    // that index, with eventType kEventTypeTimeline, eventNumber equal to the moment's time and
    // objectIndex equal to timeline 0.
    for (int32_t moment : {1, 0, 3, 2}) TimeLine_PerformMoment(nullptr, nullptr, 0, moment);
    ASSERT_EQ(g_Runs.size(), 4u);
    const MomentRun expected[] = {
        {"script B", kEventTypeTimeline, 10, 0},
        {"script A", kEventTypeTimeline, 0, 0},
        {"event code", kEventTypeTimeline, 30, 0},
        {"script B", kEventTypeTimeline, 20, 0},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g_Runs[i].what, expected[i].what) << i;
        EXPECT_EQ(g_Runs[i].eventType, expected[i].eventType) << i;
        EXPECT_EQ(g_Runs[i].eventNumber, expected[i].eventNumber) << i;
        EXPECT_EQ(g_Runs[i].objectIndex, expected[i].objectIndex) << i;
    }
    // The running event is restored afterwards.
    EXPECT_EQ(CurrentEvent.eventType, 3);
    EXPECT_EQ(CurrentEvent.objectIndex, 7);

    // Moments and timelines that do not exist run nothing.
    TimeLine_PerformMoment(nullptr, nullptr, 0, 4);
    TimeLine_PerformMoment(nullptr, nullptr, 1, 0);
    TimeLine_PerformMoment(nullptr, nullptr, -1, 0);
    EXPECT_EQ(g_Runs.size(), 4u);
}

TEST_F(TimeLines, EventEntriesOutsideTheImageAreRefused) {
    uint8_t image[48] = {};
    image[4] = 1;
    image[8] = 20;  // the action would end past the image
    CEvent event;
    // Loading also fails at offset 44, which leaves only four bytes of the image.
    EXPECT_FALSE(event.Load(image, sizeof image, 0));
    EXPECT_FALSE(event.Load(image, sizeof image, 44));
    image[4] = 0;  // no actions: no code
    EXPECT_TRUE(event.Load(image, sizeof image, 0));
    EXPECT_EQ(event.code, nullptr);
}

TEST_F(TimeLines, TableNamesAndIndices) {
    // Slot 1 stays unnamed, so the table counts three slots but only two existing timelines.
    TimeLine_InitTable(3);
    TimeLine_SetSlot(0, "tl_a");
    TimeLine_SetSlot(2, "tl_a");
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_EQ(TimeLine_CountExisting(), 2);
    EXPECT_EQ(TimeLine_Find("tl_a"), 0);  // the lower of two
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    // Slot 3 is past the three-slot table, so nothing is set.
    EXPECT_EQ(TimeLine_SetSlot(3, "x"), nullptr);

    // Add appends at index Count() and names the new timeline with the "__newtimeline" prefix
    // followed by that index.
    EXPECT_EQ(TimeLine_Add(), 3);
    EXPECT_STREQ(TimeLine_GetName(3), "__newtimeline3");
    EXPECT_EQ(TimeLine_Find("__newtimeline3"), 3);

    // Deleting keeps the other indices: later timelines are not renumbered.
    EXPECT_TRUE(TimeLine_Delete(0));
    // A second delete of the same slot reports failure.
    EXPECT_FALSE(TimeLine_Delete(0));
    EXPECT_FALSE(TimeLine_Exists(0));
    EXPECT_EQ(TimeLine_Find("tl_a"), 2);
    EXPECT_STREQ(TimeLine_GetName(3), "__newtimeline3");
    EXPECT_TRUE(TimeLine_Delete(3));
    EXPECT_EQ(TimeLine_Find("__newtimeline3"), -1);
    // Count still includes deleted slots, and Add below returns 4 rather than reusing slot 0 or 3.
    EXPECT_EQ(TimeLine_Count(), 4);
    EXPECT_EQ(TimeLine_CountExisting(), 1);
    EXPECT_EQ(TimeLine_Add(), 4);
}

TEST_F(TimeLines, PrepareLeavesTheLastMomentInTheRunningEvent) {
    ZeroTenTwenty();
    TimeLine_Add();
    TimeLine_Get(1)->AddMomentScript(5, 0);
    // Timeline 1 with its moment at 5 is prepared last, which is why CurrentEvent ends on timeline
    // 1, number 5; no moment code is run.
    ASSERT_TRUE(TimeLine_Prepare());
    EXPECT_EQ(CurrentEvent.eventType, kEventTypeTimeline);
    EXPECT_EQ(CurrentEvent.eventNumber, 5);
    EXPECT_EQ(CurrentEvent.objectIndex, 1);
    EXPECT_TRUE(g_Runs.empty());
}

}  // namespace

}  // namespace script_timeline_test
