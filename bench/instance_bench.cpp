// Event dispatch to 100,000 instances (a Step event whose code counts calls,
// inherited from a parent, so the lookup meets a merged map), and a
// rectangle query among 10,000 instances through the spatial index against
// a walk over every instance's box.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/instance/event.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/instance/room_instances.h"
#include "engine/instance/rtree.h"
#include "engine/runner/startup.h"
#include "engine/script/code.h"
#include "tests/compiled_code_source.h"

namespace {

// Incremented by Count each time the Step event's code runs; reset just before the timed loop, so
// it holds calls from every iteration.
int64_t g_Calls = 0;
void Count(DVObjectBase*, DVObjectBase*) { ++g_Calls; }
const CompiledFunction kFunctions[] = {CompiledFunction_Code("count", Count)};

// Object 0 is a parent holding twelve Alarm events and one Step event, and object 1 is a child
// with no events of its own that names object 0 as its parent. The event lists are built only
// after the hierarchy, once the parent link is set.
struct Objects {
    Objects() {
        Runner_InstallProviders();  // as the runner does before any code runs
        UseCompiledFunctions(kFunctions);
        Object_SetCount(2);
        auto* parent = new CObject();
        Object_Set(0, parent);
        // The Alarm entries make the parent's map hold more than the Step event, so the child's
        // lookup searches a map of several entries.
        for (int32_t n = 0; n < 12; ++n) {
            auto* e = new CEvent();
            e->code = new CCode(0, 0);
            parent->AddEvent(EventType::Alarm, n, e);
        }
        auto* step = new CEvent();
        step->code = new CCode(0, 0);
        parent->AddEvent(EventType::Step, 0, step);
        auto* child = new CObject();
        child->parentIndex = 0;
        Object_Set(1, child);
        Object_BuildHierarchy();
        Object_BuildEventLists();
    }
    // Frees every object, so each benchmark run starts from an empty object table.
    ~Objects() { Object_FreeAll(); }
};

void BM_PerformEvent100000(benchmark::State& state) {
    Objects objects;
    CRoomInstances room;
    Room_CurrentInstances = &room;
    std::vector<CInstance*> all;
    for (int32_t i = 0; i < 100000; ++i) {
        // Each instance is of the child object, laid out on a grid 1000 wide: for example, i =
        // 2345 gives x = 345 and y = 2.
        CInstance* inst = new CInstance(100000 + i, 1, true, static_cast<float>(i % 1000), static_cast<float>(i / 1000));
        room.InsertByDepth(inst);
        all.push_back(inst);
    }
    g_Calls = 0;
    for (auto _ : state) {
        for (CInstance* inst : all) Event_PerformInstance(inst, inst, EventType::Step, 0);
    }
    // kIsRate with kInvert reports total time divided by g_Calls, that is, seconds per dispatched
    // event.
    state.counters["seconds_per_event"] = benchmark::Counter(static_cast<double>(g_Calls),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (CInstance* inst : all) delete inst;
    Room_CurrentInstances = nullptr;
}
BENCHMARK(BM_PerformEvent100000)->Unit(benchmark::kMillisecond);

// Seed 7 gives both query benchmarks the same 10,000 boxes, each 8 to 64 pixels a side, and the
// same 1,024 query squares of 128 pixels.
struct Boxes {
    std::vector<CInstanceRTree::Rect> rects;
    std::vector<CInstanceRTree::Rect> queries;
    CInstanceRTree tree{1024};
    Boxes() {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> pos(0, 4000), size(8, 64);
        for (int32_t i = 0; i < 10000; ++i) {
            const int x = pos(rng), y = pos(rng);
            rects.push_back({x, y, x + size(rng), y + size(rng)});
            // The stored pointer is only a distinct, nonzero, 16-aligned tag (i = 0 gives 16). It
            // is never dereferenced, because CountHit ignores it.
            tree.Insert(rects.back(), reinterpret_cast<CInstance*>(static_cast<uintptr_t>(i + 1) * 16));
        }
        for (int32_t i = 0; i < 1024; ++i) {
            const int x = pos(rng), y = pos(rng);
            queries.push_back({x, y, x + 128, y + 128});
        }
    }
};

bool CountHit(CInstance*, void* context) {
    ++*static_cast<int64_t*>(context);
    return true;
}

void BM_RectangleQueryIndexed10000(benchmark::State& state) {
    Boxes b;
    int64_t hits = 0;
    size_t q = 0;
    for (auto _ : state) {
        // Masking with 1023 cycles through the 1,024 queries, so q = 1024 uses query 0 again.
        b.tree.Search(b.queries[q++ & 1023], CountHit, &hits);
    }
    benchmark::DoNotOptimize(hits);
    // kAvgIterations divides the total number of hits by the number of iterations, giving hits per
    // query.
    state.counters["hits_per_query"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RectangleQueryIndexed10000)->Unit(benchmark::kNanosecond);

void BM_RectangleQueryBruteForce10000(benchmark::State& state) {
    Boxes b;
    int64_t hits = 0;
    size_t q = 0;
    for (auto _ : state) {
        const CInstanceRTree::Rect& query = b.queries[q++ & 1023];
        for (const CInstanceRTree::Rect& r : b.rects) {
            // Uses the same Overlap test and CountHit as the indexed search, so the hits_per_query
            // figures of the two benchmarks should agree.
            if (CInstanceRTree::Overlap(r, query)) CountHit(nullptr, &hits);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits_per_query"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RectangleQueryBruteForce10000)->Unit(benchmark::kNanosecond);

}  // namespace
