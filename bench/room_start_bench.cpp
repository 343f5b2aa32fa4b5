// Room start: the live copy of a stored room with 5,000 placed instances at
// descending depths (each new instance sorts in front of all the others),
// without layers and in the layer format (each depth its own dynamic layer).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/room/layer.h"
#include "engine/room/room.h"
#include "engine/runner/code_load.h"
#include "engine/runner/command_line.h"
#include "engine/runner/game_file.h"
#include "engine/runner/lifecycle.h"
#include "engine/runner/startup.h"
#include "engine/script/compiled_code.h"
#include "tools/gamepack/game_writer.h"

namespace {

// Count of objects and of placed instances alike: each instance gets its own object, so the room
// holds 5,000 objects and 5,000 instances.
constexpr int32_t kInstances = 5000;

// Lives at file scope, so the buffer handed to Code_Load is not freed when LoadGame returns.
std::vector<uint8_t> g_File;
// The descriptor's two reference tables point here, at a single null entry; its function table
// points at one default-built function.
CompiledNameRef* g_NoRefs[1] = {nullptr};
const CompiledFunction g_NoFunctions[1] = {CompiledFunction{}};

// Builds the game description, writes it to bytes, sets the compiled-code descriptor and loads the
// bytes. The descriptor is set before Code_Load and LoadGameData runs last; layerFormat selects
// major version 2 over 1.
void LoadGame(bool layerFormat) {
    gamepack::GameDescription g;
    g.header.version = 15;
    g.header.majorVersion = layerFormat ? 2 : 1;
    g.header.roomOrder = {0};
    // The highest id handed out below: 100000 + 5000 = 105000, which is 100001 + 4999.
    g.header.lastInstanceId = 100000 + kInstances;
    gamepack::RoomDesc r;
    r.name = "room_many";
    for (int32_t i = 0; i < kInstances; ++i) {
        gamepack::ObjectDesc o;
        o.name = "o" + std::to_string(i);
        // Depth falls as i rises: object 0 has depth 5000 and object 4999 has depth 1.
        o.depth = kInstances - i;
        g.objects.push_back(o);
        gamepack::RoomInstanceDesc p;
        p.object = i;
        p.id = 100001 + i;
        // Rows of 640: instance 1300 sits at x = 20, y = 2.
        p.x = i % 640;
        p.y = i / 640;
        r.instances.push_back(p);
    }
    g.rooms = {r};
    g_File = gamepack::WriteGame(g);
    CompiledCodeDescriptor d{};
    d.variableRefs = g_NoRefs;
    d.builtinRefs = g_NoRefs;
    d.functions = g_NoFunctions;
    d.stackTraceHead = &g_StackTraceHead;
    GameFile_SetDescriptor(d);
    Code_Load(g_File.data(), static_cast<uint32_t>(g_File.size()));
    LoadGameData();
}

// Set-up runs once per benchmark argument. The parse, provider install and reset happen before the
// game is loaded; range(0) picks the layer format.
void BM_RoomStart(benchmark::State& state) {
    MemoryManager::Init();
    CommandLine_Parse("-game game.unx");
    Runner_InstallProviders();
    Lifecycle_ResetAll();
    LoadGame(state.range(0) != 0);
    for (auto _ : state) {
        // Only the allocation, the copy of stored room 0 and the layer preparation are timed; the
        // delete is outside the timing.
        CRoom* live = new CRoom();
        live->CopyFrom(Room_Get(0), true);
        Layer_PrepareRoom(live);
        // Reading activeFirst through DoNotOptimize keeps the copy and the preparation from being
        // dropped as unused.
        benchmark::DoNotOptimize(live->activeFirst);
        state.PauseTiming();
        delete live;
        state.ResumeTiming();
    }
    state.counters["instances"] = kInstances;
    // A rate over iterations × 5,000, inverted, gives time per instance: 100 iterations in 1 s
    // report 1 s / 500,000 = 2 µs.
    state.counters["ns_per_instance"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kInstances,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Resets the lifecycle state again, so later benchmarks do not start with this game loaded.
    Lifecycle_ResetAll();
}
// Argument 0 runs without layers and 1 in the layer format; results are in milliseconds.
BENCHMARK(BM_RoomStart)->Arg(0)->Arg(1)->ArgNames({"layers"})->Unit(benchmark::kMillisecond);

}  // namespace
