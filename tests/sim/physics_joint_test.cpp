// Joints through their builtins: ids, each kind's value codes read and
// written, springs kept as frequency and damping ratio, and the inputs the
// library would abort on reported instead.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/room/room.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/physics.h"
#include "engine/sim/physics/physics_joint.h"
#include "engine/sim/simulation.h"
#include "tests/capture_console.h"
#include "tests/instance/instance_fixture.h"

namespace sim_physics_joint_test {

namespace {

// Object 0 uses physics and object 1 does not; each test gets two dynamic circle bodies, a_ at
// (100, 100) and b_ at (200, 100), in a world with no gravity, with the room made current and
// console output captured.
class PhysicsJointTest : public inst_test::InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        int32_t id = -1;
        // Builtins are registered only when not yet found, so repeated SetUp calls do not register
        // them twice.
        if (!Function_Find("physics_world_create", &id)) InitPhysicsFunctions();
        Physics_InstallHooks();
        // Clears the joint-id table, so that the first joint made in each test gets id 1.
        CPhysicsJoint_FreeAll();
        AddObject(0)->usesPhysics = true;
        AddObject(1);
        Prepare();
        Room_SetCurrent(&room);
        Room_CurrentInstances = &room;
        inst_test::g_HookRoom = &room;
        saved_ = MainConsole;
        MainConsole = &console_;
        room.physicsWorld = new CPhysicsWorld(30, 0.1f);
        // With no gravity the bodies move only when a joint pulls on them.
        room.physicsWorld->SetGravity(0.0f, 0.0f);
        a_ = Body(100, 100);
        b_ = Body(200, 100);
    }
    void TearDown() override {
        while (room.activeFirst) delete room.activeFirst;
        delete room.physicsWorld;
        room.physicsWorld = nullptr;
        Room_SetCurrent(nullptr);
        Room_CurrentInstances = nullptr;
        MainConsole = saved_;
        // The table is cleared again after the world has gone, so no entry points into a deleted
        // world.
        CPhysicsJoint_FreeAll();
        InstanceTest::TearDown();
    }
    CInstance* Body(float x, float y) {
        auto* i = new CInstance(inst_test::g_HookNextId++, 0, true, x, y);
        room.InsertByDepth(i);
        // Adding to the id map lets builtins find the body from the instance id that scripts pass
        // in.
        Instance_AddToIdMap(i);
        PhysicsShapeDesc d;
        d.radius = 1.0f;
        d.density = 1.0f;
        // The radius of 1.0 is one world unit, so each circle is ten pixels across its radius.
        EXPECT_EQ(room.physicsWorld->CreateBody(d, i, 0, 0), 0);
        return i;
    }
    // Looks a builtin up by name, checks that its argument count matches, and calls it with a_ as
    // self and b_ as other; a result that is not a real number comes back as NaN.
    double Call(const char* name, std::vector<double> args) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        EXPECT_EQ(argc, static_cast<int32_t>(args.size())) << name;
        std::vector<ScriptValue> values;
        for (double v : args) values.push_back(ScriptValue::Real(v));
        ScriptValue result = ScriptValue::Undefined();
        fn(result, a_, b_, static_cast<int>(values.size()), values.data());
        return result.is(ValueKind::Real) ? result.real : std::nan("");
    }
    double Get(double joint, int code) { return Call("physics_joint_get_value", {joint, double(code)}); }
    void Set(double joint, int code, double v) { Call("physics_joint_set_value", {joint, double(code), v}); }
    // Returns all console output since the last call and clears it, and resets the error state so
    // the next case's report can be seen alone.
    std::string Reports() {
        std::string t = console_.text;
        console_.text.clear();
        Error_ResetState();
        return t;
    }
    double A() const { return a_->id; }
    double B() const { return b_->id; }

    CRoom room;
    CInstance* a_ = nullptr;
    CInstance* b_ = nullptr;
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(PhysicsJointTest, DistanceAndRopeLengthsReadInPixelsAndWriteInWorldUnits) {
    const double d = Call("physics_joint_distance_create", {A(), B(), 100, 100, 200, 100, 0});
    // The first joint made gets id 1.
    EXPECT_EQ(d, 1.0);
    // The anchors are 100 pixels apart, so code 15 reads 100; the 5.0 written next is in world
    // units and reads back as 5 / 0.1 = 50 pixels.
    EXPECT_NEAR(Get(d, 15), 100.0, 1e-3);
    Set(d, 15, 5.0);
    EXPECT_NEAR(Get(d, 15), 50.0, 1e-3);
    for (int k = 0; k < 60; ++k) PhysicsWorldUpdate(room.physicsWorld, 30, false);
    EXPECT_NEAR(b_->x - a_->x, 50.0, 0.5) << "the bodies are pulled to the new length";
    // The anchors were given at the body centres, so codes 0 and 2 follow each body's x as the
    // bodies move.
    EXPECT_NEAR(Get(d, 0), a_->x, 1e-2);
    EXPECT_NEAR(Get(d, 2), b_->x, 1e-2);
    // Spring values are kept as given and reach the library as stiffness.
    Set(d, 18, 4.0);
    Set(d, 17, 0.5);
    EXPECT_FLOAT_EQ(static_cast<float>(Get(d, 18)), 4.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(Get(d, 17)), 0.5f);
    auto* lib = static_cast<b2DistanceJoint*>(CPhysicsJoint_Find(1)->joint);
    float k = 0, c = 0;
    // The library takes stiffness and damping, so frequency 4 and ratio 0.5 are turned into them
    // here from the two bodies' masses, the same way the builtin has to.
    b2LinearStiffness(k, c, 4.0f, 0.5f, lib->GetBodyA(), lib->GetBodyB());
    EXPECT_FLOAT_EQ(lib->GetStiffness(), k);
    EXPECT_FLOAT_EQ(lib->GetDamping(), c);
    // Code 19 is a revolute code; a distance joint reads it as 0.
    EXPECT_EQ(Get(d, 19), 0.0) << "a code of another kind";
    EXPECT_EQ(Get(d, 99), 0.0);

    const double r = Call("physics_joint_rope_create", {A(), B(), 100, 100, 200, 100, 300, 0});
    EXPECT_EQ(r, 2.0);
    // The rope's maximum length of 300 pixels is code 22; writing 12 world units reads back as 120
    // pixels.
    EXPECT_NEAR(Get(r, 22), 300.0, 1e-3);
    Set(r, 22, 12.0);
    EXPECT_NEAR(Get(r, 22), 120.0, 1e-3);
    EXPECT_EQ(Get(r, 15), 0.0) << "a rope is not a distance joint to scripts";
}

