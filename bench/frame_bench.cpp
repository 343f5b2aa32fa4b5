// Frame overhead: one main-loop frame (pacing off) in an empty room, with
// every subsystem initialised as a pass initialises it. The "fps" counter is
// the number of frames the runner could run per second when the game itself
// does no work.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/room/room.h"
#include "engine/runner/command_line.h"
#include "engine/runner/main_loop.h"
#include "engine/runner/room_switch.h"
#include "engine/services/run_state.h"
#include "engine/runner/startup.h"

namespace {

void StartEmptyRoom() {
    MemoryManager::Init();
    CommandLine_Parse("-game game.unx");
    Runner_Init();
    Room_SetTableLength(1);
    CRoom* room = new CRoom();
    const char name[] = "room_empty";
    room->name = static_cast<char*>(MM_ALLOC(sizeof name));
    std::memcpy(room->name, name, sizeof name);
    room->speed = 60;
    room->InitEmpty();
    Room_SetSlot(0, room);
    Room_Start(0, true);
    g_RunState.running = true;
    MainLoop_ResetTiming();
}

void EndEmptyRoom() {
    Run_GameEnd();
    Runner_EndServices();
    Runner_Finalise();
    Run_ReleaseState();
}

void BM_EmptyRoomFrame(benchmark::State& state) {
    StartEmptyRoom();
    const bool pacing = MainLoop_PacingEnabled();
    MainLoop_SetPacing(false);
    for (auto _ : state) benchmark::DoNotOptimize(Run_Frame());
    MainLoop_SetPacing(pacing);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    EndEmptyRoom();
}
BENCHMARK(BM_EmptyRoomFrame);

}  // namespace
