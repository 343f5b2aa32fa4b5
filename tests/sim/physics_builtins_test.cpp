// The physics builtins on a running room: templates and their shapes,
// binding to targets, the per-body getters and the answers without a world.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/room/room.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/physics.h"
#include "engine/sim/physics_assert_hook.h"
#include "engine/sim/physics_fixture.h"
#include "engine/sim/physics/physics_joint.h"
#include "engine/sim/simulation.h"
#include "engine/foundation/console.h"
#include "tests/capture_console.h"
#include "tests/instance/instance_fixture.h"

namespace sim_physics_builtins_test {

namespace {

// Exercises the script physics builtins on a live room by calling each one by name through the
// builtin registry with real-number arguments, the way a script would. The fixture builds a room
// with one physics-enabled object and no world, redirects the main console into a capture buffer
// and installs a hook that collects fatal errors. Reports merges both channels and empties them,
// so each check sees only what the calls since the previous check produced. TearDown deletes
// instances, then the world, then the fixture and joint pools, and puts back the console and hooks
// that SetUp and the tests replaced.
std::vector<std::string> g_Errors;
// Installed with Error_SetCaptureHook in SetUp; each fatal message is appended here until Reports
// takes it.
void Capture(const char* message) { g_Errors.emplace_back(message); }

// Shared setup for every test: a current room whose instances all use object 0, with the
// registry's physics builtins available and all reports captured.
class PhysicsBuiltinsTest : public inst_test::InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        int32_t id = -1;
        // Registers the physics builtins only when the lookup fails, so later tests reuse the
        // entries registered by the first one.
        if (!Function_Find("physics_world_create", &id)) InitPhysicsFunctions();
        Physics_InstallHooks();
        // Clears templates left by an earlier test; with the pool empty the first
        // physics_fixture_create answers 1, which the template test relies on.
        CPhysicsFixture_FreeAll();
        // Object 0 is marked as using physics before Prepare, and MakeIn creates every instance
        // from object 0.
        AddObject(0)->usesPhysics = true;
        Prepare();
        // The builtins, the instance lookups and the instance fixture's hooks must all see this
        // same room, so each global is pointed at it.
        Room_SetCurrent(&room);
        Room_CurrentInstances = &room;
        inst_test::g_HookRoom = &room;
        g_Errors.clear();
        Error_SetCaptureHook(Capture);
        saved_ = MainConsole;
        // saved_ keeps the real console so TearDown can put it back; until then every non-fatal
        // report lands in console_.text.
        MainConsole = &console_;
    }
    // Every report since the last call (fatal ones captured, the others
    // from the console), and forgets them.
    std::string Reports() {
        // Console text comes first and fatal messages follow, so a substring search covers both
        // kinds of report.
        std::string text = console_.text;
        for (const std::string& e : g_Errors) text += e;
        console_.text.clear();
        g_Errors.clear();
        // The captured list and the console are already empty; the error state is also reset so
        // the next builtin call starts from a clean state.
        Error_ResetState();
        return text;
    }
    // Consumes all pending reports whether or not the search matches, and on a miss fails the test
    // with both the wanted text and everything that was reported.
    bool Reported(const std::string& what) {
        const std::string text = Reports();
        const bool found = text.find(what) != std::string::npos;
        EXPECT_TRUE(found) << "wanted: " << what << "\ngot: " << text;
        return found;
    }
    void TearDown() override {
        while (room.activeFirst) delete room.activeFirst;
        delete room.physicsWorld;
        // Nulled so that nothing later in teardown sees a world that has been freed.
        room.physicsWorld = nullptr;
        Room_SetCurrent(nullptr);
        Room_CurrentInstances = nullptr;
        Error_SetCaptureHook(nullptr);
        MainConsole = saved_;
        // Both pools are global, so they are freed here or the next test would find this test's
        // fixtures and joints.
        CPhysicsFixture_FreeAll();
        CPhysicsJoint_FreeAll();
        // Several tests install the assert hook; resetting it here keeps its count from carrying
        // over.
        Physics_ResetAssertHook();
        InstanceTest::TearDown();
    }
    // Creates an instance of object 0 with the next shared id and registers it in both the depth
    // list and the id map, so builtins that take an instance id (overlap tests, joints) can find
    // it. The room owns it from here and TearDown deletes it.
    CInstance* MakeIn(float x, float y) {
        auto* i = new CInstance(inst_test::g_HookNextId++, 0, true, x, y);
        room.InsertByDepth(i);
        Instance_AddToIdMap(i);
        return i;
    }
    // Calls a builtin the way the interpreter does: finds its entry, checks that the test passes
    // exactly the registered argument count, wraps every number as a Real, and passes self as both
    // self and other. A null self means no calling instance, which the world-level builtins
    // accept.
    ScriptValue Call(const char* name, std::vector<double> args, CInstance* self = nullptr) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        EXPECT_EQ(argc, static_cast<int32_t>(args.size())) << name;
        std::vector<ScriptValue> values;
        for (double a : args) values.push_back(ScriptValue::Real(a));
        // Starts as Undefined so that a builtin that writes no result is seen as Undefined, as the
        // no-world checks expect.
        ScriptValue result = ScriptValue::Undefined();
        fn(result, self, self, static_cast<int>(values.size()), values.data());
        return result;
    }
    // Answers NaN for any result that is not a Real, so an Undefined answer fails every equality
    // check against a number.
    double Real(const char* name, std::vector<double> args, CInstance* self = nullptr) {
        ScriptValue v = Call(name, std::move(args), self);
        return v.is(ValueKind::Real) ? v.real : std::nan("");
    }
    // The room under test; SetUp makes it current and TearDown empties it.
    CRoom room;
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