TEST_F(PhysicsJointTest, RevoluteLimitsAndMotorCodes) {
    // Arguments: anchor (150, 100), limits -45 to 45 degrees with the limit on, motor torque 10,
    // motor speed 2 with the motor on, and no collision; limits read back in degrees.
    const double j = Call("physics_joint_revolute_create", {A(), B(), 150, 100, -45, 45, 1, 10, 2, 1, 0});
    ASSERT_GT(j, 0.0);
    EXPECT_NEAR(Get(j, 19), -45.0, 1e-3);
    EXPECT_NEAR(Get(j, 20), 45.0, 1e-3);
    EXPECT_EQ(Get(j, 21), 1.0);
    EXPECT_FLOAT_EQ(static_cast<float>(Get(j, 7)), 2.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(Get(j, 10)), 10.0f);
    Set(j, 7, -1.5);
    Set(j, 10, 3);
    Set(j, 19, -10);
    Set(j, 21, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(Get(j, 7)), -1.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(Get(j, 10)), 3.0f);
    EXPECT_NEAR(Get(j, 19), -10.0, 1e-3);
    EXPECT_EQ(Get(j, 21), 0.0);
    EXPECT_EQ(Get(j, 14), 0.0) << "prismatic only";
    // An upper limit under the lower one is refused, not passed on.
    Reports();
    // The lower limit is -10 by now, and an upper limit of -20 would fall under it.
    Set(j, 20, -20);
    EXPECT_NE(Reports().find("lower limit above the upper limit"), std::string::npos);
    EXPECT_NEAR(Get(j, 20), 45.0, 1e-3);
}

