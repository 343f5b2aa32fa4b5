// Physics particles as liquid: what a script sees of them after world
// steps. Particles rest on every kind of fixture and never pass a thin one,
// spread under pressure, push bodies, leave when marked, and the flags and
// group flags change how they move. Every number a particle builtin takes
// survives NaN, infinities and huge values.
#include <gtest/gtest.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/data/buffer.h"
#include "engine/foundation/console.h"
#include "engine/room/room.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/physics.h"
#include "engine/sim/physics_particles.h"
#include "engine/sim/simulation.h"
#include "tests/capture_console.h"
#include "tests/instance/instance_fixture.h"

namespace sim_physics_particle_solver_test {

namespace {

constexpr float kScale = 0.1f;  // metres per pixel
constexpr int32_t kRoomSpeed = 60;

class ParticleSolverTest : public inst_test::InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        int32_t id = -1;
        if (!Function_Find("physics_world_create", &id)) InitPhysicsFunctions();
        Room_SetCurrent(&room);
        Room_CurrentInstances = &room;
        saved_ = MainConsole;
        MainConsole = &console_;
        room.physicsWorld = new CPhysicsWorld(kRoomSpeed, kScale);
        room.physicsWorld->SetGravity(0.0f, 10.0f);
    }
    void TearDown() override {
        delete room.physicsWorld;
        room.physicsWorld = nullptr;
        Room_SetCurrent(nullptr);
        Room_CurrentInstances = nullptr;
        MainConsole = saved_;
        InstanceTest::TearDown();
    }
    ScriptValue CallValues(const char* name, std::vector<ScriptValue> values) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        EXPECT_EQ(argc, static_cast<int32_t>(values.size())) << name;
        ScriptValue result = ScriptValue::Undefined();
        fn(result, nullptr, nullptr, static_cast<int>(values.size()), values.data());
        return result;
    }
    double Call(const char* name, std::vector<double> args) {
        std::vector<ScriptValue> values;
        for (double v : args) values.push_back(ScriptValue::Real(v));
        const ScriptValue r = CallValues(name, values);
        return r.is(ValueKind::Real) ? r.real : std::nan("");
    }
    void Steps(int32_t n) {
        for (int32_t i = 0; i < n; ++i) PhysicsWorldUpdate(room.physicsWorld, kRoomSpeed, false);
    }
    PhysicsParticleSystem& System() { return *room.physicsWorld->particles; }
    b2World* Library() { return room.physicsWorld->world; }
    // A body of one shape; positions and sizes in pixels.
    b2Body* Body(b2BodyType type, float x, float y, const b2Shape& shape, float density = 1.0f) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x * kScale, y * kScale);
        b2Body* b = Library()->CreateBody(&def);
        b->CreateFixture(&shape, density);
        return b;
    }
    b2Body* Box(b2BodyType type, float x, float y, float hw, float hh, float density = 1.0f) {
        b2PolygonShape s;
        s.SetAsBox(hw * kScale, hh * kScale);
        return Body(type, x, y, s, density);
    }
    // A cup of three static boxes: floor top at `floorY`, inner walls at
    // x = left and x = right.
    void Cup(float left, float right, float floorY) {
        Box(b2_staticBody, (left + right) / 2, floorY + 10, (right - left) / 2 + 20, 10);
        Box(b2_staticBody, left - 10, floorY - 300, 10, 310);
        Box(b2_staticBody, right + 10, floorY - 300, 10, 310);
    }
    float Px(int32_t i) { return System().particles[i].x / kScale; }
    float Py(int32_t i) { return System().particles[i].y / kScale; }
    int32_t Group(double flags, double groupFlags, double x, double y, double hw, double hh, double spin = 0) {
        Call("physics_particle_group_begin", {flags, groupFlags, x, y, 0, 0, 0, spin, 0xFFFFFF, 1, 1, 0});
        Call("physics_particle_group_box", {hw, hh});
        return static_cast<int32_t>(Call("physics_particle_group_end", {}));
    }
    // The group's height in pixels: lowest minus highest particle.
    float Height(int32_t first, int32_t end) {
        float top = 1e30f, bottom = -1e30f;
        for (int32_t i = first; i < end; ++i) top = std::min(top, Py(i)), bottom = std::max(bottom, Py(i));
        return bottom - top;
    }

    // A layer's height from its particles: twice the mean height of their
    // centres over the lowest one (a few splashed particles barely count).
    float Layer(int32_t first, int32_t end) {
        float lowest = -1e30f, sum = 0.0f;
        for (int32_t i = first; i < end; ++i) lowest = std::max(lowest, Py(i)), sum += Py(i);
        return 2.0f * (lowest - sum / static_cast<float>(end - first));
    }

    CRoom room;
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(ParticleSolverTest, AParticleDroppedOnAnyFixtureRestsOnItAndNeverPassesIt) {
    // Floor surfaces at y = 100 px; the particle (radius 10 px) starts 10 px
    // above. A thin edge, a box, a big circle's top and a chain.
    struct Case {
        const char* name;
        int kind;
    } cases[] = {{"box", 0}, {"edge", 1}, {"circle", 2}, {"chain", 3}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        if (c.kind == 0) Box(b2_staticBody, 0, 110, 200, 10);
        if (c.kind == 1) {
            b2EdgeShape e;
            e.SetTwoSided(b2Vec2(-20.0f, 0.0f), b2Vec2(20.0f, 0.0f));
            Body(b2_staticBody, 0, 100, e);
        }
        if (c.kind == 2) {
            b2CircleShape s;
            s.m_radius = 30.0f;  // 300 px
            Body(b2_staticBody, 0, 400, s);
        }
        if (c.kind == 3) {
            const b2Vec2 pts[3] = {b2Vec2(20.0f, 0.0f), b2Vec2(0.0f, 0.0f), b2Vec2(-20.0f, 0.0f)};
            b2ChainShape s;
            s.CreateChain(pts, 3, b2Vec2(30.0f, 0.0f), b2Vec2(-30.0f, 0.0f));
            Body(b2_staticBody, 0, 100, s);
        }
        ASSERT_EQ(Call("physics_particle_create", {0, 0, 90, 0, 0, 0, 1, 0}), 0.0);
        for (int32_t step = 0; step < 180; ++step) {
            Steps(1);
            ASSERT_LT(Py(0), 100.0f) << c.name << " step " << step;
        }
        EXPECT_GT(Py(0), 100.0f - 30.0f) << c.name << ": it rests on the floor";
        EXPECT_NEAR(Px(0), 0.0f, 1.0f) << c.name;
        EXPECT_LT(std::fabs(System().particles[0].vy), 0.05f) << c.name << ": at rest";
    }
}

