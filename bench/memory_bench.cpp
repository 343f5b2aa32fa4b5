// Allocation and release of small blocks through the memory manager, on one
// thread and on several at once (every thread runs the same loop, so the
// multi-threaded figures show how much the threads get in each other's way).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/foundation/memory_manager.h"

namespace {

void EnablePools() {
    static const bool once = (MemoryManager::Init(), true);
    (void)once;
}

// One block allocated and released again at once: the common pattern of a
// short-lived string or temporary array.
void BM_AllocFreeSame(benchmark::State& state) {
    EnablePools();
    const uint64_t size = static_cast<uint64_t>(state.range(0));
    for (auto _ : state) {
        void* p = MM_ALLOC(size);
        benchmark::DoNotOptimize(p);
        MM_FREE(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AllocFreeSame)->Arg(16)->Arg(64)->Arg(256)->ThreadRange(1, 4)->UseRealTime();

// A batch of blocks of mixed small sizes held together, then released in
// allocation order: every size class is touched and free lists churn.
void BM_AllocFreeBatch(benchmark::State& state) {
    EnablePools();
    constexpr int kBatch = 256;
    void* blocks[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) blocks[i] = MM_ALLOC(1 + (i * 37) % 512);
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBatch; ++i) MM_FREE(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_AllocFreeBatch)->ThreadRange(1, 4)->UseRealTime();

// Heap blocks just above the pooled sizes, for comparison.
void BM_AllocFreeHeap(benchmark::State& state) {
    EnablePools();
    for (auto _ : state) {
        void* p = MM_ALLOC(1000);
        benchmark::DoNotOptimize(p);
        MM_FREE(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AllocFreeHeap)->ThreadRange(1, 4)->UseRealTime();

}  // namespace