// Walks the three states in turn: no current room, a room without a world, and a template that
// exists while no world does.
TEST_F(PhysicsBuiltinsTest, WithoutARoomOrWorldEachBuiltinSaysSo) {
    const std::string noWorld = "The current room does not have a physics world representation";
    // With no current room, a world call cannot create one and says so instead of the no-world
    // message.
    Room_SetCurrent(nullptr);
    Call("physics_world_gravity", {0, 10});
    Reported("No room is available to create a physics world for");
    Room_SetCurrent(&room);
    Call("physics_world_gravity", {0, 10});
    Reported(noWorld);
    Call("physics_pause_enable", {1});
    Reported("physics_pause_enable() " + noWorld);
    // Fixture 1 does not exist yet, so the missing template is reported; once
    // physics_fixture_create has made it, the same bind reaches the no-world check, so existence
    // is checked before the world.
    EXPECT_EQ(Real("physics_fixture_bind", {1, -1}), -1.0);
    Reported("The physics fixture does not exist");
    Real("physics_fixture_create", {});
    EXPECT_EQ(Real("physics_fixture_bind", {1, -1}), -1.0);
    Reported("Cannot bind a fixture if no physics world exists for the current room");
    EXPECT_EQ(Real("physics_particle_get_data", {0, 0}), -1.0);
    Reported("physics_particle_data() " + noWorld);
    // A setter answers Undefined when there is no world, while the particle getter above answers
    // -1.
    EXPECT_TRUE(Call("physics_particle_set_radius", {4}).is(ValueKind::Undefined));
    Reported("physics_particle_set_radius() " + noWorld);
    Call("physics_joint_delete", {1});
    Reported(noWorld);
}

TEST_F(PhysicsBuiltinsTest, TemplatesTakeClockwisePolygonsUpToEightPoints) {
    // A scale of 0.1 turns 10 pixels into 1 world unit; later tests use the same scale.
    Call("physics_world_create", {0.1});
    ASSERT_NE(room.physicsWorld, nullptr);
    EXPECT_EQ(Real("physics_fixture_create", {}), 1.0);
    EXPECT_EQ(Real("physics_fixture_create", {}), 2.0);
    Call("physics_fixture_set_polygon_shape", {1});
    // Screen y grows downward, so (0,0), (10,0), (10,10), (0,10) turns clockwise on screen; four
    // points are stored as eight floats, x then y.
    for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}}) Call("physics_fixture_add_point", {1, double(x), double(y)});
    EXPECT_EQ(Reports(), "");
    EXPECT_EQ(CPhysicsFixture_Find(1)->points.size(), 8u);
    // points[2] is the x of the second point: 10 pixels times 0.1 gives 1.0.
    EXPECT_FLOAT_EQ(CPhysicsFixture_Find(1)->points[2], 1.0f) << "pixels times the scale";

    Call("physics_fixture_set_polygon_shape", {2});
    // (0,0) then (0,10) then (10,10) turns anti-clockwise on screen; two points have no winding
    // yet, so only the third is reported.
    Call("physics_fixture_add_point", {2, 0, 0});
    Call("physics_fixture_add_point", {2, 0, 10});
    EXPECT_EQ(Reports(), "");
    Call("physics_fixture_add_point", {2, 10, 10});
    Reported("ERROR: The polygon shape for fixture 2 is concave or ordered anti-clockwise");

    // A ninth point is refused by the builtin's own message only.
    CPhysicsFixture* f = CPhysicsFixture_Find(1);
    // SetPolygon empties the point list, so fixture 1 can take a full new set directly through
    // AddPoint.
    f->SetPolygon();
    EXPECT_TRUE(f->points.empty());
    for (int i = 0; i < 8; ++i) {
        // With y downward, a growing angle moves clockwise on screen, so these eight points on the
        // unit circle form a convex clockwise polygon.
        const double a = 2.0 * M_PI * i / 8.0;  // clockwise on screen
        ASSERT_TRUE(f->AddPoint(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)))) << i;
    }
    EXPECT_EQ(Reports(), "");
    Call("physics_fixture_add_point", {1, 0, 0});
    Reported("no more than 8 points");

    // Only ids 1 and 2 have been made so far.
    EXPECT_FALSE(CPhysicsFixture_Find(3));
    Call("physics_fixture_delete", {2});
    EXPECT_FALSE(CPhysicsFixture_Find(2));
    // After fixture 2 is deleted the next create answers 3, not 2.
    EXPECT_EQ(Real("physics_fixture_create", {}), 3.0) << "ids are never reused";
}