TEST_F(ParticleSolverTest, AFastParticleStopsAtAThinFixture) {
    // A one-pixel wall at x = 100 px and particles thrown at it, of two
    // sizes, at speeds up to 3,000 px a second (50 px a room step).
    struct Case {
        double radius, speed;
    } cases[] = {{10, 600}, {10, 3000}, {1, 600}, {1, 3000}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        room.physicsWorld->SetGravity(0.0f, 0.0f);
        Box(b2_staticBody, 100, 0, 0.5f, 200);
        Call("physics_particle_set_radius", {c.radius});
        Call("physics_particle_create", {0, 0, 0, c.speed, 0, 0, 1, 0});
        float furthest = 0.0f;
        for (int32_t step = 0; step < 60; ++step) {
            Steps(1);
            furthest = std::max(furthest, Px(0));
        }
        EXPECT_LT(furthest, 100.0f) << "radius " << c.radius << " speed " << c.speed;
        EXPECT_GT(furthest, 100.0f - 2.0f * static_cast<float>(c.radius)) << "it reached the wall";
    }
}

TEST_F(ParticleSolverTest, NineParticlesPackedOnAPixelGridSpreadApart) {
    room.physicsWorld->SetGravity(0.0f, 0.0f);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 3; ++x) Call("physics_particle_create", {0, 100.0 + x, 100.0 + y, 0, 0, 0, 1, 0});
    }
    auto spread = [&] {
        float lo = 1e30f, hi = -1e30f;
        for (int32_t i = 0; i < 9; ++i) lo = std::min(lo, Px(i)), hi = std::max(hi, Px(i));
        return hi - lo;
    };
    const float before = spread();
    Steps(10);
    EXPECT_GE(spread(), 2.0f * before);
}

