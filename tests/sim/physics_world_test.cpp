// The physics world over the library: falling under gravity, one Collision
// event pair per room step with its contact data, sensors, the collision
// categories, inputs the library would abort on, and the releases and
// sub-step bounds.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/instance/instance_physics.h"
#include "engine/net/profiler.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/physics.h"
#include "tests/capture_console.h"
#include "tests/instance/instance_fixture.h"

namespace sim_physics_world_test {

namespace {

using inst_test::Handler;
using inst_test::kActionCode;

// Builds real bodies in a physics world through the engine's wrapper and checks what instances
// see: positions after steps, collision events with their contact data, category filters, rejected
// shapes and cleanup. Each test gets a world at update speed 30 and scale 0.1 with a downward
// gravity of 10, plus five objects whose collision pairs are built before any body is bound. Bind
// makes an instance and its body in one call. Step runs whole room steps, and each room step
// splits into library steps by update speed over room speed. Errors raised through the engine are
// collected in g_Errors by a capture hook, so tests can count and match them.
std::vector<std::string> g_Errors;
// Installed as the error capture hook in SetUp and removed in TearDown; each call appends one
// message.
void Capture(const char* message) { g_Errors.emplace_back(message); }

// Objects 0 and 1 have Collision events for each other; 2 has none; 3 is
// a child of 0 with as many collision pairs; 4, another child of 0, also
// collides with itself.
class PhysicsWorldTest : public inst_test::InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        // Collision pairs are built after every object is added and before any body exists,
        // because each bind reads them to pick the body's category and masks.
        AddObject(0, -1, {{EventType::Collision, 1, kActionCode}})->usesPhysics = true;
        AddObject(1, -1, {{EventType::Collision, 0, kActionCode}})->usesPhysics = true;
        AddObject(2)->usesPhysics = true;
        AddObject(3, 0, {{EventType::Collision, 1, kActionCode}})->usesPhysics = true;
        AddObject(4, 0, {{EventType::Collision, 1, kActionCode}, {EventType::Collision, 4, kActionCode}})->usesPhysics =
            true;
        Prepare();
        Object_BuildCollisionPairs();
        // Scale 0.1 means 10 px per metre, so a body starting at 100 px is at 10 m in the library.
        world_ = new CPhysicsWorld(30, 0.1f);
        world_->SetGravity(0.0f, 10.0f);
        g_Errors.clear();
        Error_SetCaptureHook(Capture);
    }
    void TearDown() override {
        Error_SetCaptureHook(nullptr);
        delete world_;
        InstanceTest::TearDown();
    }
    // Expects CreateBody to answer 0, as every successful bind does in these tests; the failure
    // cases answer -1.
    CInstance* Bind(int32_t object, float x, float y, PhysicsShapeDesc d) {
        CInstance* i = Make(object, x, y);
        EXPECT_EQ(world_->CreateBody(d, i, 0.0f, 0.0f), 0);
        return i;
    }
    // Half extents are in metres (a half width of 5 is 50 px), and density 0 gives a static body.
    static PhysicsShapeDesc Box(float hw, float hh, float density) {
        PhysicsShapeDesc d;
        d.kind = PhysicsShapeDesc::Box;
        d.halfWidth = hw;
        d.halfHeight = hh;
        d.density = density;
        return d;
    }
    // Room speed sets how long a room step is; with update speed 30 and room speed 30, each room
    // step is one library step of 1/30 s.
    void Step(int32_t n = 1, int32_t roomSpeed = 30) {
        for (int32_t k = 0; k < n; ++k) PhysicsWorldUpdate(world_, roomSpeed, false);
    }
    CPhysicsWorld* world_ = nullptr;
};