TEST_F(PhysicsBuiltinsTest, BindingToAllGivesEachABodyAndTheGettersNeedOne) {
    Call("physics_world_create", {0.1});
    CInstance* a = MakeIn(10, 10);
    CInstance* b = MakeIn(50, 10);
    CInstance* c = MakeIn(90, 10);
    const double f = Real("physics_fixture_create", {});
    Call("physics_fixture_set_circle_shape", {f, 5});
    Call("physics_fixture_set_density", {f, 1});
    // A negative friction is accepted here and read back below as 0.
    Call("physics_fixture_set_friction", {f, -3});
    // A target of -3 binds the template to every instance in the room, not just self, and answers
    // 0, the index of the first fixture on a.
    EXPECT_EQ(Real("physics_fixture_bind", {f, -3}, a), 0.0);
    for (CInstance* i : {a, b, c}) ASSERT_NE(i->physicsObject, nullptr);
    EXPECT_EQ(room.physicsWorld->world->GetBodyCount(), 3);
    // A target of -1 means self: a gets a second fixture with index 1 and no new body, so the
    // count stays at three.
    EXPECT_EQ(Real("physics_fixture_bind", {f, -1}, a), 1.0) << "a second fixture on the same body";
    EXPECT_EQ(room.physicsWorld->world->GetBodyCount(), 3);

    EXPECT_EQ(Real("physics_get_friction", {0}, a), 0.0) << "negative friction becomes 0";
    EXPECT_EQ(Real("physics_get_density", {1}, a), 1.0);
    // Fixture index 7 does not exist on a's body, and the getter answers 0 rather than -1.
    EXPECT_EQ(Real("physics_get_density", {7}, a), 0.0) << "no such fixture on the body";
    EXPECT_EQ(Real("physics_set_restitution", {1, 0.5}, a), 0.0);
    EXPECT_FLOAT_EQ(static_cast<float>(Real("physics_get_restitution", {1}, a)), 0.5f);
    // A negative density is refused with a report but the setter still answers 0, and the earlier
    // density of 1 stays in place.
    EXPECT_EQ(Real("physics_set_density", {1, -2}, a), 0.0);
    Reported("physics_set_density: The density can not be negative");
    EXPECT_EQ(Real("physics_get_density", {1}, a), 1.0) << "kept";
    // Removing fixture 1 from self answers 1 the first time and 0 once it is already gone.
    EXPECT_EQ(Real("physics_remove_fixture", {-1, 1}, a), 1.0);
    EXPECT_EQ(Real("physics_remove_fixture", {-1, 1}, a), 0.0);

    CInstance* bare = MakeIn(0, 0);
    // Clears whatever creating the instance reported, so only the getter's report is checked.
    Reports();
    // An instance with no body answers -1 and reports that it has no physics representation.
    EXPECT_EQ(Real("physics_get_friction", {0}, bare), -1.0);
    Reported("The instance does not have an associated physics representation");

    // Mass data the library would abort on (no inertia about the centre).
    Call("physics_mass_properties", {2, 0, 0, 0}, b);
    EXPECT_FLOAT_EQ(b->physicsObject->body.mass, 2.0f);
    // The impulse is applied at b's own position (50,10) and points down the screen, so b moves
    // ahead of c, which falls under gravity alone.
    Call("physics_apply_impulse", {50, 10, 0, 4}, b);
    PhysicsWorldUpdate(room.physicsWorld, 30, false);
    EXPECT_GT(b->y, c->y) << "the impulse pushed b down faster than gravity alone moves c";
}