TEST_F(ParticleSolverTest, AColumnOfWaterSettlesIntoALayerWhoseHeightFollowsItsCount) {
    // Two columns of 10 px particles, one twice as tall, in a cup 400 px wide.
    float heights[2];
    int32_t counts[2];
    for (int32_t k = 0; k < 2; ++k) {
        TearDown();
        SetUp();
        Cup(-200, 200, 0);
        Call("physics_particle_set_radius", {5});
        const double hh = k == 0 ? 60 : 120;
        Group(0, 0, 0, -hh - 4, 40, hh);
        counts[k] = static_cast<int32_t>(System().particles.size());
        const float start = Layer(0, counts[k]);
        Steps(600);
        heights[k] = Layer(0, counts[k]);
        EXPECT_LT(heights[k], start / 2.0f) << "the column spreads";
        for (int32_t i = 0; i < counts[k]; ++i) {
            ASSERT_LT(Py(i), 0.0f) << "above the floor";
            ASSERT_GT(Px(i), -200.0f);
            ASSERT_LT(Px(i), 200.0f);
        }
    }
    const float countRatio = static_cast<float>(counts[1]) / counts[0];
    EXPECT_NEAR(heights[1] / heights[0], countRatio, 0.35f * countRatio)
        << heights[0] << " px for " << counts[0] << ", " << heights[1] << " px for " << counts[1];
}

TEST_F(ParticleSolverTest, ParticlesPushADynamicBodyByTheirMass) {
    room.physicsWorld->SetGravity(0.0f, 0.0f);
    b2Body* body = Box(b2_dynamicBody, 100, 0, 10, 10, 0.5f);
    Call("physics_particle_set_radius", {3});
    for (int32_t i = 0; i < 7; ++i) Call("physics_particle_create", {0, 0, -9.0 + 3 * i, 600, 0, 0, 1, 0});
    for (int32_t step = 0; step < 60; ++step) {
        Steps(1);
        for (int32_t i = 0; i < 7; ++i) {
            const b2Vec2 local = body->GetLocalPoint(b2Vec2(Px(i) * kScale, Py(i) * kScale));
            ASSERT_FALSE(std::fabs(local.x) < 1.0f && std::fabs(local.y) < 1.0f) << "particle " << i << " inside it";
        }
    }
    EXPECT_GT(body->GetLinearVelocity().x, 0.1f) << "pushed along the particles' way";
    // A heavier body of the same size takes less speed from the same push.
    const float light = body->GetLinearVelocity().x;
    TearDown();
    SetUp();
    room.physicsWorld->SetGravity(0.0f, 0.0f);
    body = Box(b2_dynamicBody, 100, 0, 10, 10, 5.0f);
    Call("physics_particle_set_radius", {3});
    for (int32_t i = 0; i < 7; ++i) Call("physics_particle_create", {0, 0, -9.0 + 3 * i, 600, 0, 0, 1, 0});
    Steps(60);
    EXPECT_LT(body->GetLinearVelocity().x, light / 3.0f);
    // Denser particles, heavier by the same factor, push the light body
    // harder.
    TearDown();
    SetUp();
    room.physicsWorld->SetGravity(0.0f, 0.0f);
    body = Box(b2_dynamicBody, 100, 0, 10, 10, 0.5f);
    Call("physics_particle_set_radius", {3});
    Call("physics_particle_set_density", {4});
    for (int32_t i = 0; i < 7; ++i) Call("physics_particle_create", {0, 0, -9.0 + 3 * i, 600, 0, 0, 1, 0});
    Steps(60);
    EXPECT_GT(body->GetLinearVelocity().x, 1.5f * light);
}