TEST_F(PhysicsJointTest, EveryOtherKindReadsAndWritesItsOwnCodes) {
    // Arguments: anchor (150, 100), axis (1, 0), limits -10 to 10 with the limit on, motor force
    // 7, motor speed 1 with the motor on, and no collision.
    const double p = Call("physics_joint_prismatic_create", {A(), B(), 150, 100, 1, 0, -10, 10, 1, 7, 1, 1, 0});
    EXPECT_FLOAT_EQ(static_cast<float>(Get(p, 14)), 7.0f);
    Set(p, 14, 9);
    EXPECT_FLOAT_EQ(static_cast<float>(Get(p, 14)), 9.0f);
    // The bodies have not moved, so the translation in code 11 is still zero.
    EXPECT_NEAR(Get(p, 11), 0.0, 1e-3);
    EXPECT_FLOAT_EQ(static_cast<float>(Get(p, 7)), 1.0f);

    // The wheel's arguments end with frequency 3 and damping ratio 0.25, which read back unchanged
    // in codes 18 and 17, while the library holds a stiffness worked out from them.
    const double w = Call("physics_joint_wheel_create", {A(), B(), 200, 100, 0, 1, 1, 5, 2, 3, 0.25, 0});
    EXPECT_FLOAT_EQ(static_cast<float>(Get(w, 18)), 3.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(Get(w, 17)), 0.25f);
    EXPECT_FLOAT_EQ(static_cast<float>(Get(w, 10)), 5.0f);
    EXPECT_GT(static_cast<b2WheelJoint*>(CPhysicsJoint_Find(static_cast<int32_t>(w))->joint)->GetStiffness(), 0.0f);

    const double wd = Call("physics_joint_weld_create", {A(), B(), 150, 100, 90, 0, 0, 0});
    // A reference angle of 90 degrees reads back as -pi / 2: in radians, with the sign flipped.
    EXPECT_NEAR(Get(wd, 8), -M_PI / 2, 1e-5) << "reference angle in the image-angle sense";

    const double f = Call("physics_joint_friction_create", {A(), B(), 150, 100, 4, 6, 0});
    EXPECT_FLOAT_EQ(static_cast<float>(Get(f, 24)), 4.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(Get(f, 23)), 6.0f);
    Set(f, 24, 8);
    EXPECT_FLOAT_EQ(static_cast<float>(Get(f, 24)), 8.0f);

    // Anchor arguments of zero put each body's anchor at its centre, 100 pixels below its ground
    // anchor, so both lengths read 100.
    const double pu = Call("physics_joint_pulley_create", {A(), B(), 100, 0, 200, 0, 0, 0, 0, 0, 1, 0});
    EXPECT_NEAR(Get(pu, 15), 100.0, 1e-2);
    EXPECT_NEAR(Get(pu, 16), 100.0, 1e-2);

    const double r1 = Call("physics_joint_revolute_create", {A(), B(), 150, 100, 0, 0, 0, 0, 0, 0, 0});
    const double d = Call("physics_joint_distance_create", {A(), B(), 100, 100, 200, 100, 0});
    // A gear joint accepts only revolute and prismatic joints, so pairing a revolute with a
    // distance joint gives -1.
    EXPECT_EQ(Call("physics_joint_gear_create", {A(), B(), r1, d, 1}), -1.0);
    EXPECT_GT(Call("physics_joint_gear_create", {A(), B(), r1, p, 1}), 0.0);

    Call("physics_joint_delete", {d});
    Reports();
    // A deleted id reports that no such joint exists, and does not read anything.
    Get(d, 15);
    EXPECT_NE(Reports().find("A joint does not exist"), std::string::npos);
}