TEST_F(PhysicsBuiltinsTest, NumbersThatAreNotFiniteAreRefusedAndTheWorldGoesOn) {
    Call("physics_world_create", {0.1});
    CInstance* a = MakeIn(10, 10);
    const double f = Real("physics_fixture_create", {});
    Call("physics_fixture_set_box_shape", {f, 5, 5});
    Call("physics_fixture_set_density", {f, 1});
    // a needs a body before the per-body builtins below can be refused for bad numbers rather than
    // for a missing body.
    ASSERT_EQ(Real("physics_fixture_bind", {f, -1}, a), 0.0);
    // Drops the reports from the setup above so each case's check sees only its own message.
    Reports();
    const double inf = INFINITY, nan = NAN;
    struct Case {
        const char* name;
        std::vector<double> args;
    } cases[] = {
        {"physics_world_create", {nan}},
        {"physics_world_gravity", {0, -inf}},
        {"physics_fixture_set_box_shape", {f, inf, 5}},
        {"physics_fixture_set_circle_shape", {f, nan}},
        {"physics_fixture_set_density", {f, 1e300}},  // an infinity in single precision
        {"physics_fixture_bind_ext", {f, -1, nan, 0}},
        {"physics_apply_force", {10, 10, inf, 0}},
        {"physics_apply_impulse", {nan, 10, 1, 0}},
        {"physics_apply_torque", {-inf}},
        {"physics_mass_properties", {inf, 0, 0, 1}},
        {"physics_test_overlap", {nan, 0, 0, -1}},
        {"physics_set_restitution", {0, nan}},
    };
    // Each case passes one non-finite value, and each builtin must report it under its own name.
    for (const Case& c : cases) {
        Call(c.name, c.args, a);
        Reported(std::string(c.name) + ": The arguments must be finite numbers");
    }
    // A refused bind or joint answers -1, as its other refusals do.
    EXPECT_EQ(Real("physics_fixture_bind_ext", {f, -1, inf, 0}, a), -1.0);
    EXPECT_EQ(Real("physics_joint_distance_create", {-1, -1, nan, 0, 0, 0, 0}, a), -1.0);
    Reports();
    // The world_create call with NaN was refused, so the world made at the start of the test, with
    // its scale of 0.1, is still in place.
    EXPECT_FLOAT_EQ(room.physicsWorld->scale, 0.1f);
    // Huge step and pass counts are kept to what a step can run.
    Call("physics_world_update_speed", {2147483647});
    // 2147483647 is clamped to an update speed of 1000, and 65535 to 100 iterations.
    Call("physics_world_update_iterations", {65535});
    EXPECT_EQ(room.physicsWorld->updateSpeed, 1000);
    EXPECT_EQ(room.physicsWorld->iterations, 100);
    // Ordinary values again before stepping, so the ten steps below run at a normal rate.
    Call("physics_world_update_speed", {60});
    Call("physics_world_update_iterations", {10});
    for (int i = 0; i < 10; ++i) PhysicsWorldUpdate(room.physicsWorld, 30, false);
    // No refused value reached the body: after ten steps its position is still finite and it has
    // fallen below its start at y 10.
    EXPECT_TRUE(std::isfinite(a->x) && std::isfinite(a->y));
    EXPECT_GT(a->y, 10.0f) << "falls under gravity as before";
    // The template kept its box and density.
    CInstance* b = MakeIn(40, 10);
    // The refused shape and density calls above left the template alone, so a fresh bind still
    // gets density 1.
    const double bound = Real("physics_fixture_bind", {f, -1}, b);
    ASSERT_GE(bound, 0.0);
    EXPECT_EQ(Real("physics_get_density", {bound}, b), 1.0);
}

