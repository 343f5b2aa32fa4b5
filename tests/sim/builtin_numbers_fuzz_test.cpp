// Numbers a script hands to the motion-planning and physics builtins,
// mutated: each call takes ordinary arguments with some swapped for NaN,
// infinities, huge or boundary values, and the world keeps stepping
// between calls. Every call must finish without a fault and without hanging
// (the hang guard of tests/hang_guard.h).
// The sanitizer step raises the count through OUTSIDE_INPUT_FUZZ_ITERATIONS.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/timing.h"
#include "engine/data/ds_grid.h"
#include "engine/instance/motion_planning.h"
#include "engine/room/room.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/motion_grid.h"
#include "engine/sim/path.h"
#include "engine/sim/physics.h"
#include "engine/sim/physics_assert_hook.h"
#include "engine/sim/physics_fixture.h"
#include "engine/sim/physics/physics_joint.h"
#include "engine/sim/simulation.h"
#include "tests/capture_console.h"
#include "tests/hang_guard.h"
#include "tests/instance/instance_fixture.h"

namespace sim_builtin_numbers_fuzz_test {

namespace {

// An unset variable, a non-numeric text (atoi gives 0) or a value of 0 or below all fall back to
// 150 rounds.
int Iterations() {
    const char* text = std::getenv("OUTSIDE_INPUT_FUZZ_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 150;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Fuzz picks an entry with rng() modulo the element count, so entries can be added or removed here
// with no other change.
const double kOdd[] = {std::nan(""), kInf, -kInf, 1e30, -1e30, 1e300, -1e300, 3.4e38, 2147483648.0,
                       -2147483649.0, 4294967296.0, 0, -0.0, -1, 1e-30, 65535};

// One builtin and the ordinary arguments it is called with.
struct Call {
    // This must name a registered builtin, because Invoke expects Function_Find to find it.
    const char* name;
    // The length must equal the builtin's declared argument count, or Invoke's EXPECT_EQ fails for
    // that round.
    std::vector<double> args;
};

// Calls the builtins at random with arguments mutated from the ordinary
// ones; `between` runs after each call.
class NumberFuzz : public inst_test::InstanceTest {
protected:
    // Reports from the bad arguments go to quiet_ and to a hook that drops them, so the fuzzing
    // neither prints them nor depends on their text.
    void SetUp() override {
        InstanceTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &quiet_;
        Error_SetCaptureHook([](const char*) {});
    }
    // Undoes SetUp in reverse order, clearing the error state left by the last round before the
    // console is restored.
    void TearDown() override {
        Error_SetCaptureHook(nullptr);
        Error_ResetState();
        MainConsole = saved_;
        InstanceTest::TearDown();
    }
    // Looks the builtin up by name, wraps each argument as a real ScriptValue and calls it with
    // the instance as both self and other. The result starts Undefined, so a builtin that sets
    // nothing returns Undefined.
    ScriptValue Invoke(const char* name, const std::vector<double>& args, CInstance* self) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        EXPECT_EQ(argc, static_cast<int32_t>(args.size())) << name;
        std::vector<ScriptValue> values;
        for (double a : args) values.push_back(ScriptValue::Real(a));
        ScriptValue result = ScriptValue::Undefined();
        fn(result, self, self, static_cast<int>(values.size()), values.data());
        return result;
    }
    template <typename Between>
    void Fuzz(const std::vector<Call>& calls, uint32_t seed, const std::vector<CInstance*>& selves, Between between) {
        std::mt19937 rng(seed);
        const int n = Iterations();
        for (int i = 0; i < n; ++i) {
            // An entry listed more than once in the table is picked that much more often.
            const Call& call = calls[rng() % calls.size()];
            std::vector<double> args = call.args;
            for (double& a : args)
                if (rng() % 3 == 0) a = kOdd[rng() % (sizeof kOdd / sizeof kOdd[0])];
            CInstance* self = selves[rng() % selves.size()];
            // The trace names the call and its arguments for the failure message. std::to_string
            // prints fixed-point with six decimals, so 1e-30 shows as 0.000000.
            std::string trace = call.name;
            for (double a : args) trace += " " + std::to_string(a);
            // The timing covers both the call and the between step, so a step that hangs after a
            // bad call fails the same round.
            const int64_t start = Timing_Time();
            Invoke(call.name, args, self);
            between();
            // ASSERT ends the test at the first round over the guard, leaving its trace as the
            // last message.
            ASSERT_LT(Timing_Time() - start, test_support::HangGuardMicroseconds()) << trace;
            // Console text and error state are cleared every round so reports do not pile up over
            // the run.
            quiet_.text.clear();
            Error_ResetState();
        }
    }

    test_support::CaptureConsole quiet_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(NumberFuzz, MotionPlanningBuiltins) {
    int32_t id = -1;
    // The builtins are registered only when the lookup fails, so running after other tests in the
    // same process does not register them a second time.
    if (!Function_Find("mp_linear_step", &id)) MotionPlanning_RegisterBuiltins();
    // Clears motion-planning state and paths left by earlier tests, so the handles made below
    // start from a known state.
    MotionPlanning_Reset();
    PathResource_FreeAll();
    // Object 0 belongs to the mover. Object 1 is made solid, and its two instances at (60, 0) and
    // (0, 60) stand near the mover.
    AddObject(0)->spriteIndex = AddSprite(4, 4, 2, 2);
    AddObject(1)->spriteIndex = AddSprite(16, 16, 0, 0);
    Object_Lookup(1)->flags |= ObjectFlag::Solid;
    Prepare();
    CInstance* mover = Make(0, 10, 10);
    Make(1, 60, 0);
    Make(1, 0, 60);
    // The path, grid and ds_grid handles go into the ordinary arguments. When one is mutated it
    // becomes an odd value, which exercises the missing-handle cases too.
    const double path = PathResource_Add();
    const double grid = MotionGrid_Create(0, 0, 12, 12, 8, 8);
    const double ds = DsGrid_Create(12, 12);
    const std::vector<Call> calls = {
        {"mp_linear_step", {100, 20, 4, 0}},
        {"mp_linear_step_object", {100, 20, 4, 1}},
        {"mp_linear_path", {path, 200, 150, 3, 1}},
        {"mp_linear_path_object", {path, 200, 150, 3, 1}},
        {"mp_potential_settings", {30, 10, 3, 1}},
        {"mp_potential_step", {150, 150, 4, 0}},
        {"mp_potential_step_object", {150, 150, 4, 1}},
        {"mp_potential_path", {path, 150, 150, 4, 3, 0}},
        {"mp_potential_path_object", {path, 150, 150, 4, 3, 1}},
        {"mp_grid_create", {0, 0, 10, 10, 16, 16}},
        {"mp_grid_clear_cell", {grid, 2, 3}},
        {"mp_grid_add_cell", {grid, 4, 4}},
        {"mp_grid_get_cell", {grid, 4, 4}},
        {"mp_grid_clear_rectangle", {grid, 0, 0, 40, 40}},
        {"mp_grid_add_rectangle", {grid, 20, 20, 60, 60}},
        {"mp_grid_add_instances", {grid, 1, 1}},
        {"mp_grid_path", {grid, path, 10, 10, 90, 90, 1}},
        {"mp_grid_to_ds_grid", {grid, ds}},
        {"mp_grid_clear_all", {grid}},
    };
    // Only the mover acts as self, so every call that moves an instance moves it.
    Fuzz(calls, 0x3F000001u, {mover}, [mover] {
        // The mover is put back where it can move again.
        if (!std::isfinite(mover->x) || !std::isfinite(mover->y)) mover->SetPosition(10, 10);
    });
    // Frees what the fuzzing created, so later tests start without these grids and paths.
    MotionPlanning_Reset();
    PathResource_FreeAll();
}

TEST_F(NumberFuzz, PhysicsBuiltinsOutsideTheParticles) {
    int32_t id = -1;
    // As above, the physics builtins are registered only once per process.
    if (!Function_Find("physics_world_create", &id)) InitPhysicsFunctions();
    Physics_InstallHooks();
    // Drops fixtures left by earlier tests.
    CPhysicsFixture_FreeAll();
    // Object 0 is marked to use physics; a and b below are its instances.
    AddObject(0)->usesPhysics = true;
    Prepare();
    // The room lives on the stack. The three pointers below make it the current room and instance
    // list, and they are cleared before the room goes out of scope.
    CRoom room;
    Room_SetCurrent(&room);
    Room_CurrentInstances = &room;
    inst_test::g_HookRoom = &room;
    // New instances take ids from g_HookNextId and go into the room's depth list and the id map,
    // so builtins can find them by id. The room's list is emptied with delete at the end.
    auto makeIn = [&room](float x, float y) {
        auto* i = new CInstance(inst_test::g_HookNextId++, 0, true, x, y);
        room.InsertByDepth(i);
        Instance_AddToIdMap(i);
        return i;
    };
    // The setup runs with ordinary arguments only: a world, then a box fixture bound to a and a
    // ball fixture bound to b.
    Invoke("physics_world_create", {0.1}, nullptr);
    Invoke("physics_world_gravity", {0, 10}, nullptr);
    CInstance* a = makeIn(20, 20);
    CInstance* b = makeIn(80, 20);
    // physics_fixture_create takes no arguments and returns the new fixture's handle as a real.
    const double box = Invoke("physics_fixture_create", {}, nullptr).real;
    Invoke("physics_fixture_set_box_shape", {box, 8, 8}, nullptr);
    Invoke("physics_fixture_set_density", {box, 1}, nullptr);
    // The instance is passed as self as well as by id.
    Invoke("physics_fixture_bind", {box, static_cast<double>(a->id)}, a);
    const double ball = Invoke("physics_fixture_create", {}, nullptr).real;
    Invoke("physics_fixture_set_circle_shape", {ball, 6}, nullptr);
    Invoke("physics_fixture_set_density", {ball, 0.5}, nullptr);
    Invoke("physics_fixture_bind", {ball, static_cast<double>(b->id)}, b);
    // Fuzzing starts only if both bindings produced bodies.
    ASSERT_NE(a->physicsObject, nullptr);
    ASSERT_NE(b->physicsObject, nullptr);
    const double ia = a->id, ib = b->id;
    // The revolute joint's handle feeds the motor and value calls in the table. Those calls work
    // on an existing joint unless their first argument is mutated.
    const double revolute =
        Invoke("physics_joint_revolute_create", {ia, ib, 50, 20, -30, 30, 1, 10, 1, 1, 0}, a).real;
    // Because physics_world_create is in the table, the world itself may be replaced mid-run with
    // odd arguments. The three add_point entries and the three set_value entries make those
    // builtins three times as likely as single entries.
    const std::vector<Call> calls = {
        {"physics_world_create", {0.1}},
        {"physics_world_gravity", {0, 10}},
        {"physics_world_update_speed", {60}},
        {"physics_world_update_iterations", {10}},
        {"physics_fixture_set_density", {box, 1}},
        {"physics_fixture_set_restitution", {box, 0.5}},
        {"physics_fixture_set_friction", {box, 0.2}},
        {"physics_fixture_set_collision_group", {box, 1}},
        {"physics_fixture_set_linear_damping", {box, 0.1}},
        {"physics_fixture_set_angular_damping", {box, 0.1}},
        {"physics_fixture_set_circle_shape", {ball, 6}},
        {"physics_fixture_set_box_shape", {box, 8, 8}},
        {"physics_fixture_set_edge_shape", {ball, 0, 0, 10, 0}},
        {"physics_fixture_set_polygon_shape", {ball}},
        {"physics_fixture_add_point", {ball, 0, 0}},
        {"physics_fixture_add_point", {ball, 10, 0}},
        {"physics_fixture_add_point", {ball, 5, 8}},
        {"physics_fixture_bind", {box, ia}},
        {"physics_fixture_bind_ext", {box, ib, 3, 4}},
        {"physics_apply_force", {20, 20, 5, 0}},
        {"physics_apply_impulse", {20, 20, 0, 5}},
        {"physics_apply_angular_impulse", {2}},
        {"physics_apply_local_force", {0, 0, 5, 5}},
        {"physics_apply_local_impulse", {1, 1, 2, 2}},
        {"physics_apply_torque", {3}},
        {"physics_mass_properties", {2, 0, 0, 10}},
        {"physics_test_overlap", {20, 20, 45, ib}},
        {"physics_set_friction", {0, 0.3}},
        {"physics_set_density", {0, 2}},
        {"physics_set_restitution", {0, 0.1}},
        {"physics_joint_distance_create", {ia, ib, 20, 20, 80, 20, 0}},
        {"physics_joint_rope_create", {ia, ib, 20, 20, 80, 20, 100, 0}},
        {"physics_joint_revolute_create", {ia, ib, 50, 20, -30, 30, 1, 10, 1, 1, 0}},
        {"physics_joint_prismatic_create", {ia, ib, 50, 20, 1, 0, -10, 10, 1, 10, 1, 1, 0}},
        {"physics_joint_pulley_create", {ia, ib, 20, 0, 80, 0, 0, 0, 0, 0, 1, 0}},
        {"physics_joint_wheel_create", {ia, ib, 80, 20, 0, 1, 1, 10, 1, 4, 0.7, 0}},
        {"physics_joint_weld_create", {ia, ib, 50, 20, 0, 4, 0.5, 0}},
        {"physics_joint_friction_create", {ia, ib, 50, 20, 1, 1, 0}},
        {"physics_joint_enable_motor", {revolute, 1}},
        {"physics_joint_get_value", {revolute, 5}},
        {"physics_joint_set_value", {revolute, 3, 1}},
        {"physics_joint_set_value", {revolute, 6, 4}},
        {"physics_joint_set_value", {revolute, 8, 20}},
    };
    // After every call the room's world, if there is one, is stepped once, so mutated settings and
    // bodies are simulated and not only stored.
    Fuzz(calls, 0x3F000002u, {a, b}, [&room] {
        if (room.physicsWorld) PhysicsWorldUpdate(room.physicsWorld, 30, false);
    });
    while (room.activeFirst) delete room.activeFirst;
    // The world is deleted after the instances, and the pointer is nulled so nothing later sees
    // it.
    delete room.physicsWorld;
    room.physicsWorld = nullptr;
    // Unhooks the stack room before it is destroyed at the end of the test.
    Room_SetCurrent(nullptr);
    Room_CurrentInstances = nullptr;
    // Frees the fixtures and joints the fuzzing created and resets the physics assert hook.
    CPhysicsFixture_FreeAll();
    CPhysicsJoint_FreeAll();
    Physics_ResetAssertHook();
}

}  // namespace

}  // namespace sim_builtin_numbers_fuzz_test