TEST_F(PhysicsWorldTest, ABodyFallsUnderGravityByTheStepNumbers) {
    PhysicsShapeDesc d;
    d.radius = 1.0f;
    d.density = 1.0f;
    CInstance* ball = Bind(2, 100.0f, 100.0f, d);
    Step();
    // One library step of 1/30 s: v = 10/30 m/s, moved v/30 m = 1/90 m.
    EXPECT_NEAR(ball->y, 100.0f + 10.0f / 90.0f, 1e-3f);
    // previousY keeps the body's metre position from before the step: 100 px * 0.1 = 10 m.
    EXPECT_NEAR(ball->physicsObject->previousY, 10.0f, 1e-5f);
    Step(29);
    // After one second: 10 m/s, and g dt^2 (1 + .. + 30) = 465/90 m fallen.
    EXPECT_NEAR(ball->physicsObject->body.vy, 10.0f, 1e-3f);
    // The 465/90 m fallen is 4650/90 px at 10 px per metre, about 51.7 px.
    EXPECT_NEAR(ball->y, 100.0f + 4650.0f / 90.0f, 1e-2f);
    EXPECT_EQ(ball->x, 100.0f);

    // Update speed 60 in a room of 30: two library steps of 1/60 a room step.
    world_->updateSpeed = 60;
    const float y0 = ball->physicsObject->body.y, v0 = ball->physicsObject->body.vy;
    Step();
    // Each sub-step adds g/60, so two sub-steps add 10/30 m/s; position uses the velocity after
    // each add, giving y gains of (v0 + g/60)/60 + (v0 + 2g/60)/60 = (2 v0 + 3 g/60)/60.
    EXPECT_NEAR(ball->physicsObject->body.vy, v0 + 10.0f / 30.0f, 1e-3f);
    EXPECT_NEAR(ball->physicsObject->body.y, y0 + (2 * v0 + 3 * 10.0f / 60.0f) / 60.0f, 1e-4f);

    // Paused: nothing moves.
    world_->paused = true;
    const float y1 = ball->y;
    Step(3);
    EXPECT_EQ(ball->y, y1);
}

TEST_F(PhysicsWorldTest, TouchingInstancesGetOneCollisionPairPerRoomStepWithTheContactData) {
    // The static ground has half height 1 m and its centre at 20 m, so it spans 19 m to 21 m and
    // its top is at 190 px.
    CInstance* ground = Bind(0, 100.0f, 200.0f, Box(5.0f, 1.0f, 0.0f));
    // Resting just above the ground's top (y 190 px): touching at once.
    CInstance* box = Bind(1, 100.0f, 180.0f, Box(1.0f, 1.0f, 1.0f));
    // Records, for each event, the instance, its contact point count, and its first point and
    // normal.
    struct Seen {
        int32_t self, points;
        float px, py, nx, ny;
    };
    std::vector<Seen> seen;
    // g_Action runs as each Collision event's action; the contact queries answer only while such
    // an event is running.
    inst_test::g_Action = [&](CInstance* self, CInstance*) {
        Seen s{self->id, world_->GetCollisionPointCount(self), 0, 0, 0, 0};
        EXPECT_TRUE(world_->GetCollisionPoint(self, 0, &s.px, &s.py));
        EXPECT_TRUE(world_->GetCollisionNormal(self, 0, &s.nx, &s.ny));
        float x = 0, y = 0;
        // An index equal to the count is out of range, so the query must fail.
        EXPECT_FALSE(world_->GetCollisionPoint(self, s.points, &x, &y)) << "past the last point";
        seen.push_back(s);
    };
    for (int32_t step = 0; step < 5; ++step) {
        seen.clear();
        Step();
        // There must be exactly two events per room step, one for each side, on every step the
        // boxes stay in contact.
        ASSERT_EQ(seen.size(), 2u) << "one event each way in room step " << step;
        EXPECT_NE(seen[0].self, seen[1].self);
        for (const Seen& s : seen) {
            // Two sub-steps' worth of manifolds would be 4 points; one room
            // step at update speed 30 is one library step with two points.
            EXPECT_EQ(s.points, 2);
            EXPECT_NEAR(s.py, 190.0f, 0.5f);
            // The box's 2 m width spans 90 to 110 px, so both points lie within about 10 px of x
            // 100.
            EXPECT_NEAR(s.px, 100.0f, 10.5f);
            // Only the magnitude of the normal is checked, so either vertical direction passes.
            EXPECT_NEAR(std::fabs(s.ny), 1.0f, 1e-4f);
            EXPECT_NEAR(s.nx, 0.0f, 1e-4f);
        }
    }
    // Outside an event the queries answer nothing.
    float x = 0, y = 0;
    EXPECT_EQ(world_->GetCollisionPointCount(box), 0);
    EXPECT_FALSE(world_->GetCollisionPoint(ground, 0, &x, &y));
}