// A floor 1,200 px wide with a wall at each end, its top at y = 590 px,
// every fixture in one collision group; and a block of particles of radius
// 4 px, 200 by 100 px, poured from above it.
class PouredBlockTest : public ParticleSolverTest {
protected:
    static constexpr float kFloorTop = 590.0f;
    static constexpr float kRadius = 4.0f;

    b2Body* Grouped(b2Body* b) {
        b2Filter filter;
        filter.groupIndex = 1;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->SetFilterData(filter);
        return b;
    }
    void Floor() {
        Grouped(Box(b2_staticBody, 640, 600, 600, 10));
        Grouped(Box(b2_staticBody, 40, 400, 10, 200));
        Grouped(Box(b2_staticBody, 1240, 400, 10, 200));
    }
    int32_t Pour(uint32_t flags, float centreY = 350.0f) {
        Call("physics_particle_set_radius", {kRadius});
        Group(flags, 0, 660, centreY, 100, 50);
        return static_cast<int32_t>(System().particles.size());
    }
    // How deep (pixels) the deepest particle lies inside any box fixture of
    // the world, 0 when none is inside one.
    float DeepestInside() {
        float deepest = 0.0f;
        for (b2Body* b = Library()->GetBodyList(); b; b = b->GetNext()) {
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
                for (const PhysicsParticle& p : System().particles) {
                    const b2Vec2 local = b->GetLocalPoint(b2Vec2(p.x, p.y));
                    float depth = b2_maxFloat;
                    for (int32_t k = 0; k < poly->m_count; ++k) {
                        depth = std::min(depth, -b2Dot(poly->m_normals[k], local - poly->m_vertices[k]));
                    }
                    deepest = std::max(deepest, depth / kScale);
                }
            }
        }
        return deepest;
    }
    // The width of the middle 80% of the particles: the 90th minus the 10th
    // percentile of x, in pixels.
    float Width() {
        std::vector<float> xs;
        for (int32_t i = 0; i < static_cast<int32_t>(System().particles.size()); ++i) xs.push_back(Px(i));
        std::sort(xs.begin(), xs.end());
        return xs[xs.size() * 9 / 10] - xs[xs.size() / 10];
    }
};

TEST_F(PouredBlockTest, NoParticleStaysInsideABoxThatMovesUnderTheWater) {
    // Water poured onto a box resting on the floor: left to the water's
    // push, driven along the floor under it, and driven there and back; and
    // a kinematic box, which the water cannot hold back, driven through it.
    struct Case {
        const char* name;
        b2BodyType type;
        float speed;    // px a second the box is driven at, 0: free
        int32_t turn;   // steps after which the drive reverses, 0: never
    } cases[] = {{"free", b2_dynamicBody, 0.0f, 0},
                 {"driven", b2_dynamicBody, 120.0f, 0},
                 {"there and back", b2_dynamicBody, 240.0f, 150},
                 {"kinematic", b2_kinematicBody, 120.0f, 150}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Floor();
        b2Body* box = Grouped(Box(c.type, 700, 560, 30, 30, 0.5f));
        Pour(0);
        float deepest = 0.0f;
        int32_t worstStep = -1;
        float travelled = 0.0f;
        const float startX = box->GetPosition().x / kScale;
        for (int32_t step = 0; step < 600; ++step) {
            if (c.speed != 0.0f) {
                const float dir = c.turn > 0 && (step / c.turn) % 2 == 1 ? -1.0f : 1.0f;
                box->SetLinearVelocity(b2Vec2(dir * c.speed * kScale, box->GetLinearVelocity().y));
            }
            Steps(1);
            const float d = DeepestInside();
            if (d > deepest) deepest = d, worstStep = step;
            travelled = std::max(travelled, std::fabs(box->GetPosition().x / kScale - startX));
        }
        EXPECT_LE(deepest, 0.25f * kRadius) << c.name << ": " << deepest << " px deep at step " << worstStep;
        EXPECT_GT(travelled, 20.0f) << c.name << ": the box moved along the floor";
    }
}