TEST_F(PhysicsBuiltinsTest, OverlapTestsEveryEdgeOfAChain) {
    Call("physics_world_create", {0.1});
    CInstance* probe = MakeIn(0, 0);
    CInstance* wall = MakeIn(0, 0);
    const double c = Real("physics_fixture_create", {});
    Call("physics_fixture_set_circle_shape", {c, 5});
    // The probe's circle has a radius of 5 pixels; both instances sit at the origin, so the
    // chain's points are its world positions.
    Real("physics_fixture_bind", {c, -1}, probe);
    // An open chain (0,0) -> (100,0) -> (100,100): its second edge is the
    // vertical one at x 100.
    const double ch = Real("physics_fixture_create", {});
    Call("physics_fixture_set_chain_shape", {ch, 0});
    for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {100, 100}}) Call("physics_fixture_add_point", {ch, double(x), double(y)});
    Real("physics_fixture_bind", {ch, -1}, wall);
    // (50,2) is 2 pixels from the first edge, inside the probe's radius of 5.
    EXPECT_EQ(Real("physics_test_overlap", {50, 2, 0, double(wall->id)}, probe), 1.0) << "the first edge";
    // (98,50) is 2 pixels from the vertical edge at x 100, so the second edge must also be tested,
    // not just the first.
    EXPECT_EQ(Real("physics_test_overlap", {98, 50, 0, double(wall->id)}, probe), 1.0) << "the second edge";
    // (50,50) is 50 pixels from both edges, well outside the radius.
    EXPECT_EQ(Real("physics_test_overlap", {50, 50, 0, double(wall->id)}, probe), 0.0);
}

// The stock library aborts the process on each of these; here they are
// reported, refused, and the game goes on.
TEST_F(PhysicsBuiltinsTest, MassDataTheLibraryWouldAbortOnIsReportedAndTheBodyGoesOn) {
    Call("physics_world_create", {0.1});
    CInstance* a = MakeIn(100, 100);
    const double f = Real("physics_fixture_create", {});
    Call("physics_fixture_set_circle_shape", {f, 5});
    Call("physics_fixture_set_density", {f, 1});
    Real("physics_fixture_bind", {f, -1}, a);
    // From here on the library's failed checks are counted by the hook and reported instead of
    // ending the process.
    Physics_SetAssertHook();
    // The centre (10,0) pixels is 1 unit at scale 0.1, so the inertia left about the centre of
    // mass is inertia minus mass times 1 squared.
    struct Case {
        double mass, cx, cy, inertia;
        bool refused;
        float mass_after;
    } cases[] = {
        {2, 0, 0, 0, false, 2.0f},     // no inertia: the library leaves it at 0
        {2, 10, 0, 5, false, 2.0f},    // 5 - 2 x 1^2 left about the centre
        {2, 10, 0, 1, true, 2.0f},     // 1 - 2 x 1^2 below nothing
        {2, 10, 0, 2, true, 2.0f},     // exactly nothing left
        {0, 10, 0, 0.5, true, 1.0f},   // a mass of 0 counts as 1: 0.5 - 1
    };
    for (const Case& c : cases) {
        // Clears earlier reports so the search below sees only this case's text.
        Reports();
        const int32_t before = Physics_AssertCount();
        Call("physics_mass_properties", {c.mass, c.cx, c.cy, c.inertia}, a);
        const std::string text = Reports();
        EXPECT_EQ(text.find("physics_mass_properties: The inertia must be more than") != std::string::npos, c.refused)
            << c.mass << " " << c.inertia << ": " << text;
        // Each refusal trips exactly one library check, and an accepted case trips none.
        EXPECT_EQ(Physics_AssertCount() - before, c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_NE(text.find("m_I > 0.0f "), std::string::npos) << "the check's own text, in debug mode";
        }
        // In the last case the mass still ends at 1 although its inertia was refused.
        EXPECT_FLOAT_EQ(a->physicsObject->body.mass, c.mass_after);
        // Steps after every case to show that the body, refused or not, still moves to a finite
        // position.
        PhysicsWorldUpdate(room.physicsWorld, 30, false);
        EXPECT_TRUE(std::isfinite(a->y));
    }
}

