// Throughput of byte buffers: ten million buffer_u32 writes through the
// builtin into a grow buffer (from 1 KiB, so growth is part of the figure),
// into a new fixed buffer of the final size and into one already written
// (the writes alone), and compressing and inflating 16 MiB of mixed bytes.
// Appending in 256-byte pieces (1, 4 and 16 MiB, CPU time): through
// buffer_write (buffer_text), through buffer_copy onto the end of a grow
// buffer, through file_text_write_string into a file closed at the end, and
// raw writes into a grow buffer (what the GIF writer's sink does); and a
// GIF of about 10 MiB of noise frames written with gif_save_buffer.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/builtins/buffer_builtins.h"
#include "engine/builtins/file_registrar.h"
#include "engine/data/buffer.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/gif_writer.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/script/builtin_registry.h"
#include "tests/gfx_support/recording_device.h"

namespace {

// Each write stores 4 bytes, so one run writes 40,000,000 bytes, the size given to the fixed
// buffer.
constexpr int kWrites = 10000000;

// On the first miss this registers the buffer, file and GIF builtins and looks the name up again.
// Later lookups find the name at once, so registration runs a single time.
BuiltinFunction Builtin(const char* name) {
    int32_t id = -1;
    if (!Function_Find(name, &id)) {
        InitBufferFunctions();
        InitFileFunctions();
        InitGifFunctions();
        Function_Find(name, &id);
    }
    BuiltinFunction fn = nullptr;
    Function_GetEntry(id, nullptr, &fn, nullptr);
    return fn;
}

// Each iteration makes a fresh buffer, so creation, any growth and the free are all timed. Of the
// arguments (handle, type U32, value), only the value changes between writes.
void WriteU32s(benchmark::State& state, int32_t kind, int32_t initialSize) {
    BuiltinFunction write = Builtin("buffer_write");
    for (auto _ : state) {
        const int32_t handle = Buffer_New(initialSize, kind, 4);
        ScriptValue args[3] = {ScriptValue::Real(handle), ScriptValue::Real(BufferType::U32), ScriptValue::Real(0)};
        ScriptValue result = ScriptValue::Undefined();
        for (int i = 0; i < kWrites; ++i) {
            // Setting the value to i makes each write store a different number.
            args[2].real = i;
            write(result, nullptr, nullptr, 3, args);
        }
        // Reading usedSize keeps the compiler from dropping the writes.
        benchmark::DoNotOptimize(Buffer_Get(handle)->usedSize);
        Buffer_Free(handle);
    }
    state.SetItemsProcessed(state.iterations() * kWrites);
}

// The buffer starts at 1,024 bytes, so it has to grow to 40,000,000 bytes during every run.
void BM_BufferWriteU32Grow(benchmark::State& state) { WriteU32s(state, BufferKind::Grow, 1024); }
BENCHMARK(BM_BufferWriteU32Grow)->Unit(benchmark::kMillisecond);

// The buffer is sized exactly kWrites * 4 = 40,000,000 bytes, so every write fits.
void BM_BufferWriteU32Fixed(benchmark::State& state) { WriteU32s(state, BufferKind::Fixed, kWrites * 4); }
BENCHMARK(BM_BufferWriteU32Fixed)->Unit(benchmark::kMillisecond);

// The writes alone: one buffer, already touched, written again from the start.
void BM_BufferWriteU32Reused(benchmark::State& state) {
    BuiltinFunction write = Builtin("buffer_write");
    // The buffer is made once, outside the loop, so only the first iteration touches fresh memory.
    const int32_t handle = Buffer_New(kWrites * 4, BufferKind::Fixed, 4);
    ScriptValue args[3] = {ScriptValue::Real(handle), ScriptValue::Real(BufferType::U32), ScriptValue::Real(0)};
    ScriptValue result = ScriptValue::Undefined();
    for (auto _ : state) {
        // Seeking back to the start makes each pass overwrite the same 40,000,000 bytes instead of
        // running past the end.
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
    // The size is 16 << 20 = 16,777,216 bytes.
    constexpr int32_t kSize = 16 << 20;
    auto* b = new Buffer_Standard(kSize, BufferKind::Fixed, 1);
    uint32_t x = 12345;
    for (int32_t i = 0; i < kSize; ++i) {
        // This linear congruential step starts from the same seed every call, so the content is
        // identical each time. (x >> 16) % 22 picks one of the 22 characters of the string, and
        // every 4096th byte (i & 0xFFF == 0) has its low bit flipped.
        x = x * 1103515245u + 12345u;
        b->data[i] = static_cast<uint8_t>("illusion puzzle faker "[(x >> 16) % 22] ^ ((i & 0xFFF) == 0 ? 1 : 0));
    }
    // The whole block is marked used, so Compress sees every byte.
    b->usedSize = kSize;
    return b;
}

void BM_BufferCompress16MiB(benchmark::State& state) {
    Buffer_Standard* b = MixedBytes();
    int32_t length = 0;
    for (auto _ : state) {
        // Each compressed block is freed within its iteration, so memory does not pile up across
        // iterations.
        uint8_t* block = b->Compress(0, -1, &length);
        benchmark::DoNotOptimize(block);
        MM_FREE(block);
    }
    // int64_t keeps the product from overflowing: 16,777,216 bytes times 128 iterations is already
    // 2^31.
    state.SetBytesProcessed(state.iterations() * int64_t{b->usedSize});
    // The ratio uses the length from the last compression; for example, 16 MiB packed into 4 MiB
    // gives 4.
    state.counters["ratio"] = static_cast<double>(b->usedSize) / length;
    delete b;
}
BENCHMARK(BM_BufferCompress16MiB)->Unit(benchmark::kMillisecond);

void BM_BufferDecompress16MiB(benchmark::State& state) {
    Buffer_Standard* b = MixedBytes();
    int32_t length = 0;
    // Compression happens once, before timing. usedSize is then set to the packed length, so
    // Decompress reads exactly the compressed bytes.
    uint8_t* block = b->Compress(0, -1, &length);
    Buffer_Standard packed(block, length, BufferKind::Fixed, 1, true);
    packed.usedSize = length;
    for (auto _ : state) {
        int32_t out = 0;
        uint8_t* inflated = packed.Decompress(&out);
        benchmark::DoNotOptimize(inflated);
        MM_FREE(inflated);
    }
    // Bytes are counted at their inflated size, so the figure compares directly with the compress
    // benchmark.
    state.SetBytesProcessed(state.iterations() * int64_t{b->usedSize});
    delete b;
}
BENCHMARK(BM_BufferDecompress16MiB)->Unit(benchmark::kMillisecond);

// ---- appending in 256-byte pieces -------------------------------------------

constexpr int32_t kPiece = 256;

// The caller owns the returned string and frees it with ScriptValue_Free, as the benchmarks do.
ScriptValue Text(const std::string& text) {
    ScriptValue v = ScriptValue::Undefined();
    ScriptValue_MakeString(&v, text.c_str());
    return v;
}

// The result is freed after every call, so results returned by the builtins do not accumulate over
// millions of calls.
void Call(BuiltinFunction fn, ScriptValue* args, int argc) {
    ScriptValue result = ScriptValue::Undefined();
    fn(result, nullptr, nullptr, argc, args);
    ScriptValue_Free(&result);
}

void BM_AppendWithBufferWrite(benchmark::State& state) {
    BuiltinFunction write = Builtin("buffer_write");
    // The argument is in MiB; for example, Arg 4 gives 4 << 20 = 4,194,304 bytes, which is 16,384
    // pieces of 256 bytes.
    const int64_t total = state.range(0) << 20;
    ScriptValue piece = Text(std::string(kPiece, 'w'));
    for (auto _ : state) {
        // A grow buffer that starts at 1 byte puts all of the growth inside the timing.
        const int32_t handle = Buffer_New(1, BufferKind::Grow, 1);
        ScriptValue args[3] = {ScriptValue::Real(handle), ScriptValue::Real(BufferType::Text), piece};
        for (int64_t written = 0; written < total; written += kPiece) Call(write, args, 3);
        benchmark::DoNotOptimize(Buffer_Get(handle)->usedSize);
        Buffer_Free(handle);
    }
    ScriptValue_Free(&piece);
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_AppendWithBufferWrite)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_AppendWithBufferCopy(benchmark::State& state) {
    BuiltinFunction copy = Builtin("buffer_copy");
    const int64_t total = state.range(0) << 20;
    // The source is a fixed 256-byte buffer filled once with 'c'. The arguments are source, offset
    // 0, size 256, destination handle and destination offset.
    const int32_t source = Buffer_New(kPiece, BufferKind::Fixed, 1);
    std::memset(Buffer_Get(source)->data, 'c', kPiece);
    for (auto _ : state) {
        const int32_t handle = Buffer_New(1, BufferKind::Grow, 1);
        ScriptValue args[5] = {ScriptValue::Real(source), ScriptValue::Real(0), ScriptValue::Real(kPiece),
                               ScriptValue::Real(handle), ScriptValue::Real(0)};
        for (int64_t written = 0; written < total; written += kPiece) {
            // The destination offset moves forward 256 bytes per call, so each copy lands on the
            // end of what has been written so far.
            args[4].real = static_cast<double>(written);
            Call(copy, args, 5);
        }
        benchmark::DoNotOptimize(Buffer_Get(handle)->usedSize);
        Buffer_Free(handle);
    }
    Buffer_Free(source);
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_AppendWithBufferCopy)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// The save area lives in a temporary home for the file benchmarks.
void UseTemporaryHome() {
    // The static flag makes this run once per process. If mkdtemp fails, the flag is already set,
    // HOME stays unchanged and the default save area is used.
    static bool done = false;
    if (done) return;
    done = true;
    std::string home = "/tmp/buffer_bench_XXXXXX";
    if (mkdtemp(home.data()) == nullptr) return;
    // HOME is overwritten (third argument 1) before the save directory is reset, so the reset sees
    // the new home.
    setenv("HOME", home.c_str(), 1);
    LoadSave_SetProjectName("bufferbench");
    LoadSave_ResetSaveDirectory();
}

void BM_AppendWithFileTextWriteString(benchmark::State& state) {
    UseTemporaryHome();
    BuiltinFunction open = Builtin("file_text_open_write");
    BuiltinFunction write = Builtin("file_text_write_string");
    BuiltinFunction close = Builtin("file_text_close");
    const int64_t total = state.range(0) << 20;
    ScriptValue name = Text("bench_text.txt");
    ScriptValue piece = Text(std::string(kPiece, 't'));
    for (auto _ : state) {
        ScriptValue file = ScriptValue::Undefined();
        // Opening and closing happen inside the timed loop, so each iteration includes the cost of
        // closing the file.
        open(file, nullptr, nullptr, 1, &name);
        ScriptValue args[2] = {file, piece};
        for (int64_t written = 0; written < total; written += kPiece) Call(write, args, 2);
        Call(close, &file, 1);
    }
    char path[4096];
    // The file is removed once, after all iterations, and only if its save-area path resolves with
    // a zero return.
    if (LoadSave_SaveAreaPath(path, sizeof path, "bench_text.txt") == 0) std::remove(path);
    ScriptValue_Free(&name);
    ScriptValue_Free(&piece);
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_AppendWithFileTextWriteString)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// What the GIF writer's sink does with giflib's output.
void BM_AppendRawToGrowBuffer(benchmark::State& state) {
    const int64_t total = state.range(0) << 20;
    std::vector<uint8_t> piece(kPiece, 'g');
    for (auto _ : state) {
        // The buffer starts at 16,384 bytes and grows as the writes run past its size.
        Buffer_Standard b(16384, BufferKind::Grow, 1);
        for (int64_t written = 0; written < total; written += kPiece) b.WriteRaw(piece.data(), 1, kPiece);
        benchmark::DoNotOptimize(b.usedSize);
    }
    state.SetBytesProcessed(state.iterations() * total);
}
// Arg 10 matches the roughly 10 MiB GIF below.
BENCHMARK(BM_AppendRawToGrowBuffer)->Arg(1)->Arg(4)->Arg(10)->Arg(16)->Unit(benchmark::kMillisecond);

// ---- a GIF of about 10 MiB -----------------------------------------------------

// A surface of noise: the fixed palette keeps it, and LZW cannot shrink it.
int32_t NoiseSurface(int32_t w, int32_t h, uint32_t seed) {
    // If the surface has no texture, it is returned without noise.
    const int32_t s = Surface_Create(w, h, -1);
    GLTexture* t = TexturePage_GetTexture(Surface_GetTexture(s));
    if (t == nullptr) return s;
    // The texture is uploaded first so that it has a GL name. The recorder's record for that name
    // then has every byte, alpha included, overwritten with noise.
    if (!t->OnGPU()) t->Upload(true, -1);
    RecordedTexture& recorded = Recorder().textures[static_cast<unsigned>(t->glName)];
    recorded.width = w;
    recorded.height = h;
    recorded.pixels.resize(static_cast<size_t>(w) * h * 4);
    for (uint8_t& b : recorded.pixels) {
        // This is the same generator as MixedBytes. The seeds 1 to 30 make each frame different.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return s;
}

// gif_save_buffer of 30 frames of 640 x 480 noise: the encoding and the
// copying of its bytes into the GIF's buffer.
void BM_GifSaveBuffer10MiB(benchmark::State& state) {
    // keepTexels is set before the device starts.
    Recorder().keepTexels = true;
    RecordingDevice_Start(640, 480);
    BuiltinFunction open = Builtin("gif_open");
    BuiltinFunction add = Builtin("gif_add_surface");
    BuiltinFunction save = Builtin("gif_save_buffer");
    std::vector<int32_t> surfaces;
    for (int i = 0; i < 30; ++i) surfaces.push_back(NoiseSurface(640, 480, static_cast<uint32_t>(i + 1)));
    int64_t bytes = 0;
    for (auto _ : state) {
        // Opening the GIF and adding its frames run with timing paused, as do reading the size and
        // freeing the buffer afterwards, so only gif_save_buffer is measured.
        state.PauseTiming();
        ScriptValue size[2] = {ScriptValue::Real(640), ScriptValue::Real(480)};
        ScriptValue gif = ScriptValue::Undefined();
        open(gif, nullptr, nullptr, 2, size);
        for (int32_t s : surfaces) {
            ScriptValue args[6] = {gif, ScriptValue::Real(s), ScriptValue::Real(4), ScriptValue::Real(0),
                                   ScriptValue::Real(0), ScriptValue::Real(0)};
            Call(add, args, 6);
        }
        state.ResumeTiming();
        ScriptValue buffer = ScriptValue::Undefined();
        save(buffer, nullptr, nullptr, 1, &gif);
        state.PauseTiming();
        // The result's real value is the handle of the new buffer. The reported MiB comes from the
        // last iteration.
        const int32_t handle = static_cast<int32_t>(buffer.real);
        bytes = Buffer_Get(handle)->usedSize;
        Buffer_Free(handle);
        state.ResumeTiming();
    }
    state.counters["MiB"] = static_cast<double>(bytes) / (1 << 20);
    for (int32_t s : surfaces) Surface_Free(s, true);
    RecordingDevice_Stop();
}
// The benchmark runs exactly one iteration.
BENCHMARK(BM_GifSaveBuffer10MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