TEST_F(PouredBlockTest, TensileWaterHoldsTogetherInANarrowerPuddleThanWater) {
    // The block dropped from 40 px above the floor: water runs out into a
    // thin sheet from wall to wall; tensile water, its surface pulling in,
    // stays a thick puddle.
    float widths[2];
    const uint32_t flags[2] = {0u, static_cast<uint32_t>(PhysicsParticleFlag::Tensile)};
    for (int32_t k = 0; k < 2; ++k) {
        TearDown();
        SetUp();
        Floor();
        const int32_t n = Pour(flags[k], kFloorTop - 90.0f);
        Steps(600);
        widths[k] = Width();
        for (int32_t i = 0; i < n; ++i) ASSERT_LT(Py(i), kFloorTop) << flags[k] << ": above the floor";
    }
    EXPECT_LT(widths[1], 0.5f * widths[0]) << "tensile " << widths[1] << " px, water " << widths[0] << " px";
}

TEST_F(ParticleSolverTest, ABoxDrivingThroughWaterGivesUpWhatThePushedParticlesTake) {
    // Without gravity a box runs into a block of water at rest, faster than
    // the water can give way, so that it moves onto particles in each step:
    // whatever the particles take from the box, pressed out of it or pushed
    // by it, the box loses, and their momentum together stays as it was.
    room.physicsWorld->SetGravity(0.0f, 0.0f);
    b2Body* box = Box(b2_dynamicBody, 0, 0, 30, 30, 0.5f);
    box->SetLinearVelocity(b2Vec2(600.0f * kScale, 0.0f));  // 10 px a step
    Call("physics_particle_set_radius", {4});
    Group(0, 0, 130, 0, 60, 60);
    const float mass = System().ParticleMass();
    auto momentum = [&] {
        b2Vec2 sum = box->GetMass() * box->GetLinearVelocity();
        for (const PhysicsParticle& p : System().particles) sum += mass * b2Vec2(p.vx, p.vy);
        return sum;
    };
    const b2Vec2 before = momentum();
    Steps(60);
    const b2Vec2 after = momentum();
    EXPECT_LT(box->GetLinearVelocity().x, 0.9f * before.x / box->GetMass()) << "the water slowed the box";
    EXPECT_NEAR(after.x, before.x, 0.02f * before.x);
    EXPECT_NEAR(after.y, 0.0f, 0.02f * before.x);
}

TEST_F(ParticleSolverTest, ARigidGroupKeepsItsShapeWhileItFallsTurnsAndLands) {
    Call("physics_particle_set_radius", {4});
    const int32_t slot = Group(0, PhysicsParticleGroupFlag::Rigid, 0, 0, 30, 15, 90);
    ASSERT_EQ(slot, 0);
    const int32_t n = static_cast<int32_t>(System().particles.size());
    ASSERT_GT(n, 20);
    auto distances = [&] {
        std::vector<float> d;
        for (int32_t i = 1; i < n; i += 3) d.push_back(std::hypot(Px(i) - Px(0), Py(i) - Py(0)));
        return d;
    };
    const std::vector<float> rest = distances();
    const double y0 = Call("physics_particle_group_get_centre_y", {0});
    Steps(60);
    std::vector<float> now = distances();
    for (size_t k = 0; k < rest.size(); ++k) EXPECT_NEAR(now[k], rest[k], 0.01f * rest[k] + 0.05f) << k;
    EXPECT_NEAR(Call("physics_particle_group_get_angle", {0}), 90.0, 3.0) << "a quarter turn in a second";
    EXPECT_NEAR(Call("physics_particle_group_get_centre_y", {0}) - y0, 50.0, 3.0) << "half g t squared";
    EXPECT_NEAR(Call("physics_particle_group_get_ang_vel", {0}), 90.0, 3.0);

    // Landing on a floor: it stops above it and keeps its shape.
    const float top = static_cast<float>(Call("physics_particle_group_get_centre_y", {0})) + 60.0f;
    Box(b2_staticBody, 0, top + 10, 300, 10);
    Steps(180);
    now = distances();
    for (size_t k = 0; k < rest.size(); ++k) EXPECT_NEAR(now[k], rest[k], 0.02f * rest[k] + 0.1f) << k;
    for (int32_t i = 0; i < n; ++i) ASSERT_LT(Py(i), top) << "above the floor";
    EXPECT_LT(std::fabs(Call("physics_particle_group_get_vel_y", {0})), 2.0) << "at rest";
}

