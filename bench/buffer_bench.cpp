// Throughput of byte buffers: ten million buffer_u32 writes through the
// builtin into a grow buffer (from 1 KiB, so growth is part of the figure),
// into a new fixed buffer of the final size and into one already written
// (the writes alone), and compressing and inflating 16 MiB of mixed bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/builtins/buffer_builtins.h"
#include "engine/data/buffer.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/builtin_registry.h"

namespace {

constexpr int kWrites = 10000000;

BuiltinFunction Builtin(const char* name) {
    int32_t id = -1;
    if (!Function_Find(name, &id)) {
        InitBufferFunctions();
        Function_Find(name, &id);
    }
    BuiltinFunction fn = nullptr;
    Function_GetEntry(id, nullptr, &fn, nullptr);
    return fn;
}

void WriteU32s(benchmark::State& state, int32_t kind, int32_t initialSize) {
    BuiltinFunction write = Builtin("buffer_write");
    for (auto _ : state) {
        const int32_t handle = Buffer_New(initialSize, kind, 4);
        ScriptValue args[3] = {ScriptValue::Real(handle), ScriptValue::Real(BufferType::U32), ScriptValue::Real(0)};
        ScriptValue result = ScriptValue::Undefined();
        for (int i = 0; i < kWrites; ++i) {
            args[2].real = i;
            write(result, nullptr, nullptr, 3, args);
        }
        benchmark::DoNotOptimize(Buffer_Get(handle)->usedSize);
        Buffer_Free(handle);
    }
    state.SetItemsProcessed(state.iterations() * kWrites);
}

void BM_BufferWriteU32Grow(benchmark::State& state) { WriteU32s(state, BufferKind::Grow, 1024); }
BENCHMARK(BM_BufferWriteU32Grow)->Unit(benchmark::kMillisecond);

void BM_BufferWriteU32Fixed(benchmark::State& state) { WriteU32s(state, BufferKind::Fixed, kWrites * 4); }
BENCHMARK(BM_BufferWriteU32Fixed)->Unit(benchmark::kMillisecond);

// The writes alone: one buffer, already touched, written again from the start.
void BM_BufferWriteU32Reused(benchmark::State& state) {
    BuiltinFunction write = Builtin("buffer_write");
    const int32_t handle = Buffer_New(kWrites * 4, BufferKind::Fixed, 4);
    ScriptValue args[3] = {ScriptValue::Real(handle), ScriptValue::Real(BufferType::U32), ScriptValue::Real(0)};
    ScriptValue result = ScriptValue::Undefined();
    for (auto _ : state) {
        Buffer_Get(handle)->Seek(BufferSeek::Start, 0);
        for (int i = 0; i < kWrites; ++i) {
            args[2].real = i;
            write(result, nullptr, nullptr, 3, args);
        }
        benchmark::DoNotOptimize(Buffer_Get(handle)->usedSize);
    }
    Buffer_Free(handle);
    state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_BufferWriteU32Reused)->Unit(benchmark::kMillisecond);

// 16 MiB of text-like bytes with some repetition, as saved games are.
Buffer_Standard* MixedBytes() {
    constexpr int32_t kSize = 16 << 20;
    auto* b = new Buffer_Standard(kSize, BufferKind::Fixed, 1);
    uint32_t x = 12345;
    for (int32_t i = 0; i < kSize; ++i) {
        x = x * 1103515245u + 12345u;
        b->data[i] = static_cast<uint8_t>("illusion puzzle faker "[(x >> 16) % 22] ^ ((i & 0xFFF) == 0 ? 1 : 0));
    }
    b->usedSize = kSize;
    return b;
}

void BM_BufferCompress16MiB(benchmark::State& state) {
    Buffer_Standard* b = MixedBytes();
    int32_t length = 0;
    for (auto _ : state) {
        uint8_t* block = b->Compress(0, -1, &length);
        benchmark::DoNotOptimize(block);
        MM_FREE(block);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{b->usedSize});
    state.counters["ratio"] = static_cast<double>(b->usedSize) / length;
    delete b;
}
BENCHMARK(BM_BufferCompress16MiB)->Unit(benchmark::kMillisecond);

void BM_BufferDecompress16MiB(benchmark::State& state) {
    Buffer_Standard* b = MixedBytes();
    int32_t length = 0;
    uint8_t* block = b->Compress(0, -1, &length);
    Buffer_Standard packed(block, length, BufferKind::Fixed, 1, true);
    packed.usedSize = length;
    for (auto _ : state) {
        int32_t out = 0;
        uint8_t* inflated = packed.Decompress(&out);
        benchmark::DoNotOptimize(inflated);
        MM_FREE(inflated);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{b->usedSize});
    delete b;
}
BENCHMARK(BM_BufferDecompress16MiB)->Unit(benchmark::kMillisecond);

}  // namespace