TEST_F(PhysicsWorldTest, ASensorFiresOnlyOnItsFirstOverlap) {
    // A static sensor 10 m square, centred on the dynamic box, overlaps it from the first step.
    PhysicsShapeDesc sensor = Box(5.0f, 5.0f, 0.0f);
    sensor.sensor = true;
    Bind(0, 100.0f, 100.0f, sensor);
    Bind(1, 100.0f, 100.0f, Box(0.5f, 0.5f, 1.0f));
    int32_t events = 0;
    inst_test::g_Action = [&](CInstance* self, CInstance*) {
        ++events;
        EXPECT_EQ(world_->GetCollisionPointCount(self), 0) << "sensor contacts have no points";
    };
    Step();
    // The first step gives two events, one for each object of the pair.
    EXPECT_EQ(events, 2);
    Step(5);
    EXPECT_EQ(events, 2) << "still overlapping, no more events";
}

TEST_F(PhysicsWorldTest, CategoriesAndMasksFollowTheCollisionPairs) {
    CInstance* a = Bind(0, 100.0f, 200.0f, Box(5.0f, 1.0f, 0.0f));
    CInstance* b = Bind(1, 100.0f, 100.0f, Box(1.0f, 1.0f, 1.0f));
    CInstance* c = Bind(2, 110.0f, 100.0f, Box(1.0f, 1.0f, 1.0f));
    // Object 0 was bound first and took category index 0 (bit 1), and object 1 took index 1 (bit
    // 2); object 2 has no Collision events and gets -1.
    EXPECT_EQ(a->physicsObject->category, 0);
    EXPECT_EQ(b->physicsObject->category, 1);
    EXPECT_EQ(c->physicsObject->category, -1);
    // Each entry's mask is the other object's bit, because objects 0 and 1 collide only with each
    // other.
    EXPECT_EQ(world_->categories[0].category, 1u);
    EXPECT_EQ(world_->categories[0].mask, 2u);
    EXPECT_EQ(world_->categories[1].category, 2u);
    EXPECT_EQ(world_->categories[1].mask, 1u);
    // The first body bound got the widened mask too.
    EXPECT_EQ(a->physicsObject->filters[0]->mask, 2u);
    // A body without a category gets category 0 and mask 0 in its filter, so by category it meets
    // nothing.
    EXPECT_EQ(c->physicsObject->filters[0]->category, 0u);
    EXPECT_EQ(c->physicsObject->filters[0]->mask, 0u);
    // 60 room steps are 2 s: b comes to rest on a's top at 190 px, while c, which also starts
    // above a, falls past 250 px.
    Step(60);
    EXPECT_LT(b->y, 190.0f) << "object 1 lands on object 0";
    EXPECT_GT(c->y, 250.0f) << "object 2 falls through";
}

TEST_F(PhysicsWorldTest, AGroupIndexOverridesTheMasks) {
    PhysicsShapeDesc ground = Box(5.0f, 1.0f, 0.0f);
    // Under the library's group rule, a shared positive group always collides and a shared
    // negative group never does, whatever the category bits.
    ground.group = 3;
    PhysicsShapeDesc faller = Box(1.0f, 1.0f, 1.0f);
    faller.group = 3;
    // Object 2 has mask 0, so only the shared group 3 can make these two bodies collide.
    Bind(2, 100.0f, 200.0f, ground);
    CInstance* f = Bind(2, 100.0f, 100.0f, faller);
    PhysicsShapeDesc apart = faller;
    apart.group = -4;
    PhysicsShapeDesc floor2 = ground;
    floor2.group = -4;
    // Objects 0 and 1 would collide by category, so only the shared group -4 keeps them apart.
    Bind(0, 300.0f, 200.0f, floor2);
    CInstance* g = Bind(1, 300.0f, 100.0f, apart);
    Step(60);
    EXPECT_LT(f->y, 190.0f) << "a shared positive group collides without categories";
    EXPECT_GT(g->y, 250.0f) << "a shared negative group never collides";
}