TEST_F(ParticleSolverTest, MarkedParticlesLeaveAtTheNextStepWithTheNoticeOnlyWhereAsked) {
    room.physicsWorld->SetGravity(0.0f, 0.0f);
    std::vector<int32_t> told;
    System().destroyed = [](void* context, int32_t index) { static_cast<std::vector<int32_t>*>(context)->push_back(index); };
    System().destroyedContext = &told;
    for (int32_t i = 0; i < 5; ++i) Call("physics_particle_create", {0, 50.0 * i, 0, 0, 0, 0, 1, 10.0 + i});
    Call("physics_particle_set_flags", {1, PhysicsParticleFlag::Zombie});
    Call("physics_particle_set_flags", {2, PhysicsParticleFlag::Zombie | PhysicsParticleFlag::DestructionListener});
    Call("physics_particle_set_flags", {3, PhysicsParticleFlag::DestructionListener});
    Call("physics_particle_delete", {3});  // deleted by the script: no notice
    EXPECT_EQ(Call("physics_particle_count", {}), 5.0) << "indices hold until the step";
    Steps(1);
    EXPECT_EQ(Call("physics_particle_count", {}), 2.0);
    EXPECT_EQ(System().particles[0].category, 10);
    EXPECT_EQ(System().particles[1].category, 14);
    EXPECT_EQ(told, std::vector<int32_t>{2});
    System().destroyed = nullptr;
}

TEST_F(ParticleSolverTest, AGroupEmptiedByDeletionLeavesItsSlotAtTheNextStep) {
    room.physicsWorld->SetGravity(0.0f, 0.0f);
    Call("physics_particle_set_radius", {5});
    ASSERT_EQ(Group(0, 0, 0, 0, 20, 20), 0);
    ASSERT_EQ(Group(0, 0, 200, 0, 20, 20), 1);
    const double n = Call("physics_particle_group_count", {0});
    Call("physics_particle_delete_region_box", {0, 0, 40, 40});
    EXPECT_EQ(Call("physics_particle_group_count", {0}), n) << "still there until the step";
    Steps(1);
    EXPECT_EQ(Call("physics_particle_group_count", {0}), 0.0);
    EXPECT_EQ(Call("physics_particle_group_get_x", {0}), 0.0) << "the slot is empty";
    EXPECT_GT(Call("physics_particle_group_count", {1}), 0.0);
    EXPECT_EQ(Group(0, 0, 400, 0, 20, 20), 0) << "the next group takes the slot";
}

