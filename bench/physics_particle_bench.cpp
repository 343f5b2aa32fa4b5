// Room steps of a physics world holding water particles in a box: 1,000 and
// 10,000 particles of radius 0.25 m (2.5 px at the usual 0.1 m a pixel)
// poured as a square block into a static cup and left to settle for two
// seconds before the timing starts; and the same with a floating box, a
// quarter of the cup wide, dropped into the water (particles are put out of
// it after every step it moves onto them). Each iteration is one room step
// at room speed 60 (one world step of 1/60 s); the time shown is per step.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>

#include "engine/sim/physics.h"
#include "engine/sim/physics_particles.h"

namespace {

constexpr int32_t kRoomSpeed = 60;
constexpr float kRadius = 0.25f;

struct WaterBox {
    CPhysicsWorld world{kRoomSpeed, 0.1f};

    b2Body* floating = nullptr;

    WaterBox(int32_t count, bool withBox) {
        world.SetGravity(0.0f, 10.0f);
        PhysicsParticleSystem& p = *world.particles;
        p.radius = kRadius;
        const float stride = 1.5f * kRadius;
        const int32_t columns = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<float>(count))));
        const float side = columns * stride;
        // A cup half as wide again as the block, its floor at y = 0.
        auto wall = [&](float x, float y, float hw, float hh) {
            b2BodyDef def;
            def.position.Set(x, y);
            b2Body* b = world.world->CreateBody(&def);
            b2PolygonShape s;
            s.SetAsBox(hw, hh);
            b->CreateFixture(&s, 0.0f);
        };
        const float half = 0.75f * side;
        wall(0.0f, 1.0f, half + 2.0f, 1.0f);
        wall(-half - 1.0f, -side, 1.0f, side + 2.0f);
        wall(half + 1.0f, -side, 1.0f, side + 2.0f);
        if (withBox) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(0.0f, -side - 0.25f * half - 1.0f);
            floating = world.world->CreateBody(&def);
            b2PolygonShape s;
            s.SetAsBox(0.25f * half, 0.25f * half);
            floating->CreateFixture(&s, 0.5f);
        }
        for (int32_t i = 0; i < count; ++i) {
            const float x = -0.5f * side + (i % columns + 0.5f) * stride;
            const float y = -(i / columns + 0.5f) * stride - 0.5f;
            p.Create(0, x, y, 0.0f, 0.0f, 0xFFFFFF, 1.0f, 0);
        }
        for (int32_t i = 0; i < 2 * kRoomSpeed; ++i) PhysicsWorldUpdate(&world, kRoomSpeed, false);
    }
};

void BM_WaterInABox(benchmark::State& state) {
    WaterBox box(static_cast<int32_t>(state.range(0)), false);
    for (auto _ : state) PhysicsWorldUpdate(&box.world, kRoomSpeed, false);
    const PhysicsParticleSystem& p = *box.world.particles;
    state.counters["particles"] = static_cast<double>(p.particles.size());
    state.counters["contacts"] = static_cast<double>(p.contacts.size());
    state.counters["body_contacts"] = static_cast<double>(p.bodyContacts.size());
    state.counters["sub_steps"] = p.SubSteps(1.0f / kRoomSpeed, 10.0f * p.gravityScale);
}
BENCHMARK(BM_WaterInABox)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BoxFloatingInWater(benchmark::State& state) {
    WaterBox box(static_cast<int32_t>(state.range(0)), true);
    for (auto _ : state) PhysicsWorldUpdate(&box.world, kRoomSpeed, false);
    const PhysicsParticleSystem& p = *box.world.particles;
    state.counters["particles"] = static_cast<double>(p.particles.size());
    state.counters["body_contacts"] = static_cast<double>(p.bodyContacts.size());
}
BENCHMARK(BM_BoxFloatingInWater)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
