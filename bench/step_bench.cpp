// Cost of one game step in a room of 10,000 instances of an object with a
// Step event (the event's code is a compiled function that counts calls).
#include <benchmark/benchmark.h>

#include "engine/foundation/timing.h"
#include "engine/instance/event.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/platform/io_input.h"
#include "engine/room/room.h"
#include "engine/runner/game_step.h"
#include "engine/script/code.h"
#include "tests/compiled_code_source.h"

namespace {

constexpr int kInstances = 10000;
// Incremented by CountStep; zeroed before the timed loop and read after it.
int64_t g_StepCalls = 0;

// Body of the Step event's code: it ignores both object arguments and only counts.
void CountStep(DVObjectBase*, DVObjectBase*) { ++g_StepCalls; }

const CompiledFunction kFunctions[] = {CompiledFunction_Code("step_counter", CountStep)};

// Initializes timing, input state and the compiled function table before any object exists. Event
// lists are built only after the Step event is added to object 0.
void BuildRoom() {
    Timing_Init();
    IO_ResetState();
    UseCompiledFunctions(kFunctions);

    Object_SetCount(1);
    CObject* o = new CObject();
    Object_Set(0, o);
    CEvent* step = new CEvent();
    step->code = new CCode(0, 0);
    o->AddEvent(EventType::Step, 0, step);
    Object_BuildEventLists();

    Room_SetCurrent(new CRoom());
    for (int i = 0; i < kInstances; ++i) {
        // Ids run from 100000 to 109999; positions fill rows of 640, so instance 700 sits at (60,
        // 1).
        CInstance* inst = new CInstance(100000 + i, 0, true, static_cast<float>(i % 640), static_cast<float>(i / 640));
        // Each instance is inserted into the current room by depth, then added to the id map.
        Room_Current()->InsertByDepth(inst);
        Instance_AddToIdMap(inst);
    }
}

// Deletes the room before clearing the current pointer, then frees every object.
void TearDownRoom() {
    delete Room_Current();
    Room_SetCurrent(nullptr);
    Object_FreeAll();
}

void BM_StepTenThousandInstances(benchmark::State& state) {
    BuildRoom();
    g_StepCalls = 0;
    for (auto _ : state) DoAStep();
    // Total calls averaged over iterations: 40 steps making 400,000 calls report 10,000 per step.
    state.counters["step_events"] = benchmark::Counter(static_cast<double>(g_StepCalls), benchmark::Counter::kAvgIterations);
    TearDownRoom();
}
BENCHMARK(BM_StepTenThousandInstances)->Unit(benchmark::kMicrosecond);

}  // namespace