TEST_F(ParticleSolverTest, FlagsChangeHowParticlesMove) {
    // A wall particle does not move; others fall past it.
    Call("physics_particle_create", {PhysicsParticleFlag::Wall, 0, 0, 0, 0, 0, 1, 0});
    Call("physics_particle_create", {0, 100, 0, 0, 0, 0, 1, 0});
    Steps(30);
    EXPECT_EQ(Px(0), 0.0f);
    EXPECT_EQ(Py(0), 0.0f);
    EXPECT_GT(Py(1), 10.0f);

    // Side by side, sliding past each other: water keeps sliding (damping
    // acts along the line between them only), viscous particles drag each
    // other to one speed.
    for (uint32_t flags : {0u, static_cast<uint32_t>(PhysicsParticleFlag::Viscous)}) {
        TearDown();
        SetUp();
        room.physicsWorld->SetGravity(0.0f, 0.0f);
        Call("physics_particle_create", {double(flags), 0, 0, 0, 50, 0, 1, 0});
        Call("physics_particle_create", {double(flags), 15, 0, 0, -50, 0, 1, 0});
        Steps(10);
        const float slide = System().particles[0].vy - System().particles[1].vy;
        if (flags == 0) EXPECT_GT(slide, 9.0f) << "water";
        else EXPECT_LT(slide, 5.0f) << "viscous";
    }

    // Dropped onto a floor, a water block spreads; spring and elastic
    // blocks hold their height.
    struct Case {
        uint32_t flags;
        bool holds;
    } cases[] = {{0, false}, {PhysicsParticleFlag::Spring, true}, {PhysicsParticleFlag::Elastic, true}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Box(b2_staticBody, 0, 10, 400, 10);
        Call("physics_particle_set_radius", {4});
        Group(c.flags, 0, 0, -60, 20, 40);
        const int32_t n = static_cast<int32_t>(System().particles.size());
        const float before = Height(0, n);
        Steps(240);
        const float after = Height(0, n);
        if (c.holds) EXPECT_GT(after, 0.7f * before) << c.flags;
        else EXPECT_LT(after, 0.5f * before) << c.flags;
    }

    // A block at rest spacing in free space, each particle moving out from
    // its centre: water drifts apart; tensile particles, their surface
    // pulling in, keep together.
    struct Packed {
        uint32_t flags;
        bool spreads;
    } packed[] = {{0, true}, {PhysicsParticleFlag::Tensile, false}};
    for (const Packed& c : packed) {
        TearDown();
        SetUp();
        room.physicsWorld->SetGravity(0.0f, 0.0f);
        Call("physics_particle_set_radius", {4});
        for (int32_t k = 0; k < 36; ++k) {
            const double x = 6.0 * (k % 6) - 15.0, y = 6.0 * (k / 6) - 15.0;
            Call("physics_particle_create", {double(c.flags), x, y, 0.2 * x, 0.2 * y, 0, 1, 0});
        }
        const int32_t n = 36;
        const float before = Height(0, n);
        Steps(120);
        const float after = Height(0, n);
        if (c.spreads) EXPECT_GT(after, 1.3f * before) << c.flags;
        else EXPECT_LT(after, 1.2f * before) << c.flags;
    }

    // Two blocks side by side at rest spacing: water blocks stay as they
    // are; repulsive particles and solid groups push the other group away.
    struct Pair {
        uint32_t flags, groupFlags;
        bool parts;
    } pairsOfGroups[] = {{0, 0, false},
                         {PhysicsParticleFlag::Repulsive, 0, true},
                         {0, PhysicsParticleGroupFlag::Solid, true}};
    for (const Pair& c : pairsOfGroups) {
        TearDown();
        SetUp();
        room.physicsWorld->SetGravity(0.0f, 0.0f);
        Call("physics_particle_set_radius", {4});
        Group(c.flags, c.groupFlags, -15, 0, 12, 12);
        const int32_t left = static_cast<int32_t>(System().particles.size());
        Group(c.flags, c.groupFlags, 15, 0, 12, 12);
        auto gap = [&] {
            float l = -1e30f, r = 1e30f;
            for (int32_t i = 0; i < left; ++i) l = std::max(l, Px(i));
            for (int32_t i = left; i < static_cast<int32_t>(System().particles.size()); ++i) r = std::min(r, Px(i));
            return r - l;
        };
        const float before = gap();
        Steps(30);
        if (c.parts) EXPECT_GT(gap(), before + 3.0f) << c.flags << "/" << c.groupFlags;
        else EXPECT_NEAR(gap(), before, 1.0f) << c.flags << "/" << c.groupFlags;
    }

    // Colour mixing: touching particles move toward one colour.
    TearDown();
    SetUp();
    room.physicsWorld->SetGravity(0.0f, 0.0f);
    Call("physics_particle_create", {PhysicsParticleFlag::ColourMixing, 0, 0, 0, 0, 0x0000FF, 1, 0});
    Call("physics_particle_create", {PhysicsParticleFlag::ColourMixing, 10, 0, 0, 0, 0x000000, 1, 0});
    Steps(1);
    EXPECT_LT(System().particles[0].r, 255);
    EXPECT_GT(System().particles[1].r, 0);
}

