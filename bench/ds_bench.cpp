// Throughput of the ds containers on their hot paths: map insert and lookup
// of a million keys, list append and grid fill.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/data/ds_grid.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_list.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_value.h"
#include "engine/foundation/crc32.h"

namespace {

// One million keys, list items, or grid cells per dimension pass.
constexpr int kKeys = 1000000;

// The CRC table is initialised once, before any map work, if it is not ready yet.
void Setup() {
    if (!CRC32_TableReady()) CRC32_InitTable();
}

void BM_MapInsertRealKeys(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        // A new map each iteration puts its growth and its destruction inside the timing.
        CDS_Map map;
        ScriptValue k, v;
        v.setReal(1.0);
        for (int i = 0; i < kKeys; ++i) {
            // The same key and value objects are reused; only the key's number changes.
            k.setReal(i);
            map.Add(&k, &v);
        }
        benchmark::DoNotOptimize(map.Size());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_MapInsertRealKeys)->Unit(benchmark::kMillisecond);

void BM_MapLookupRealKeys(benchmark::State& state) {
    Setup();
    CDS_Map map;
    ScriptValue k, v;
    v.setReal(1.0);
    // The map is filled once, outside the loop, so only lookups are timed.
    for (int i = 0; i < kKeys; ++i) {
        k.setReal(i);
        map.Add(&k, &v);
    }
    for (auto _ : state) {
        int64_t found = 0;
        for (int i = 0; i < kKeys; ++i) {
            k.setReal(i);
            // Each hit adds 1, so a full pass should count kKeys.
            found += map.Find(&k) != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_MapLookupRealKeys)->Unit(benchmark::kMillisecond);

void BM_MapInsertAndLookupStringKeys(benchmark::State& state) {
    Setup();
    // The strings are built before timing, and each slot is set undefined before MakeString fills
    // it.
    std::vector<ScriptValue> keys(kKeys);
    for (int i = 0; i < kKeys; ++i) {
        keys[static_cast<size_t>(i)].setUndefined();
        ScriptValue_MakeString(&keys[static_cast<size_t>(i)], ("key" + std::to_string(i)).c_str());
    }
    for (auto _ : state) {
        CDS_Map map;
        ScriptValue v;
        v.setReal(1.0);
        for (const ScriptValue& k : keys) map.Add(&k, &v);
        int64_t found = 0;
        for (const ScriptValue& k : keys) found += map.Find(&k) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    // The key strings are released once, after all iterations.
    for (ScriptValue& k : keys) DsValue_Release(&k);
    // Each key is counted twice, once for its add and once for its find.
    state.SetItemsProcessed(state.iterations() * kKeys * 2);
}
BENCHMARK(BM_MapInsertAndLookupStringKeys)->Unit(benchmark::kMillisecond);

void BM_ListAppend(benchmark::State& state) {
    for (auto _ : state) {
        CDS_List list;
        ScriptValue v;
        for (int i = 0; i < kKeys; ++i) {
            v.setReal(i);
            list.Add(&v);
        }
        benchmark::DoNotOptimize(list.Size());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_ListAppend)->Unit(benchmark::kMillisecond);

void BM_GridFill(benchmark::State& state) {
    // The 1000 x 1000 grid is allocated once, outside the loop.
    CDS_Grid grid(1000, 1000);
    for (auto _ : state) {
        ScriptValue v;
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 1000; ++x) {
                v.setReal(x + y);
                grid.SetCell(x, y, &v);
            }
        v.setReal(3.0);
        // The inclusive rectangle 0..999 covers all million cells, so each iteration does
        // 1,000,000 sets and 1,000,000 adds, the 2,000,000 items counted below.
        grid.ApplyRegion(DsCellOp::Add, DsRect{0, 0, 999, 999}, &v);
        benchmark::DoNotOptimize(grid.Cell(999, 999));
    }
    state.SetItemsProcessed(state.iterations() * 2000000);
}
BENCHMARK(BM_GridFill)->Unit(benchmark::kMillisecond);

}  // namespace
