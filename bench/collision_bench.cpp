// One game step of 1,000 and 10,000 moving instances: a Step event on each,
// the move, and the collision pass with Collision events between two
// objects, in indexed mode (spatial index, event list) against table mode
// (every instance of one object tested against every instance of the other).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/instance/collision.h"
#include "engine/instance/collision_options.h"
#include "engine/instance/event.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/instance/room_instances.h"
#include "engine/runner/startup.h"
#include "engine/script/code.h"
#include "tests/compiled_code_source.h"

namespace {

// The compiled step and collision functions increment these totals, one per event.
int64_t g_Steps = 0;
int64_t g_Collisions = 0;
void CountStep(DVObjectBase*, DVObjectBase*) { ++g_Steps; }
void CountCollision(DVObjectBase*, DVObjectBase*) { ++g_Collisions; }
// The codes passed to Handler, 0 and 1, follow the order of this table: step first, then
// collision.
const CompiledFunction kFunctions[] = {CompiledFunction_Code("step", CountStep),
                                       CompiledFunction_Code("collision", CountCollision)};

CEvent* Handler(int32_t code) {
    auto* e = new CEvent();
    e->code = new CCode(code, 0);
    return e;
}

struct Scene {
    CRoomInstances room;
    std::vector<CInstance*> all;
    float side;

    // Setup runs in order: providers and compiled code, the sprite, the two objects, the options,
    // the hierarchy and event lists, then the instances, and last the tree rebuild over all of
    // them.
    Scene(int32_t count, bool indexed) {
        Runner_InstallProviders();
        UseCompiledFunctions(kFunctions);
        CSprite s{16, 16, 8, 8, 1, false};
        s.bboxRight = 15;
        s.bboxBottom = 15;
        const int32_t sprite = Sprite_Add(std::move(s));
        Object_SetCount(2);
        for (int32_t o = 0; o < 2; ++o) {
            auto* obj = new CObject();
            obj->spriteIndex = sprite;
            obj->AddEvent(EventType::Step, 0, Handler(0));
            // Object o gets a Collision event with object 1 - o, so 0 meets 1 and 1 meets 0.
            obj->AddEvent(EventType::Collision, 1 - o, Handler(1));
            Object_Set(o, obj);
        }
        Collision_SetIndexOption(indexed);
        Collision_SetRoundingOption(true);
        Object_BuildHierarchy();
        Object_BuildEventLists();
        Room_CurrentInstances = &room;
        // About one overlap per instance: 16-pixel boxes at this density.
        side = std::sqrt(static_cast<float>(count) * 600.0f);
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> pos(0.0f, side), vel(-3.0f, 3.0f);
        for (int32_t i = 0; i < count; ++i) {
            // Ids start at 100000, and i & 1 puts alternate instances in objects 0 and 1.
            auto* inst = new CInstance(100000 + i, i & 1, true, pos(rng), pos(rng));
            inst->hspeed = vel(rng);
            inst->vspeed = vel(rng);
            room.InsertByDepth(inst);
            all.push_back(inst);
        }
        Collision_RebuildTree(true);
    }
    ~Scene() {
        for (CInstance* inst : all) delete inst;
        Collision_Finalise();
        Room_CurrentInstances = nullptr;
        Object_FreeAll();
        Sprite_FreeAll();
        Collision_SetIndexOption(false);
    }

    void Step() {
        for (CInstance* inst : all) Event_PerformInstance(inst, inst, EventType::Step, 0);
        for (CInstance* inst : all) {
            // The previous position is saved before the move, ahead of the collision pass.
            inst->xprevious = inst->x;
            inst->yprevious = inst->y;
            float x = inst->x + inst->hspeed, y = inst->y + inst->vspeed;
            // Only the speed flips; this step's move still happens, so an instance can sit up to 3
            // pixels outside 0 to side.
            if (x < 0.0f || x > side) inst->hspeed = -inst->hspeed;
            if (y < 0.0f || y > side) inst->vspeed = -inst->vspeed;
            inst->SetPosition(x, y);
        }
        HandleCollision();
    }
};

void BM_Step(benchmark::State& state) {
    // Any nonzero second argument selects indexed mode.
    Scene scene(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
    // The counters are reset after the scene is built, so only the timed steps are counted.
    g_Steps = g_Collisions = 0;
    for (auto _ : state) scene.Step();
    // kAvgIterations divides the collision total by the number of iterations.
    state.counters["collision_events_per_step"] =
        benchmark::Counter(static_cast<double>(g_Collisions), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Step)
    ->ArgNames({"instances", "indexed"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