TEST_F(ParticleSolverTest, EveryNumberAParticleBuiltinTakesSurvivesBadValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const double bad[] = {std::nan(""), inf, -inf, 1e300, -1e300, 3e38, 1e-300};
    struct Builtin {
        const char* name;
        int32_t argc;
    } builtins[] = {
        {"physics_particle_create", 8},          {"physics_particle_delete", 1},
        {"physics_particle_delete_region_circle", 3}, {"physics_particle_delete_region_box", 4},
        {"physics_particle_set_flags", 2},       {"physics_particle_set_category_flags", 2},
        {"physics_particle_draw", 4},            {"physics_particle_draw_ext", 9},
        {"physics_particle_get_data_particle", 3}, {"physics_particle_group_begin", 12},
        {"physics_particle_group_circle", 1},    {"physics_particle_group_box", 2},
        {"physics_particle_group_add_point", 2}, {"physics_particle_group_join", 2},
        {"physics_particle_group_delete", 1},    {"physics_particle_group_count", 1},
        {"physics_particle_group_get_mass", 1},  {"physics_particle_group_get_angle", 1},
        {"physics_particle_set_group_flags", 2}, {"physics_particle_set_max_count", 1},
        {"physics_particle_set_radius", 1},      {"physics_particle_set_density", 1},
        {"physics_particle_set_damping", 1},     {"physics_particle_set_gravity_scale", 1},
    };
    Call("physics_particle_set_radius", {5});
    Group(0, 0, 0, 0, 20, 20);
    Call("physics_particle_create", {0, 0, -50, 0, 0, 0, 1, 0});
    const int32_t buffer = Buffer_New(64, BufferKind::Grow, 1);
    for (const Builtin& b : builtins) {
        for (int32_t at = 0; at < b.argc; ++at) {
            for (double v : bad) {
                // Ordinary values around the bad one: small counts, indices
                // and sizes, the buffer where one is read.
                std::vector<double> args(static_cast<size_t>(b.argc), 1.0);
                if (std::string(b.name) == "physics_particle_get_data_particle") args = {0, double(buffer), 31};
                args[static_cast<size_t>(at)] = v;
                Call(b.name, args);
                Call("physics_particle_group_polygon", {});
                Call("physics_particle_group_end", {});
                Steps(1);
                for (const PhysicsParticle& p : System().particles) {
                    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.vx) && std::isfinite(p.vy))
                        << b.name << " argument " << at << " = " << v;
                }
            }
        }
    }
    // The settings that reached the system are all usable.
    EXPECT_TRUE(std::isfinite(System().radius) && System().radius > 0.0f);
    EXPECT_TRUE(std::isfinite(System().density) && System().density > 0.0f);
    EXPECT_TRUE(std::isfinite(System().damping));
    EXPECT_TRUE(std::isfinite(System().gravityScale));
    Buffer_Free(buffer);

    // An endless circle is refused with the builtin's message; the end call
    // then makes the shape it had, or reports one too large.
    console_.text.clear();
    Call("physics_particle_group_circle", {inf});
    EXPECT_NE(console_.text.find("physics_particle_group_circle()"), std::string::npos) << console_.text;
    Call("physics_particle_group_circle", {1e30});
    console_.text.clear();
    EXPECT_EQ(Call("physics_particle_group_end", {}), -1.0);
    EXPECT_NE(console_.text.find("physics_particle_group_end()"), std::string::npos) << console_.text;
    console_.text.clear();
    Call("physics_particle_create", {0, std::nan(""), 0, 0, 0, 0, 1, 0});
    EXPECT_NE(console_.text.find("physics_particle_create() argument 2"), std::string::npos) << console_.text;
}

}  // namespace

}  // namespace sim_physics_particle_solver_test
