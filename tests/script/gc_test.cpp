/*
 * Checks the generational garbage collector for script objects. The fixture starts from an empty
 * object table, makes a global object, and adds a root source that visits every entry of g_roots,
 * so a test decides what is reachable by editing that vector. GC_Collect marks from the roots, the
 * global object and the remembered sets that the write barrier fills, then sweeps the table. Dead
 * objects are either freed at once or, with threaded release, handed to a release thread and taken
 * back on a later pass. Further tests cover step scheduling, incremental full collections, the
 * text tally, the instance list and the recorders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/script/gc.h"
#include "engine/script/gc_debug.h"
#include "engine/script/object.h"
#include "engine/script/ref_array.h"
#include "engine/script/script_value.h"
#include "object_test_support.h"
#include "tests/engine_fixture.h"

namespace script_gc_test {

namespace {

using objtest::SetObject;
using objtest::Store;

// Roots reported by TestRoots on each collection; tests push and remove objects to change
// reachability.
std::vector<DVObjectBase*> g_roots;

void TestRoots(GCRootVisitor visit, void* context) {
    for (DVObjectBase* o : g_roots) visit(o, context);
}

class GCTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The flag passed to StartClean is part of the shared object-test setup; its meaning is
        // not used here.
        objtest::StartClean(true);
        g_roots.clear();
        GC_AddRootSource(TestRoots);
        global_ = DVObjectBase_Alloc(0, ValueKind::Unset, false);
        GC_SetGlobalObject(global_);
    }
    void TearDown() override {
        GC_RemoveRootSource(TestRoots);
        g_roots.clear();
        objtest::Finish();
        EngineTest::TearDown();
    }

    static DVObjectBase* New() { return DVObjectBase_Alloc(0, ValueKind::Unset, false); }
    // An object counts as live only if its table entry still points back to it, so a freed entry,
    // whether cleared or reused, reads as dead.
    static bool Live(const DVObjectBase* o) {
        return o->tableIndex >= 0 && ObjectTable_View().entries[o->tableIndex] == o;
    }

    DVObjectBase* global_ = nullptr;
};

// Reachability is followed through a property map, a slot of a flat object and a prototype link.
// Counting the marks: root, viaMap, flat, viaSlot and viaProto give 5. The two garbage objects are
// freed at once, since threaded release is off.
TEST_F(GCTest, UnreachableObjectsAreFreedReachableOnesKept) {
    DVObjectBase* root = New();
    DVObjectBase* viaMap = New();
    DVObjectBase* viaSlot = New();
    DVObjectBase* viaProto = New();
    DVObjectBase* garbage = New();
    DVObjectBase* garbageChild = New();
    g_roots.push_back(root);
    Store(root, "child", viaMap);
    DVObjectBase* flat = DVObjectBase_Alloc(2, ValueKind::Unset, true);
    Store(viaMap, "flat", flat);
    SetObject(&flat->slots[1], viaSlot);
    viaSlot->prototype = viaProto;
    Store(garbage, "child", garbageChild);
    const int32_t live = ObjectTable_View().live;

    GC_SetThreadedRelease(false);
    GC_Collect(0, 0, true);
    for (DVObjectBase* o : {root, viaMap, flat, viaSlot, viaProto, global_}) EXPECT_TRUE(Live(o));
    EXPECT_FALSE(Live(garbage));
    EXPECT_FALSE(Live(garbageChild));
    EXPECT_EQ(ObjectTable_View().live, live - 2);
    EXPECT_EQ(GC_GetGeneration(0).lastFreed, 2);
    EXPECT_EQ(GC_GetGeneration(0).lastMarked, 5) << "the global object is older and not marked by a young pass";
}

// Five young passes with different second arguments must all keep the object, and so must a full
// collection.
TEST_F(GCTest, ObjectStoredOnlyInAGlobalVariableSurvivesYoungPasses) {
    DVObjectBase* kept = New();
    Store(global_, "player", kept);  // the barrier remembers it in generation 0
    for (int i = 0; i < 5; ++i) GC_Collect(0, i, true);
    EXPECT_TRUE(Live(kept));
    GC_CollectAll();
    EXPECT_TRUE(Live(kept));
}

// Dropping the property does not undo the barrier's record, so young passes still treat the object
// as a root; only a generation 1 pass frees it.
TEST_F(GCTest, RememberedObjectLivesUntilAnOlderPass) {
    DVObjectBase* o = New();
    Store(global_, "tmp", o);
    global_->FindProperty("tmp")->setUndefined();  // the reference is dropped
    GC_SetThreadedRelease(false);
    GC_Collect(0, 0, true);
    GC_Collect(0, 1, true);
    EXPECT_TRUE(Live(o)) << "generation 0's remembered set still holds it";
    GC_Collect(1, 2, true);
    EXPECT_FALSE(Live(o));
}

// For an old-to-young store, the young object joins generation 0's set and the container joins the
// sets of generations 1 and 2, but not its own generation 3. Stores within one generation,
// young-to-old stores and a null container record nothing.
TEST_F(GCTest, WriteBarrierRecordsOnlyOlderToYounger) {
    DVObjectBase* young = New();
    DVObjectBase* old = New();
    old->generation = 3;
    GC_WriteBarrier(old, young);
    EXPECT_TRUE(GC_GetGeneration(0).remembered->Contains(young));
    EXPECT_TRUE(GC_GetGeneration(1).remembered->Contains(old));
    EXPECT_TRUE(GC_GetGeneration(2).remembered->Contains(old));
    EXPECT_FALSE(GC_GetGeneration(3).remembered->Contains(old));

    DVObjectBase* a = New();
    GC_WriteBarrier(young, a);  // same generation
    GC_WriteBarrier(a, old);    // younger container
    GC_WriteBarrier(nullptr, a);
    EXPECT_FALSE(GC_GetGeneration(0).remembered->Contains(a));
    EXPECT_FALSE(GC_GetGeneration(3).remembered->Contains(old));
}

int g_disposeCalls = 0;
// Native dispose callback that counts its calls.
void Dispose(ScriptValue&, DVObjectBase*, DVObjectBase*, int, ScriptValue*) { ++g_disposeCalls; }

// Threaded release stays on here. An unreachable object with a dispose property is first disposed
// and kept with the Disposed flag; being reached again clears the flag. The next time it is found
// dead it is disposed again (2 calls), and on the pass after that it is freed without another call
// and queued to the release thread. One more pass takes it back cleared and recycled.
TEST_F(GCTest, ThreadedReleaseCallsDisposeOnceThenFrees) {
    g_disposeCalls = 0;
    auto* fn = new CScriptRef();
    fn->native = Dispose;
    Store(global_, "fn", fn);
    DVObjectBase* o = New();
    Store(o, "dispose", fn);

    GC_Collect(0, 0, true);
    EXPECT_EQ(g_disposeCalls, 1);
    EXPECT_TRUE(Live(o)) << "a disposed object stays for a later pass";
    EXPECT_NE(o->flags & ObjectFlag::Disposed, 0);

    // Reachable again: the disposed mark goes away and it may be disposed again later.
    g_roots.push_back(o);
    GC_Collect(0, 1, true);
    EXPECT_EQ(o->flags & ObjectFlag::Disposed, 0);
    g_roots.clear();
    GC_Collect(0, 2, true);
    EXPECT_EQ(g_disposeCalls, 2);
    GC_Collect(0, 3, true);
    EXPECT_EQ(g_disposeCalls, 2) << "no second call for an already disposed object";
    EXPECT_FALSE(Live(o));
    EXPECT_EQ(GC_PendingCount(), 1) << "handed to the release thread";
    GC_Collect(0, 4, true);  // takes the cleared object back
    EXPECT_EQ(GC_PendingCount(), 0);
    EXPECT_GE(DVObjectBase_RecycledCount(), 1);
    EXPECT_EQ(o->propertyMap, nullptr) << "contents were cleared";
}

// Of 12 objects, the 8 with i%3 != 0 are rooted. The pass compacts the table: the global object
// stays at 0 and the 8 survivors move to 1..8 in their old order, promoted to generation 1.
// Generation 0 is left empty (highestIndex -1) and nextFree becomes 9.
TEST_F(GCTest, GenerationTwoPassPromotesAndCompactsInOrder) {
    std::vector<DVObjectBase*> keep;
    for (int i = 0; i < 12; ++i) {
        DVObjectBase* o = New();
        if (i % 3 != 0) {
            keep.push_back(o);
            g_roots.push_back(o);
        }
    }
    GC_SetThreadedRelease(false);
    GC_Collect(2, 0, true);
    std::vector<DVObjectBase*> order;
    for (int32_t i = 0; i < ObjectTable_View().capacity; ++i) {
        if (ObjectTable_View().entries[i] != nullptr) order.push_back(ObjectTable_View().entries[i]);
    }
    ASSERT_EQ(order.size(), keep.size() + 1);
    EXPECT_EQ(order[0], global_);
    for (size_t i = 0; i < keep.size(); ++i) {
        EXPECT_EQ(order[i + 1], keep[i]) << "relative order kept";
        EXPECT_EQ(keep[i]->tableIndex, static_cast<int32_t>(i + 1));
        EXPECT_EQ(keep[i]->generation, 1);
    }
    EXPECT_EQ(GC_GetGeneration(1).lowestIndex, 1);
    EXPECT_EQ(GC_GetGeneration(1).highestIndex, static_cast<int32_t>(keep.size()));
    EXPECT_EQ(GC_GetGeneration(0).highestIndex, -1);
    EXPECT_EQ(global_->generation, 3);
    EXPECT_EQ(ObjectTable_View().nextFree, static_cast<int32_t>(keep.size() + 1));
}

// With 150 marked objects, six steps never leave generation 0.
TEST_F(GCTest, StepStaysOnGenerationZeroWhileFewObjectsAreMarked) {
    for (int i = 0; i < 150; ++i) g_roots.push_back(New());
    for (int i = 0; i < 6; ++i) {
        GC_Step();
        EXPECT_EQ(GC_NextGeneration(), 0);
    }
    EXPECT_EQ(GC_StepCounter(), 6);
    EXPECT_EQ(GC_GetGeneration(0).lastMarked, 150);
}

// The first step sets the reference count to 250 marked objects. After 300 more roots the next
// step marks 550, more than twice 250, so the following step moves to generation 1 even though
// much garbage is freed.
TEST_F(GCTest, StepEscalatesWhenTheLiveSetGrowsFast) {
    // Plenty of garbage keeps the free ratio high: no escalation.
    for (int i = 0; i < 250; ++i) g_roots.push_back(New());
    for (int i = 0; i < 2000; ++i) New();
    GC_Step();
    EXPECT_EQ(GC_NextGeneration(), 0);
    EXPECT_EQ(GC_GetGeneration(0).referenceMarked, 250);
    // The marked count more than doubles against the reference point.
    for (int i = 0; i < 300; ++i) g_roots.push_back(New());
    for (int i = 0; i < 2000; ++i) New();
    GC_Step();
    EXPECT_EQ(GC_GetGeneration(0).lastMarked, 550);
    EXPECT_EQ(GC_NextGeneration(), 1);
}

// With nothing to free, each step moves one generation up, 0 to 3, and then wraps back to 0; every
// rooted object survives throughout.
TEST_F(GCTest, StepWithoutGarbageWalksUpThroughEveryGeneration) {
    for (int i = 0; i < 250; ++i) g_roots.push_back(New());
    std::vector<int32_t> order;
    for (int i = 0; i < 5; ++i) {
        order.push_back(GC_NextGeneration());
        GC_Step();
    }
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 0}));
    EXPECT_EQ(GC_GetGeneration(3).referenceMarked, GC_GetGeneration(3).lastMarked);
    for (DVObjectBase* o : g_roots) EXPECT_TRUE(Live(o));
}

// With the collector turned off, pushing a context is ignored, popping an empty stack is harmless,
// and no pass or step frees anything or counts.
TEST_F(GCTest, CollectorOffDoesNothing) {
    GC_Init(false);
    DVObjectBase* garbage = New();
    GC_PushContext(garbage);
    EXPECT_EQ(GC_CurrentContext(), nullptr);
    GC_PopContext();  // never below empty
    GC_Step();
    GC_Collect(0, 0, true);
    GC_CollectAll();
    EXPECT_TRUE(Live(garbage));
    EXPECT_EQ(GC_StepCounter(), 0);
}

TEST_F(GCTest, ContextStackNestsAndPopsNeverBelowEmpty) {
    DVObjectBase* a = New();
    DVObjectBase* b = New();
    GC_PushContext(a);
    GC_PushContext(b);
    EXPECT_EQ(GC_CurrentContext(), b);
    GC_PopContext();
    EXPECT_EQ(GC_CurrentContext(), a);
    GC_PopContext();
    GC_PopContext();
    EXPECT_EQ(GC_CurrentContext(), nullptr);
}

// 200000 objects are chained through slot 0, and all of them are marked (200001 with the head), so
// marking must not recurse once per link.
TEST_F(GCTest, LongChainsAreMarkedWithoutDeepRecursion) {
    DVObjectBase* head = New();
    g_roots.push_back(head);
    DVObjectBase* tail = head;
    const int kLength = 200000;
    for (int i = 0; i < kLength; ++i) {
        DVObjectBase* next = New();
        SetObject(tail->GetOrAddSlot(0), next);
        tail = next;
    }
    GC_SetThreadedRelease(false);
    GC_Collect(0, 0, true);
    EXPECT_TRUE(Live(tail));
    EXPECT_EQ(GC_GetGeneration(0).lastMarked, kLength + 1);
}

DVObjectBase* g_madeInDispose = nullptr;
// Allocates while the sweep is calling dispose.
void DisposeMakesObject(ScriptValue&, DVObjectBase*, DVObjectBase*, int, ScriptValue*) {
    g_madeInDispose = DVObjectBase_Alloc(0, ValueKind::Unset, false);
}

// The freed hole sits after o in the table. The object created by dispose is placed after o, ahead
// of where the sweep has reached, and it must not be swept in that same pass; nothing is left
// queued.
TEST_F(GCTest, ObjectMadeByADisposeDuringTheSweepSurvivesIt) {
    g_madeInDispose = nullptr;
    auto* fn = new CScriptRef();
    fn->native = DisposeMakesObject;
    Store(global_, "fn", fn);
    DVObjectBase* o = New();
    Store(o, "dispose", fn);
    DVObjectBase* hole = New();
    g_roots.push_back(New());
    DVObjectBase_Free(hole, true);  // an empty entry just ahead of o
    GC_Collect(0, 0, true);          // o's dispose runs mid-sweep
    ASSERT_NE(g_madeInDispose, nullptr);
    EXPECT_GT(g_madeInDispose->tableIndex, o->tableIndex) << "placed ahead of the sweep";
    EXPECT_TRUE(Live(g_madeInDispose));
    EXPECT_EQ(GC_PendingCount(), 0);
}

// A full collection frees objects kept only by a remembered set, and also removes them from that
// set so a freed object is never visited as a root.
TEST_F(GCTest, CollectAllFreesEverythingUnreachable) {
    DVObjectBase* kept = New();
    Store(global_, "k", kept);
    DVObjectBase* rooted = New();
    g_roots.push_back(rooted);
    DVObjectBase* dead = New();
    DVObjectBase* deadRemembered = New();
    Store(global_, "gone", deadRemembered);
    global_->FindProperty("gone")->setUndefined();
    GC_CollectAll();
    EXPECT_TRUE(Live(kept));
    EXPECT_TRUE(Live(rooted));
    EXPECT_FALSE(Live(dead));
    EXPECT_FALSE(Live(deadRemembered));
    EXPECT_FALSE(GC_GetGeneration(0).remembered->Contains(deadRemembered))
        << "a released object must not stay as a root";
}

// Only the array's cell is stored in the global object; the collection still frees the object
// stored in the array.
TEST_F(GCTest, ArraysDoNotKeepTheirObjectsAlive) {
    DVObjectBase* inArray = New();
    ScriptValue* cell = global_->GetOrAddProperty("list");
    cell->setUndefined();
    ScriptValue* element = ScriptValue_ElementForWrite(cell, 0);
    ASSERT_NE(element, nullptr);
    SetObject(element, inArray);
    ASSERT_EQ(cell->kind(), ValueKind::Array);
    GC_CollectAll();
    EXPECT_FALSE(Live(inArray));
}

// Frees every object including the global, and empties generation 0's remembered set.
TEST_F(GCTest, FreeAllEmptiesTheTable) {
    for (int i = 0; i < 20; ++i) Store(global_, ("v" + std::to_string(i)).c_str(), New());
    GC_FreeAll();
    EXPECT_EQ(ObjectTable_View().live, 0);
    EXPECT_EQ(GC_GetGlobalObject(), nullptr);
    EXPECT_EQ(GC_GetGeneration(0).remembered->Count(), 0u);
}

// Runs under ThreadSanitizer (scripts/sanitize.sh): passes hand objects
// holding strings to the "GC Thread" while the main thread keeps allocating.
TEST_F(GCTest, ThreadReleasesHandedObjectsAndStopsCleanly) {
    // Rooted objects are trimmed by 10 whenever more than 20 build up, so the others become
    // garbage for the thread. Two extra passes take back whatever is still queued; after that the
    // shared string's count is its own reference plus one copy per rooted object.
    GC_StartThread();
    ASSERT_TRUE(GC_ThreadRunning());
    ScriptValue shared = ScriptValue::Undefined();
    ScriptValue_MakeString(&shared, "shared text");
    for (int pass = 0; pass < 60; ++pass) {
        for (int i = 0; i < 50; ++i) {
            DVObjectBase* o = New();
            ScriptValue* a = o->GetOrAddSlot(1);
            a->setUndefined();
            ScriptValue_Copy(a, &shared);  // released on the thread
            ScriptValue_MakeString(o->GetOrAddSlot(2), "own text");
            if (i % 10 == 0) g_roots.push_back(o);
        }
        GC_Collect(0, pass, true);
        if (g_roots.size() > 20) g_roots.erase(g_roots.begin(), g_roots.begin() + 10);
    }
    GC_Collect(0, 60, true);
    GC_Collect(0, 61, true);
    EXPECT_EQ(shared.str->refCount, 1 + static_cast<int>(g_roots.size()))
        << "every dropped copy was released by the thread";
    EXPECT_GT(DVObjectBase_RecycledCount(), 0);
    GC_StopThread();
    EXPECT_FALSE(GC_ThreadRunning());
    g_roots.clear();
    GC_FreeAll();
    ScriptValue_Free(&shared);
}

}  // namespace

namespace {

// The tally copies each text, so changing the caller's buffer does not change the entry. Each call
// returns the number of entries. Capacity goes 1, then twice the count: 1, 2, 4. Clear keeps the
// array, and Free releases it.
TEST(GCTextTally, CountsEqualTextsAndKeepsTheArrayWhenCleared) {
    GCTextTally tally{};
    char first[] = "a";
    EXPECT_EQ(GCTextTally_AddOrCount(&tally, first), 1);
    first[0] = 'z';  // the tally holds its own copy
    EXPECT_EQ(GCTextTally_AddOrCount(&tally, "b"), 2);
    EXPECT_EQ(GCTextTally_AddOrCount(&tally, "a"), 2);
    EXPECT_EQ(GCTextTally_AddOrCount(&tally, nullptr), 3);
    EXPECT_EQ(GCTextTally_AddOrCount(&tally, nullptr), 3) << "a null text matches a null entry";
    ASSERT_EQ(tally.count, 3);
    EXPECT_STREQ(tally.entries[0].text, "a");
    EXPECT_EQ(tally.entries[0].count, 2);
    EXPECT_EQ(tally.entries[1].count, 1);
    EXPECT_EQ(tally.entries[2].text, nullptr);
    EXPECT_EQ(tally.entries[2].count, 2);
    EXPECT_EQ(tally.capacity, 4) << "1, then twice the count";
    GCTextTally_Clear(&tally);
    EXPECT_EQ(tally.count, 0);
    EXPECT_EQ(tally.capacity, 4);
    EXPECT_EQ(GCTextTally_AddOrCount(&tally, "a"), 1);
    GCTextTally_Free(&tally);
    EXPECT_EQ(tally.entries, nullptr);
}

}  // namespace

// Moving an object already in the list moves it to the end, so the order becomes b, a. Check
// prints its verdict to stdout, and Drain empties the list into the caller's array.
TEST_F(GCTest, InstanceListKeepsOrderAndChecksItsCount) {
    // Instances are script objects at the same address; the list only
    // stores the pointers.
    auto* a = reinterpret_cast<CInstance*>(New());
    auto* b = reinterpret_cast<CInstance*>(New());
    GC_InstanceList_MoveToEnd(a);
    GC_InstanceList_MoveToEnd(b);
    GC_InstanceList_MoveToEnd(a);  // already there: moved, not doubled
    EXPECT_EQ(GC_InstanceList_Count(), 2);
    ::testing::internal::CaptureStdout();
    GC_InstanceList_Check(2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "CheckInstances 2 is okay\n");
    CInstance* drained[2] = {};
    EXPECT_EQ(GC_InstanceList_Drain(drained), 2);
    EXPECT_EQ(drained[0], b);
    EXPECT_EQ(drained[1], a);
    EXPECT_EQ(GC_InstanceList_Count(), 0);
}

class GCDeathTest : public EngineTest {};

// stdout is pointed at stderr so the "bad" message printed before the process stops reaches the
// death-test pattern.
TEST_F(GCDeathTest, InstanceListCheckStopsTheProcessOnAWrongCount) {
    EXPECT_DEATH(
        {
            dup2(2, 1);
            GC_InstanceList_Check(3);
        },
        "CheckInstances 3 is bad!!");
}

// One call sweeps kGCSliceEntries * kGCSlicesPerCall entries, so 40 extra garbage objects leave
// work for a second call, and that call finishes. An object made between the calls was not seen by
// the mark and must survive. In the end only global, kept and late remain.
TEST_F(GCTest, IncrementalFullCollectionSweepsInSlicesAndFinishes) {
    DVObjectBase* kept = New();
    Store(global_, "kept", kept);
    std::vector<DVObjectBase*> garbage;
    const int32_t perCall = kGCSliceEntries * kGCSlicesPerCall;
    for (int32_t i = 0; i < perCall + 40; ++i) garbage.push_back(New());
    const int32_t before = ObjectTable_View().live;

    EXPECT_FALSE(GC_CollectAllIncremental()) << "more entries than one call sweeps";
    const int32_t afterFirst = ObjectTable_View().live;
    EXPECT_LT(afterFirst, before);
    EXPECT_GT(afterFirst, 2) << "the rest waits for the next call";
    DVObjectBase* late = New();  // made after the mark: not judged by it
    int calls = 1;
    while (!GC_CollectAllIncremental() && calls < 100) ++calls;
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Live(kept));
    EXPECT_TRUE(Live(global_));
    EXPECT_TRUE(Live(late));
    EXPECT_EQ(ObjectTable_View().live, 3);
}

// The generational pass reuses the mark bits, so the incremental collection has to mark again
// before it continues sweeping; otherwise rescued would be freed.
TEST_F(GCTest, IncrementalCollectionMarksAgainAfterAnotherPass) {
    std::vector<DVObjectBase*> garbage;
    for (int32_t i = 0; i < kGCSliceEntries * kGCSlicesPerCall + 10; ++i) garbage.push_back(New());
    ASSERT_FALSE(GC_CollectAllIncremental());
    // Made reachable after the incremental mark; a generational pass runs
    // in between and reuses the mark bits.
    DVObjectBase* rescued = garbage.back();
    Store(global_, "rescued", rescued);
    GC_SetThreadedRelease(false);
    GC_Collect(0, 0, true);
    while (!GC_CollectAllIncremental()) {
    }
    EXPECT_TRUE(Live(rescued));
}

// Each generation has a row of marks: objects reachable at generation 0 appear in row 0, the older
// object in row 2 and the global in row 3. The unreachability query is true only for the lost
// object, and it frees nothing.
TEST_F(GCTest, GenerationRowsAndUnreachabilityQuery) {
    DVObjectBase* young = New();
    DVObjectBase* older = New();
    older->generation = 2;
    DVObjectBase* lost = New();
    Store(global_, "young", young);
    Store(global_, "older", older);
    GC_MarkGenerationRows();
    struct Case {
        const char* name;
        DVObjectBase* object;
        int32_t row;
        bool marked;
    };
    for (const Case& c : {Case{"young in row 0", young, 0, true}, Case{"young not in row 2", young, 2, false},
                          Case{"older in row 2", older, 2, true}, Case{"global in row 3", global_, 3, true},
                          Case{"unreachable in no row", lost, 0, false}}) {
        EXPECT_EQ(GC_GenerationRowMarked(c.row, c.object->tableIndex), c.marked) << c.name;
    }
    EXPECT_TRUE(GC_IsUnreachable(lost));
    EXPECT_FALSE(GC_IsUnreachable(young));
    EXPECT_FALSE(GC_IsUnreachable(nullptr));
    EXPECT_TRUE(Live(lost)) << "the query frees nothing";
}

class GCRecorders : public EngineTest {};

// Compare gives the first index where the two recorders differ, -1 when they are equal, and the
// length of the shorter one when one is a prefix of the other. Selecting 7 is ignored, so 9 goes
// to recorder 1, giving 4 entries there. Lifecycle_ResetAll empties both recorders.
TEST_F(GCRecorders, CompareGivesTheFirstDifferingPosition) {
    struct Case {
        const char* name;
        std::vector<int32_t> first, second;
        int32_t expected;
    };
    for (const Case& c : {Case{"equal", {1, 2, 3}, {1, 2, 3}, -1}, Case{"both empty", {}, {}, -1},
                          Case{"differ in the middle", {1, 2, 3}, {1, 5, 3}, 1},
                          Case{"one is longer", {1, 2}, {1, 2, 3}, 2}}) {
        GC_Recorder_Select(0);
        GC_Recorder_Clear();
        for (int32_t v : c.first) GC_Recorder_Append(v);
        GC_Recorder_Select(1);
        GC_Recorder_Clear();
        for (int32_t v : c.second) GC_Recorder_Append(v);
        EXPECT_EQ(GC_Recorder_Compare(), c.expected) << c.name;
    }
    GC_Recorder_Select(7);  // ignored
    GC_Recorder_Append(9);
    EXPECT_EQ(GC_Recorder_Count(1), 4);
    Lifecycle_ResetAll();
    EXPECT_EQ(GC_Recorder_Count(0), 0);
    EXPECT_EQ(GC_Recorder_Count(1), 0);
}

}  // namespace script_gc_test