// Scripts never run inside the library's step here, but whatever reaches
// the wrapper while the world is locked is refused rather than handed on.
TEST_F(PhysicsBuiltinsTest, CallsWhileTheWorldIsSteppedAreRefused) {
    Call("physics_world_create", {0.1});
    CInstance* a = MakeIn(100, 100);
    // b is 5 pixels from a with the same 5-pixel circle, so the two overlap and a contact begins
    // during the first step.
    CInstance* b = MakeIn(105, 100);
    CInstance* c = MakeIn(300, 100);
    const double f = Real("physics_fixture_create", {});
    Call("physics_fixture_set_circle_shape", {f, 5});
    Call("physics_fixture_set_density", {f, 1});
    Call("physics_fixture_set_collision_group", {f, 1});
    Real("physics_fixture_bind", {f, -1}, a);
    Real("physics_fixture_bind", {f, -1}, b);
    // The joint id must be positive so the locked delete below can be checked against a joint that
    // really exists.
    const double joint = Real("physics_joint_distance_create", {double(a->id), double(b->id), 100, 100, 105, 100, 1}, a);
    ASSERT_GT(joint, 0.0);
    Physics_SetAssertHook();
    Reports();

    // Runs its action once, from the first contact, while the library is inside its step with the
    // world locked, then clears it so later contacts do nothing.
    struct Meddler : b2ContactListener {
        std::function<void()> act;
        void BeginContact(b2Contact*) override {
            if (act) act();
            act = nullptr;
        }
    } meddler;
    std::vector<double> results;
    // One call of each kind while locked: a new body, a new joint, a fixture removal, a joint
    // deletion and new mass data.
    meddler.act = [&] {
        results.push_back(Real("physics_fixture_bind", {f, -1}, c));
        results.push_back(Real("physics_joint_distance_create", {double(a->id), double(b->id), 0, 0, 10, 0, 0}, a));
        results.push_back(Real("physics_remove_fixture", {-1, 0}, a));
        Call("physics_joint_delete", {joint}, a);
        Call("physics_mass_properties", {9, 0, 0, 0}, a);
    };
    b2World* lib = room.physicsWorld->world;
    // The engine's own listener is saved and put back after the step so the engine handles
    // contacts again afterwards.
    b2ContactListener* saved = lib->GetContactManager().m_contactListener;
    lib->SetContactListener(&meddler);
    PhysicsWorldUpdate(room.physicsWorld, 30, false);
    lib->SetContactListener(saved);
    // A cleared action proves the contact happened and the locked calls really ran inside the
    // step.
    ASSERT_EQ(meddler.act, nullptr) << "the bodies touched during the step";

    // The bind and the joint answer -1 and the removal answers 0.
    EXPECT_EQ(results, (std::vector<double>{-1.0, -1.0, 0.0}));
    EXPECT_EQ(lib->GetBodyCount(), 2);
    EXPECT_EQ(c->physicsObject, nullptr);
    EXPECT_EQ(lib->GetJointCount(), 1);
    EXPECT_NE(CPhysicsJoint_Find(static_cast<int32_t>(joint)), nullptr);
    EXPECT_EQ(a->physicsObject->fixtures.size(), 1u);
    EXPECT_NE(a->physicsObject->body.mass, 9.0f);
    // Five locked calls, each tripping one library check.
    EXPECT_EQ(Physics_AssertCount(), 5);
    const std::string text = Reports();
    EXPECT_NE(text.find("m_world->IsLocked() == false "), std::string::npos) << text;
    EXPECT_NE(text.find("Can not create a physics body while the world is being stepped"), std::string::npos);
    EXPECT_NE(text.find("physics_joint_distance_create: The physics world is locked"), std::string::npos);
    // Unlocked again, the same calls work.
    EXPECT_EQ(Real("physics_fixture_bind", {f, -1}, c), 0.0);
    Call("physics_joint_delete", {joint}, a);
    EXPECT_EQ(lib->GetJointCount(), 0);
}