TEST_F(PhysicsWorldTest, ShapesTheLibraryWouldAbortOnAreReported) {
    // two holds two points, line holds three collinear points and nine holds nine points; the
    // chain case with count 1 uses only the first point of two.
    const float two[] = {0, 0, 1, 0};
    const float line[] = {0, 0, 1, 0, 2, 0};
    const float nine[] = {0, 0, 1, 0, 2, 0, 3, 1, 3, 2, 2, 3, 1, 3, 0, 2, -1, 1};
    struct Case {
        PhysicsShapeDesc::Kind kind;
        const float* points;
        int32_t count;
        const char* error;
    } cases[] = {
        {PhysicsShapeDesc::Polygon, two, 2, "Too few vertices in polygon shape fixture for obj2"},
        {PhysicsShapeDesc::Polygon, line, 3, "Too few vertices in polygon shape fixture for obj2"},
        {PhysicsShapeDesc::Polygon, nine, 9, "no more than 8 points"},
        {PhysicsShapeDesc::Chain, two, 1, "No fixture shape data present for obj2"},
        {PhysicsShapeDesc::Box, nullptr, 0, "No fixture shape data present for obj2"},
    };
    // Each bad shape must fail before any body exists: the call answers -1, the instance has no
    // physics object, and exactly one error is reported.
    for (const Case& k : cases) {
        g_Errors.clear();
        PhysicsShapeDesc d;
        d.kind = k.kind;
        d.points = k.points;
        d.pointCount = k.count;
        d.density = 1.0f;
        CInstance* i = Make(2, 0, 0);
        EXPECT_EQ(world_->CreateBody(d, i, 0, 0), -1);
        EXPECT_EQ(i->physicsObject, nullptr);
        ASSERT_EQ(g_Errors.size(), 1u);
        EXPECT_NE(g_Errors[0].find(k.error), std::string::npos) << g_Errors[0];
    }
    // None of the failed cases left a body behind in the library world.
    EXPECT_EQ(world_->world->GetBodyCount(), 0);
    // A good polygon and an open chain still bind.
    const float square[] = {0, 0, 1, 0, 1, 1, 0, 1};
    PhysicsShapeDesc d;
    d.kind = PhysicsShapeDesc::Polygon;
    d.points = square;
    d.pointCount = 4;
    EXPECT_EQ(world_->CreateBody(d, Make(2, 0, 0), 0, 0), 0);
    d.kind = PhysicsShapeDesc::Chain;
    // Reuses the first three points of square as an open chain, which binds.
    d.pointCount = 3;
    EXPECT_EQ(world_->CreateBody(d, Make(2, 0, 0), 0, 0), 0);
}

TEST_F(PhysicsWorldTest, ReleasingABodyUsesItsOwnWorld) {
    // The hooks let InstancePhysics_DestroyBody reach this world code; the provider is set back to
    // null at the end so it does not carry into other tests.
    Physics_InstallHooks();
    // This second world on the stack owns the body and is separate from world_.
    CPhysicsWorld other(30, 0.1f);
    CInstance* i = Make(2, 0, 0);
    ASSERT_EQ(other.CreateBody(Box(1, 1, 1), i, 0, 0), 0);
    EXPECT_EQ(other.world->GetBodyCount(), 1);
    // The test's room is not the one whose world holds the body.
    InstancePhysics_DestroyBody(&room_, i->physicsObject);
    // The pointer is cleared by hand; the count below shows the body was destroyed in other.
    i->physicsObject = nullptr;
    EXPECT_EQ(other.world->GetBodyCount(), 0);
    Instance_SetPhysicsProvider(nullptr);
}