TEST_F(PhysicsJointTest, InputsTheLibraryAbortsOnAreReported) {
    Reports();
    struct Case {
        const char* name;
        std::vector<double> args;
        const char* report;
    } cases[] = {
        {"physics_joint_distance_create", {A(), A(), 0, 0, 10, 0, 0}, "can not join a body to itself"},
        {"physics_joint_revolute_create", {A(), B(), 0, 0, 30, -30, 1, 0, 0, 0, 0}, "lower limit can not be above"},
        {"physics_joint_prismatic_create", {A(), B(), 0, 0, 1, 0, 5, -5, 1, 0, 0, 0, 0}, "lower limit can not be above"},
        {"physics_joint_pulley_create", {A(), B(), 100, 100, 200, 0, 0, 0, 0, 0, 1, 0}, "away from its ground anchor"},
        {"physics_joint_weld_create", {5, B(), 0, 0, 0, 0, 0, 0}, "Unable to find instance: 5"},
        {"physics_joint_weld_create", {1, B(), 0, 0, 0, 0, 0, 0}, "Unable to find instance: 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.name, c.args), -1.0) << c.name;
        EXPECT_NE(Reports().find(c.report), std::string::npos) << c.name;
    }
    // An instance of object 1, which does not use physics, so it has no body that a rope could
    // join.
    CInstance* bare = new CInstance(inst_test::g_HookNextId++, 1, true, 0, 0);
    room.InsertByDepth(bare);
    Instance_AddToIdMap(bare);
    EXPECT_EQ(Call("physics_joint_rope_create", {A(), double(bare->id), 0, 0, 0, 0, 10, 0}), -1.0);
    EXPECT_NE(Reports().find("physics_rope_distance_create: An instance does not have an associated physics representation"),
              std::string::npos);
    // None of the refused calls left a joint in the library world.
    EXPECT_EQ(room.physicsWorld->world->GetJointCount(), 0);

    const double rev = Call("physics_joint_revolute_create", {A(), B(), 150, 100, 0, 0, 0, 0, 0, 0, 0});
    const double pri = Call("physics_joint_prismatic_create", {A(), B(), 150, 100, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    Reports();
    EXPECT_EQ(Call("physics_joint_gear_create", {A(), B(), rev, pri, std::nan("")}), -1.0);
    EXPECT_NE(Reports().find("physics_joint_gear_create: The ratio must be a number"), std::string::npos);
    // Only the revolute and prismatic joints exist; the refused gear added none.
    EXPECT_EQ(room.physicsWorld->world->GetJointCount(), 2);
}

TEST_F(PhysicsJointTest, ReleasingABodyTakesItsJointsOutOfTheTable) {
    const double d = Call("physics_joint_distance_create", {A(), B(), 100, 100, 200, 100, 0});
    ASSERT_NE(CPhysicsJoint_Find(static_cast<int32_t>(d)), nullptr);
    b_->flags |= InstanceFlag::Deleted;
    // A step of the world releases the body of an instance flagged as deleted, and with it its
    // joints and their ids.
    PhysicsWorldUpdate(room.physicsWorld, 30, false);
    EXPECT_EQ(CPhysicsJoint_Find(static_cast<int32_t>(d)), nullptr);
    EXPECT_EQ(room.physicsWorld->world->GetJointCount(), 0);
}

// Which codes apply to which kind: every other code reads 0, and writing it
// changes nothing that any code reads.
TEST_F(PhysicsJointTest, CodesOfAnotherKindReadZeroAndWriteNothing) {
    const double rev = Call("physics_joint_revolute_create", {A(), B(), 150, 100, -45, 45, 1, 10, 2, 1, 0});
    const double pri = Call("physics_joint_prismatic_create", {A(), B(), 150, 100, 1, 0, -10, 10, 1, 7, 1.5, 1, 0});
    const double dis = Call("physics_joint_distance_create", {A(), B(), 100, 100, 200, 100, 0});
    // Nonzero spring values make codes 17 and 18 read something other than 0, so that an unchanged
    // value can be told apart from a cleared one.
    Set(dis, 18, 4);
    Set(dis, 17, 0.5);
    struct Case {
        const char* kind;
        double joint;
        std::vector<int> codes;  // besides 0 to 6, which every kind has
    } cases[] = {
        {"revolute", rev, {7, 8, 9, 10, 19, 20, 21}},
        {"prismatic", pri, {7, 11, 12, 13, 14}},
        {"distance", dis, {15, 17, 18}},
        {"pulley", Call("physics_joint_pulley_create", {A(), B(), 100, 0, 200, 0, 0, 0, 0, 0, 1, 0}), {15, 16}},
        {"wheel", Call("physics_joint_wheel_create", {A(), B(), 200, 100, 0, 1, 1, 5, 2, 3, 0.25, 0}), {7, 9, 10, 11, 12, 17, 18}},
        {"weld", Call("physics_joint_weld_create", {A(), B(), 150, 100, 90, 2, 0.3, 0}), {8, 17, 18}},
        {"friction", Call("physics_joint_friction_create", {A(), B(), 150, 100, 4, 6, 0}), {23, 24}},
        {"rope", Call("physics_joint_rope_create", {A(), B(), 100, 100, 200, 100, 300, 0}), {22}},
        {"gear", Call("physics_joint_gear_create", {A(), B(), rev, pri, 2}), {}},
    };
    for (const Case& c : cases) {
        ASSERT_GT(c.joint, 0.0) << c.kind;
        auto applies = [&](int code) {
            return code <= 6 || std::find(c.codes.begin(), c.codes.end(), code) != c.codes.end();
        };
        std::vector<double> before;
        // Codes -1 to 26 are read into before[code + 1]; the range goes past 24 at both ends to
        // cover codes that no kind has.
        for (int code = -1; code <= 26; ++code) before.push_back(Get(c.joint, code));
        for (int code = -1; code <= 26; ++code) {
            if (code < 0 || code > 24 || !applies(code)) {
                EXPECT_EQ(before[code + 1], 0.0) << c.kind << " code " << code;
            }
        }
        for (int code = -1; code <= 26; ++code) {
            // Writing 3 to every code that does not apply must not change any code, including
            // those that do apply, which the loop below checks.
            if (code < 0 || code > 24 || !applies(code)) Set(c.joint, code, 3.0);
        }
        for (int code = -1; code <= 26; ++code) EXPECT_EQ(Get(c.joint, code), before[code + 1]) << c.kind << " code " << code;
    }
    // Codes that do not apply are ignored silently, with no report.
    EXPECT_EQ(Reports(), "");
}

}  // namespace

}  // namespace sim_physics_joint_test