// Every physics builtin in registration order with its argument count; the
// particle builtins with the prefix of their no-world message and whether
// they answer -1 then.
TEST_F(PhysicsBuiltinsTest, AllBuiltinsAreRegisteredInOrderWithTheirNoWorldMessages) {
    // prefix is null for every non-particle row; for particle rows it is the text each builtin
    // prints before the no-world message, which need not be its own name.
    struct Row {
        const char* name;
        int32_t argc;
        const char* prefix;
        bool minusOne;
    } rows[] = {
        {"physics_world_create", 1, nullptr, false},
        {"physics_world_gravity", 2, nullptr, false},
        {"physics_world_update_speed", 1, nullptr, false},
        {"physics_world_update_iterations", 1, nullptr, false},
        {"physics_world_draw_debug", 1, nullptr, false},
        {"physics_pause_enable", 1, nullptr, false},
        {"physics_fixture_create", 0, nullptr, false},
        {"physics_fixture_set_kinematic", 1, nullptr, false},
        {"physics_fixture_set_awake", 2, nullptr, false},
        {"physics_fixture_set_density", 2, nullptr, false},
        {"physics_fixture_set_restitution", 2, nullptr, false},
        {"physics_fixture_set_friction", 2, nullptr, false},
        {"physics_fixture_set_collision_group", 2, nullptr, false},
        {"physics_fixture_set_sensor", 2, nullptr, false},
        {"physics_fixture_set_linear_damping", 2, nullptr, false},
        {"physics_fixture_set_angular_damping", 2, nullptr, false},
        {"physics_fixture_set_circle_shape", 2, nullptr, false},
        {"physics_fixture_set_box_shape", 3, nullptr, false},
        {"physics_fixture_set_edge_shape", 5, nullptr, false},
        {"physics_fixture_set_polygon_shape", 1, nullptr, false},
        {"physics_fixture_set_chain_shape", 2, nullptr, false},
        {"physics_fixture_add_point", 3, nullptr, false},
        {"physics_fixture_bind", 2, nullptr, false},
        {"physics_fixture_bind_ext", 4, nullptr, false},
        {"physics_fixture_delete", 1, nullptr, false},
        {"physics_apply_force", 4, nullptr, false},
        {"physics_apply_impulse", 4, nullptr, false},
        {"physics_apply_angular_impulse", 1, nullptr, false},
        {"physics_apply_local_force", 4, nullptr, false},
        {"physics_apply_local_impulse", 4, nullptr, false},
        {"physics_apply_torque", 1, nullptr, false},
        {"physics_mass_properties", 4, nullptr, false},
        {"physics_draw_debug", 0, nullptr, false},
        {"physics_test_overlap", 4, nullptr, false},
        {"physics_remove_fixture", 2, nullptr, false},
        {"physics_get_friction", 1, nullptr, false},
        {"physics_get_density", 1, nullptr, false},
        {"physics_get_restitution", 1, nullptr, false},
        {"physics_set_friction", 2, nullptr, false},
        {"physics_set_density", 2, nullptr, false},
        {"physics_set_restitution", 2, nullptr, false},
        {"physics_joint_distance_create", 7, nullptr, false},
        {"physics_joint_rope_create", 8, nullptr, false},
        {"physics_joint_revolute_create", 11, nullptr, false},
        {"physics_joint_prismatic_create", 13, nullptr, false},
        {"physics_joint_pulley_create", 12, nullptr, false},
        {"physics_joint_wheel_create", 12, nullptr, false},
        {"physics_joint_gear_create", 5, nullptr, false},
        {"physics_joint_weld_create", 8, nullptr, false},
        {"physics_joint_friction_create", 7, nullptr, false},
        {"physics_joint_enable_motor", 2, nullptr, false},
        {"physics_joint_get_value", 2, nullptr, false},
        {"physics_joint_set_value", 3, nullptr, false},
        {"physics_joint_delete", 1, nullptr, false},
        {"physics_particle_create", 8, "physics_particle_create()", true},
        {"physics_particle_delete", 1, "physics_particle_delete()", false},
        {"physics_particle_delete_region_circle", 3, "physics_particle_delete_region_circle()", false},
        {"physics_particle_delete_region_box", 4, "physics_particle_delete_region_box()", false},
        {"physics_particle_delete_region_poly", 1, "physics_particle_delete_region_poly()", false},
        {"physics_particle_set_flags", 2, "physics_particle_group_delete()", false},
        {"physics_particle_set_category_flags", 2, "physics_particle_group_delete()", false},
        {"physics_particle_draw", 4, "physics_particles_draw()", false},
        {"physics_particle_draw_ext", 9, "physics_particles_draw()", false},
        {"physics_particle_count", 0, "physics_particle_count()", true},
        {"physics_particle_get_data", 2, "physics_particle_data()", true},
        {"physics_particle_get_data_particle", 3, "physics_particle_get_data_particle()", true},
        {"physics_particle_group_begin", 12, "physics_particle_group_begin()", false},
        {"physics_particle_group_circle", 1, "physics_particle_group_circle()", false},
        {"physics_particle_group_box", 2, "physics_particle_group_box()", false},
        {"physics_particle_group_polygon", 0, "physics_particle_group_polygon()", false},
        {"physics_particle_group_add_point", 2, "physics_particle_group_add_point()", false},
        {"physics_particle_group_end", 0, "physics_particle_group_end()", true},
        {"physics_particle_group_join", 2, "physics_particle_group_join()", false},
        {"physics_particle_group_delete", 1, "physics_particle_group_delete()", false},
        {"physics_particle_group_count", 1, "physics_particle_group_count()", true},
        {"physics_particle_group_get_data", 3, "physics_particle_group_get_data()", true},
        {"physics_particle_group_get_mass", 1, "physics_particle_group_get_mass()", true},
        {"physics_particle_group_get_inertia", 1, "physics_particle_group_get_inertia()", true},
        {"physics_particle_group_get_centre_x", 1, "physics_particle_group_get_centre_x()", true},
        {"physics_particle_group_get_centre_y", 1, "physics_particle_group_get_centre_y()", true},
        {"physics_particle_group_get_vel_x", 1, "physics_particle_group_get_vel_x()", true},
        {"physics_particle_group_get_vel_y", 1, "physics_particle_group_get_vel_y()", true},
        {"physics_particle_group_get_ang_vel", 1, "physics_particle_group_get_x()", true},
        {"physics_particle_group_get_x", 1, "physics_particle_group_get_x()", true},
        {"physics_particle_group_get_y", 1, "physics_particle_group_get_y()", true},
        {"physics_particle_group_get_angle", 1, "physics_particle_group_get_angle()", true},
        {"physics_particle_set_group_flags", 2, "physics_particle_group_delete()", false},
        {"physics_particle_get_group_flags", 1, "physics_particle_create()", true},
        {"physics_particle_get_max_count", 0, "physics_particle_max_count()", true},
        {"physics_particle_get_radius", 0, "physics_particle_radius()", true},
        {"physics_particle_get_density", 0, "physics_particle_density()", true},
        {"physics_particle_get_damping", 0, "physics_particle_damping()", true},
        {"physics_particle_get_gravity_scale", 0, "physics_particle_gravity_scale()", true},
        {"physics_particle_set_max_count", 1, "physics_particle_set_max_count()", false},
        {"physics_particle_set_radius", 1, "physics_particle_set_radius()", false},
        {"physics_particle_set_density", 1, "physics_particle_set_density()", false},
        {"physics_particle_set_damping", 1, "physics_particle_set_damping()", false},
        {"physics_particle_set_gravity_scale", 1, "physics_particle_set_gravity_scale()", false},
    };
    // The rows are checked against consecutive registry indices from physics_world_create on, so
    // the table must follow registration order exactly; one builtin added or moved shifts every
    // later row.
    int32_t first = -1;
    ASSERT_TRUE(Function_Find(rows[0].name, &first));
    const std::string noWorld = " The current room does not have a physics world representation";
    int32_t index = first;
    for (const Row& r : rows) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        // -2 is no valid count, so it shows if Function_GetEntry left argc unwritten.
        int32_t argc = -2;
        Function_GetEntry(index++, &entry, &fn, &argc);
        ASSERT_NE(entry, nullptr) << r.name;
        EXPECT_STREQ(entry->name, r.name);
        EXPECT_EQ(argc, r.argc) << r.name;
        ASSERT_NE(fn, nullptr) << r.name;
        // Only particle builtins are called; the others are checked for name, count and function
        // alone.
        if (!r.prefix) continue;
        // Room, no world: each particle builtin names itself.
        Reports();
        // SetUp made no world, so every particle builtin called with all-zero arguments meets the
        // no-world case.
        const ScriptValue result = Call(r.name, std::vector<double>(static_cast<size_t>(r.argc), 0.0));
        const std::string text = Reports();
        // Surrounded by newlines so the prefix must be the start of a whole report line and the
        // message its end.
        const std::string line = "\n" + std::string(r.prefix) + noWorld + "\n";
        EXPECT_NE(text.find(line), std::string::npos) << r.name << ": " << text;
        // The first and last match being the same place means the builtin reported exactly once.
        EXPECT_EQ(text.find(noWorld), text.rfind(noWorld)) << "one report from " << r.name;
        // Getters and creators answer -1 with no world; every other particle builtin leaves the
        // result Undefined.
        if (r.minusOne) {
            EXPECT_TRUE(result.is(ValueKind::Real) && result.real == -1.0) << r.name;
        } else {
            EXPECT_TRUE(result.is(ValueKind::Undefined)) << r.name;
        }
    }
}

}  // namespace

}  // namespace sim_physics_builtins_test