TEST_F(PhysicsWorldTest, SubStepsAreBoundedAndDeletedInstancesLoseTheirBodies) {
    CInstance* ball = Bind(2, 0.0f, 0.0f, Box(1, 1, 1));
    // At room speed 1 this asks for 2e9 library steps of 1/2e9 s each, and the step count is
    // capped at kPhysicsMaxSubSteps.
    world_->updateSpeed = 2000000000;
    Step(1, 1);  // would be two thousand million library steps
    EXPECT_GT(ball->physicsObject->body.vy, 0.0f);
    // With the cap, the velocity gained is at most g * cap * dt = 10 * kPhysicsMaxSubSteps / 2e9,
    // with 1% slack for float error.
    EXPECT_LE(ball->physicsObject->body.vy, 10.0f * kPhysicsMaxSubSteps / 2e9f * 1.01f);

    // An instance marked deleted loses its body at the next step, not at once.
    ball->flags |= InstanceFlag::Deleted;
    Step();
    EXPECT_EQ(ball->physicsObject, nullptr);
    EXPECT_EQ(world_->world->GetBodyCount(), 0);
}

TEST_F(PhysicsWorldTest, EachSubStepAddsAManifoldAndTheRoomStepStillRaisesOnePair) {
    // The manifold warnings are written to the console, so the console is captured to count them.
    test_support::CaptureConsole console;
    tagIConsole* saved = MainConsole;
    MainConsole = &console;
    struct Case {
        int32_t updateSpeed;  // room speed 30
        int32_t points;       // two per manifold kept
        int32_t warnings;     // one per manifold past the eighth
    } cases[] = {{30, 2, 0}, {90, 6, 0}, {240, 16, 0}, {300, 16, 2}};
    float x = 100.0f;
    for (const Case& c : cases) {
        world_->updateSpeed = c.updateSpeed;
        Bind(0, x, 200.0f, Box(5.0f, 1.0f, 0.0f));
        Bind(1, x, 180.0f, Box(1.0f, 1.0f, 1.0f));
        x += 200.0f;  // apart from the pairs before
        std::vector<int32_t> points;
        inst_test::g_Action = [&](CInstance* self, CInstance*) {
            points.push_back(world_->GetCollisionPointCount(self));
        };
        console.text.clear();
        Step();
        EXPECT_EQ(points, (std::vector<int32_t>{c.points, c.points})) << c.updateSpeed;
        int32_t warnings = 0;
        // The first search matches the full warning line and later searches match its prefix, so
        // every occurrence is counted.
        for (size_t at = console.text.find("WARNING: Too many manifolds in collision\n"); at != std::string::npos;
             at = console.text.find("WARNING: Too many manifolds", at + 1)) {
            ++warnings;
        }
        EXPECT_EQ(warnings, c.warnings) << c.updateSpeed;
        // Settle this pair before the next case's.
        inst_test::g_Action = nullptr;
        world_->updateSpeed = 30;
        // Two seconds at one sub-step per room step, with no action set, before the next pair is
        // bound 200 px further along.
        Step(60);
    }
    MainConsole = saved;
}

