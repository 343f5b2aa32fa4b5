// Room steps of a physics world of a few hundred bodies: boxes and balls
// dropped into a walled pit, piling up on each other, with Collision events
// between every touching pair. Each run builds the scene afresh and times
// its first two seconds (120 room steps at room speed 60); the time shown
// is per room step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/instance/event.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/instance/room_instances.h"
#include "engine/runner/startup.h"
#include "engine/script/code.h"
#include "engine/sim/physics.h"
#include "tests/compiled_code_source.h"

namespace {

constexpr int32_t kRoomSpeed = 60;
constexpr int32_t kSteps = 120;

int64_t g_Collisions = 0;
void CountCollision(DVObjectBase*, DVObjectBase*) { ++g_Collisions; }
const CompiledFunction kFunctions[] = {CompiledFunction_Code("collision", CountCollision)};

CEvent* Handler(int32_t code) {
    auto* e = new CEvent();
    e->code = new CCode(code, 0);
    return e;
}

PhysicsShapeDesc Box(float hw, float hh, float density) {
    PhysicsShapeDesc d;
    d.kind = PhysicsShapeDesc::Box;
    d.halfWidth = hw;
    d.halfHeight = hh;
    d.density = density;
    d.friction = 0.5f;
    return d;
}

// Object 0 (the bodies) collides with itself and with object 1 (the pit).
struct Scene {
    CRoomInstances room;
    std::vector<CInstance*> all;
    CPhysicsWorld* world = nullptr;

    Scene(int32_t bodies, int32_t updateSpeed) {
        Runner_InstallProviders();
        UseCompiledFunctions(kFunctions);
        Object_SetCount(2);
        for (int32_t o = 0; o < 2; ++o) {
            auto* obj = new CObject();
            obj->AddEvent(EventType::Collision, 0, Handler(0));
            if (o == 0) obj->AddEvent(EventType::Collision, 1, Handler(0));
            Object_Set(o, obj);
        }
        Object_BuildHierarchy();
        Object_BuildEventLists();
        Object_BuildCollisionPairs();
        Room_CurrentInstances = &room;
        world = new CPhysicsWorld(updateSpeed, 0.1f);
        world->SetGravity(0.0f, 10.0f);

        // A pit 800 pixels wide; bodies of 16 pixels on a grid of 24 above it.
        Add(1, 400.0f, 610.0f, Box(40.0f, 1.0f, 0.0f));
        Add(1, -5.0f, 300.0f, Box(0.5f, 31.0f, 0.0f));
        Add(1, 805.0f, 300.0f, Box(0.5f, 31.0f, 0.0f));
        PhysicsShapeDesc ball;
        ball.radius = 0.8f;
        ball.density = 1.0f;
        ball.friction = 0.5f;
        ball.restitution = 0.2f;
        for (int32_t i = 0; i < bodies; ++i) {
            const float x = 20.0f + 24.0f * static_cast<float>(i % 32) + static_cast<float>((i / 32) % 2) * 6.0f;
            const float y = 580.0f - 24.0f * static_cast<float>(i / 32);
            Add(0, x, y, i % 2 ? ball : Box(0.8f, 0.8f, 1.0f));
        }
    }
    void Add(int32_t object, float x, float y, const PhysicsShapeDesc& d) {
        auto* inst = new CInstance(100000 + static_cast<int32_t>(all.size()), object, true, x, y);
        room.InsertByDepth(inst);
        all.push_back(inst);
        world->CreateBody(d, inst, 0.0f, 0.0f);
    }
    ~Scene() {
        delete world;
        for (CInstance* inst : all) delete inst;
        Room_CurrentInstances = nullptr;
        Object_FreeAll();
    }
};

void BM_PhysicsRoomStep(benchmark::State& state) {
    const auto bodies = static_cast<int32_t>(state.range(0));
    const auto updateSpeed = static_cast<int32_t>(state.range(1));
    g_Collisions = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        Scene scene(bodies, updateSpeed);
        const auto start = std::chrono::steady_clock::now();
        for (int32_t k = 0; k < kSteps; ++k) PhysicsWorldUpdate(scene.world, kRoomSpeed, false);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count() / kSteps);
        ++runs;
    }
    state.counters["collision_events_per_step"] =
        static_cast<double>(g_Collisions) / static_cast<double>(runs * kSteps);
}
BENCHMARK(BM_PhysicsRoomStep)
    ->ArgNames({"bodies", "update_speed"})
    ->Args({100, 60})
    ->Args({300, 60})
    ->Args({300, 120})
    ->Args({600, 60})
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