// Mended: every new body made every body of the world take its filters
// again; only a body whose object gets a new category does now.
TEST_F(PhysicsWorldTest, ABodyOfAKnownCategoryLeavesTheOtherBodiesFiltersAlone) {
    CInstance* a = Bind(0, 100.0f, 200.0f, Box(5.0f, 1.0f, 0.0f));
    CInstance* b = Bind(1, 100.0f, 100.0f, Box(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(a->physicsObject->filters[0]->mask, 2u) << "the new category reached the earlier body";
    // A mark in an earlier body's filter stays through later binds of
    // objects whose categories are known.
    a->physicsObject->filters[0]->mask = 0x40;
    // These are twenty binds of objects 0 and 1, whose categories already exist; the marked 0x40
    // must survive them untouched.
    for (int32_t i = 0; i < 20; ++i) Bind(i % 2, 300.0f + 10.0f * i, 0.0f, Box(0.5f, 0.5f, 1.0f));
    EXPECT_EQ(a->physicsObject->filters[0]->mask, 0x40u);
    // b's mask keeps the bit of object 0 it got at its own bind.
    EXPECT_EQ(b->physicsObject->filters[0]->mask, 1u);
}

TEST_F(PhysicsWorldTest, SettingAVelocityOnAStaticBodyMakesItKinematicAndEveryBodyWakes) {
    // With no gravity, any motion comes only from the velocities set below.
    world_->SetGravity(0.0f, 0.0f);
    CInstance* moved = Bind(2, 100.0f, 100.0f, Box(1, 1, 0));
    CInstance* still = Bind(2, 300.0f, 100.0f, Box(1, 1, 0));
    CInstance* sleeper = Bind(2, 500.0f, 100.0f, Box(1, 1, 1));
    struct Case {
        CInstance* inst;
        float vx, vy;
        PhysicsBodyType type;
        float dx;  // pixels moved in one room step of 1/30 s at scale 0.1
    } cases[] = {
        {moved, 3.0f, 0.0f, PhysicsBodyType::Kinematic, 1.0f},
        {still, 0.0f, 0.0f, PhysicsBodyType::Static, 0.0f},
        {sleeper, 0.0f, 0.0f, PhysicsBodyType::Dynamic, 0.0f},
    };
    // Puts the dynamic body to sleep, so setting a zero velocity has to wake it.
    sleeper->physicsObject->body.handle->SetAwake(false);
    // 3 m/s on a static box turns it kinematic and moves it 3 / 30 = 0.1 m, which is 1 px; a zero
    // velocity leaves a static box static.
    for (const Case& c : cases) c.inst->physicsObject->SetLinearVelocity(c.vx, c.vy);
    Step();
    for (const Case& c : cases) {
        const b2Body* b = c.inst->physicsObject->body.handle;
        // The library's body type and the engine's copy in body.type must agree after the step.
        EXPECT_EQ(static_cast<PhysicsBodyType>(b->GetType()), c.type) << c.inst->x;
        EXPECT_EQ(c.inst->physicsObject->body.type, c.type);
        if (c.type != PhysicsBodyType::Static) {
            EXPECT_TRUE(b->IsAwake()) << "woken in every case";
        }
        // xstart is the bind position, so the difference is the number of pixels moved in the one
        // step.
        EXPECT_NEAR(c.inst->x - c.inst->xstart, c.dx, 1e-3f);
    }
}

TEST_F(PhysicsWorldTest, TheUpdateIsTimedUnderItsOwnProfilerMarker) {
    // Init and Reset start from an empty record list; the static enabled switch covers only the
    // one step.
    g_Profiler.Init(nullptr, 0);
    g_Profiler.Reset();
    CProfiler::enabled = true;
    Step();
    CProfiler::enabled = false;
    bool found = false;
    for (const ProfileRecord& r : g_Profiler.Records()) {
        // A key packs the record kind into its top 4 bits and the marker id into the low 28 bits.
        const uint32_t id = r.key & 0x0FFFFFFFu;
        if (r.key >> 28 == ProfileKind::Marker && std::string(ProfileMarker_Name(id)) == "PhysicsWorldUpdate") {
            // The marker must be present and entered exactly once for one room step.
            found = r.calls == 1;
        }
    }
    g_Profiler.Free();
    EXPECT_TRUE(found);
}

TEST_F(PhysicsWorldTest, AChildWithAsManyPairsAsItsParentSharesItsCategory) {
    CInstance* parent = Bind(0, 100.0f, 200.0f, Box(5.0f, 1.0f, 0.0f));
    CInstance* partner = Bind(1, 100.0f, 100.0f, Box(1.0f, 1.0f, 1.0f));
    CInstance* child = Bind(3, 300.0f, 100.0f, Box(1.0f, 1.0f, 1.0f));
    CInstance* own = Bind(4, 500.0f, 100.0f, Box(1.0f, 1.0f, 1.0f));
    // Object 3 inherits from 0 and has the same single pair with object 1, so it reuses the
    // parent's category instead of taking a new one.
    EXPECT_EQ(child->physicsObject->category, parent->physicsObject->category);
    EXPECT_EQ(world_->categories[0].object, 0) << "the entry belongs to the parent";
    // Object 4 has an extra pair with itself, so it gets its own entry at index 2 (bit 4); index 1
    // already went to object 1, and the child took none.
    EXPECT_EQ(own->physicsObject->category, 2);
    EXPECT_EQ(world_->categories[2].object, 4);
    EXPECT_EQ(world_->categories[2].mask, 2u | 4u) << "object 1 and itself";
    // Object 1's mask gains bit 4 because object 4 collides with it.
    EXPECT_EQ(world_->categories[1].mask, 1u | 4u);
    EXPECT_EQ(partner->physicsObject->filters[0]->mask, 1u | 4u) << "the widened mask reached the earlier body";
}

TEST_F(PhysicsWorldTest, ChainPointsTooCloseAreWeldedAndBodiesTheLibraryWouldAbortOnAreNotMade) {
    // open repeats its first point and has two points 0.001 apart, so welding leaves 3 vertices;
    // loop's last point is 0.001 from its first, so it merges into the first.
    const float open[] = {0, 0, 0, 0, 1, 0, 1.001f, 0, 2, 0};
    const float loop[] = {0, 0, 1, 0, 1, 1, 0, 1, 0.001f, 0};
    // Three copies of one point weld down to one point, too few for a chain in either mode.
    const float same[] = {3, 3, 3, 3, 3, 3};
    struct Case {
        const float* points;
        int32_t count;
        bool loop;
        int32_t vertices;  // the library's chain vertices, -1 for no body
    } cases[] = {
        {open, 5, false, 3},
        {loop, 5, true, 5},   // four corners and the closing copy of the first
        {same, 3, false, -1},
        {same, 3, true, -1},
    };
    for (const Case& c : cases) {
        g_Errors.clear();
        PhysicsShapeDesc d;
        d.kind = PhysicsShapeDesc::Chain;
        d.points = c.points;
        d.pointCount = c.count;
        d.loop = c.loop;
        CInstance* i = Make(2, 0, 0);
        const int32_t id = world_->CreateBody(d, i, 0, 0);
        if (c.vertices < 0) {
            EXPECT_EQ(id, -1);
            EXPECT_EQ(i->physicsObject, nullptr);
            ASSERT_EQ(g_Errors.size(), 1u);
            EXPECT_NE(g_Errors[0].find("No fixture shape data present for obj2"), std::string::npos);
            continue;
        }
        ASSERT_EQ(id, 0);
        // The vertex count is read from the library chain shape of the body's first fixture.
        const auto* chain = static_cast<const b2ChainShape*>(i->physicsObject->fixtures[0]->GetShape());
        EXPECT_EQ(chain->m_count, c.vertices) << c.count;
    }

    PhysicsShapeDesc box = Box(1, 1, 1);
    // Both a negative damping and a NaN damping end up stored as 0.
    box.linearDamping = -2.0f;
    box.angularDamping = std::nanf("");
    CInstance* damped = Make(2, 0, 0);
    ASSERT_EQ(world_->CreateBody(box, damped, 0, 0), 0);
    EXPECT_EQ(damped->physicsObject->body.handle->GetLinearDamping(), 0.0f);
    EXPECT_EQ(damped->physicsObject->body.handle->GetAngularDamping(), 0.0f);

    test_support::CaptureConsole console;
    tagIConsole* saved = MainConsole;
    MainConsole = &console;
    // The body count is saved so the loop can show that no bad position left a body behind.
    const int32_t bodies = world_->world->GetBodyCount();
    // NaN and infinite x are both refused; the message may reach either the console or the error
    // hook, so both are joined before searching.
    for (float bad : {std::nanf(""), INFINITY}) {
        console.text.clear();
        g_Errors.clear();
        // Each case starts from a fresh error state.
        Error_ResetState();
        CInstance* lost = Make(2, bad, 0);
        EXPECT_EQ(world_->CreateBody(Box(1, 1, 1), lost, 0, 0), -1);
        EXPECT_EQ(lost->physicsObject, nullptr);
        std::string text = console.text;
        for (const std::string& e : g_Errors) text += e;
        EXPECT_NE(text.find("Can not place the physics body of obj2"), std::string::npos) << text;
    }
    MainConsole = saved;
    EXPECT_EQ(world_->world->GetBodyCount(), bodies);
}

}  // namespace

}  // namespace sim_physics_world_test
