/*
 * Checks the built-in instance variables against one placed instance: each test reads and writes
 * variables by name through Get and Set, which look up the builtin id with Variable_FindBuiltin
 * and then call Variable_GetBuiltinValue or Variable_SetBuiltinValue on that instance. SetUp
 * registers the built-ins before the room starts, then clears the shared event log and the
 * captured error reports so a test sees only what its own writes cause. The tests cover values
 * derived from other fields, flag bits set as side effects, rounding and clamping of written
 * numbers, and which variables refuse writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/runner/builtin_variable_table.h"
#include "engine/spine/skeleton_instance.h"
#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/net/async_request.h"
#include "engine/runner/game_step.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/physics.h"
#include "step_fixture.h"

namespace runner_builtin_instance_vars_test {

namespace {

using namespace step_test;

// Holds the captured error messages in a function-local static so the non-capturing hook lambda in
// SetUp can append to it.
std::vector<std::string>& Reports() {
    static std::vector<std::string> reports;
    return reports;
}

// One placed instance of "obj_a" (id 100001) in a running room, the
// built-in variables registered, runtime errors captured.
class InstanceVarsTest : public StepTest {
protected:
    // Ev(7, 6) and Ev(7, 9) give obj_a the two events whose log entries the lives and health test
    // expects. Clearing the log and reports after Start keeps anything raised while starting the
    // room out of the checks, and freeing sprites makes each test add its sprites to an empty set.
    void SetUp() override {
        StepTest::SetUp();
        Variable_Init();
        BuiltinVariables_RegisterAll();
        Start(OneObjectOneRoom({Ev(7, 6), Ev(7, 9)}));
        inst = Instance_FindById(100001);
        ASSERT_NE(inst, nullptr);
        g_Log.clear();
        Reports().clear();
        // A null message is stored as an empty string so the vector never receives a null pointer.
        Error_SetCaptureHook([](const char* m) { Reports().push_back(m ? m : ""); });
        Sprite_FreeAll(); Background_Free();
    }
    // The hook is removed first so errors raised while tearing down are not pushed into Reports;
    // the physics object is deleted here because the physics test allocates it with new and the
    // instance would otherwise keep it past the test.
    void TearDown() override {
        Error_SetCaptureHook(nullptr);
        Sprite_FreeAll(); Background_Free();
        if (inst && inst->physicsObject) {
            delete inst->physicsObject;
            inst->physicsObject = nullptr;
        }
        StepTest::TearDown();
    }

    // Uses EXPECT rather than ASSERT because it returns a value; an unknown name records a failure
    // and the negative id is still passed on.
    static int32_t Id(const char* name) {
        const int32_t id = Variable_FindBuiltin(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
    // The default kNoArrayIndex means a plain, non-array access; the getter fills the
    // default-constructed out value.
    ScriptValue Get(const char* name, int32_t index = kNoArrayIndex) {
        ScriptValue out;
        Variable_GetBuiltinValue(inst, Id(name), index, &out);
        return out;
    }
    // A wrong kind is reported as a failure, but the real field is still returned.
    double GetReal(const char* name, int32_t index = kNoArrayIndex) {
        ScriptValue v = Get(name, index);
        EXPECT_TRUE(v.is(ValueKind::Real)) << name;
        return v.real;
    }
    // Every write goes in as a Real; the result is false when the setter refuses, as for read-only
    // variables.
    bool Set(const char* name, double number, int32_t index = kNoArrayIndex) {
        ScriptValue v = ScriptValue::Real(number);
        return Variable_SetBuiltinValue(inst, Id(name), index, &v);
    }
    bool Has(uint32_t flag) const { return (inst->flags & flag) != 0; }

    CInstance* inst = nullptr;
};

// The instance built-ins must hold ids 0 to n-1 in exactly this order, and
// Variable_FirstGlobalBuiltin must equal n, so every id below it names an instance variable.
TEST_F(InstanceVarsTest, InstanceBuiltinsTakeTheLowestIdsInTableOrder) {
    const char* order[] = {
        "x", "y", "xprevious", "yprevious", "xstart", "ystart", "hspeed", "vspeed", "direction", "speed",
        "friction", "gravity", "gravity_direction", "in_collision_tree", "object_index", "id", "alarm", "solid",
        "visible", "persistent", "depth", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom", "sprite_index",
        "image_index", "image_single", "image_number", "sprite_width", "sprite_height", "sprite_xoffset",
        "sprite_yoffset", "image_xscale", "image_yscale", "image_angle", "image_alpha", "image_blend",
        "image_speed", "mask_index", "path_index", "path_position", "path_positionprevious", "path_speed",
        "path_scale", "path_orientation", "path_endaction", "timeline_index", "timeline_position",
        "timeline_speed", "timeline_running", "timeline_loop", "async_load", "event_data", "phy_rotation",
        "phy_position_x", "phy_position_y", "phy_angular_velocity", "phy_linear_velocity_x",
        "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y", "phy_angular_damping", "phy_linear_damping",
        "phy_bullet", "phy_fixed_rotation", "phy_active", "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y",
        "phy_speed", "phy_dynamic", "phy_kinematic", "phy_sleeping", "phy_position_xprevious",
        "phy_position_yprevious", "phy_collision_points", "phy_collision_x", "phy_collision_y",
        "phy_col_normal_x", "phy_col_normal_y", "display_aa", "delta_time", "webgl_enabled", "layer"};
    const int32_t n = static_cast<int32_t>(sizeof order / sizeof order[0]);
    ASSERT_EQ(Variable_FirstGlobalBuiltin(), n);
    for (int32_t i = 0; i < n; ++i) EXPECT_STREQ(Variable_GetBuiltinName(i), order[i]) << i;

    // Each read-only name is checked twice: its table entry is not settable, and a write through
    // Variable_SetBuiltinValue returns false.
    const char* readOnly[] = {"in_collision_tree", "object_index", "id", "bbox_left", "bbox_bottom",
                              "image_number", "sprite_width", "sprite_yoffset", "path_index", "async_load",
                              "event_data", "phy_mass", "phy_inertia", "phy_com_x", "phy_speed", "phy_dynamic",
                              "phy_sleeping", "phy_position_yprevious", "phy_collision_points",
                              "phy_col_normal_y", "display_aa", "delta_time", "webgl_enabled"};
    for (const char* name : readOnly) {
        EXPECT_FALSE(Variable_GetBuiltin(Id(name))->settable) << name;
        EXPECT_FALSE(Set(name, 1)) << name;
    }
    // The fixture's instance has id 100001 and obj_a is object 0.
    EXPECT_EQ(GetReal("id"), 100001.0);
    EXPECT_EQ(GetReal("object_index"), 0.0);
}

// With hspeed 3 and vspeed -4 the direction is atan2(4, 3), about 53.13 degrees, because a
// negative vspeed points up; speed is sqrt(9 + 16) = 5.
TEST_F(InstanceVarsTest, HspeedAndVspeedDeriveDirectionAndSpeed) {
    ASSERT_TRUE(Set("hspeed", 3));
    ASSERT_TRUE(Set("vspeed", -4));
    EXPECT_NEAR(GetReal("direction"), 53.130102, 1e-4);
    EXPECT_EQ(GetReal("speed"), 5.0) << "snapped to the integer";
    EXPECT_TRUE(Has(InstanceFlag::BBoxDirty));

    struct Case {
        double h, v, direction;
    };
    // A zero vector gives direction 0; vspeed 2 points down (270) and -2 up (90).
    const Case cases[] = {{0, 2, 270}, {0, -2, 90}, {-1, 0, 180}, {2, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        inst->hspeed = 99;  // make sure both writes count as changes
        inst->vspeed = 99;
        ASSERT_TRUE(Set("hspeed", c.h));
        ASSERT_TRUE(Set("vspeed", c.v));
        EXPECT_EQ(GetReal("direction"), c.direction) << c.h << "," << c.v;
    }
}

// Direction 450 is reduced to 90; hspeed is 2 * cos(90 degrees), a tiny rounding remainder that
// the setter snaps to 0, and vspeed is -2 * sin(90 degrees) = -2.
TEST_F(InstanceVarsTest, DirectionAndSpeedDeriveTheComponents) {
    ASSERT_TRUE(Set("speed", 2));
    ASSERT_TRUE(Set("direction", 450));
    EXPECT_EQ(GetReal("direction"), 90.0);
    EXPECT_EQ(GetReal("hspeed"), 0.0) << "snapped to the integer";
    EXPECT_EQ(GetReal("vspeed"), -2.0);

    // At -90 degrees vspeed is -speed * sin(-90 degrees), which equals speed.
    ASSERT_TRUE(Set("direction", -90));
    EXPECT_EQ(GetReal("direction"), -90.0) << "a negative direction stays negative";
    EXPECT_EQ(GetReal("vspeed"), GetReal("speed"));

    // Writing speed recomputes both components from the stored direction of 180, so hspeed becomes
    // -3.
    ASSERT_TRUE(Set("direction", 180));
    ASSERT_TRUE(Set("speed", 3));
    EXPECT_EQ(GetReal("hspeed"), -3.0);
    EXPECT_EQ(GetReal("vspeed"), 0.0);
}

// Each of these fields keeps a float, so 0.1 reads back as the double nearest to 0.1f, not as 0.1.
TEST_F(InstanceVarsTest, PlainFloatFieldsStoreSinglePrecision) {
    const char* names[] = {"xprevious", "yprevious", "xstart", "ystart", "friction", "gravity",
                           "gravity_direction", "image_speed", "image_index"};
    for (const char* name : names) {
        ASSERT_TRUE(Set(name, 0.1)) << name;
        EXPECT_EQ(GetReal(name), static_cast<double>(0.1f)) << name;
    }
}

// The dirty flag is cleared first so only the writes below can set it again.
TEST_F(InstanceVarsTest, PositionWritesMarkTheBoundingBox) {
    inst->flags &= ~InstanceFlag::BBoxDirty;
    ASSERT_TRUE(Set("x", inst->x));
    EXPECT_FALSE(Has(InstanceFlag::BBoxDirty)) << "no change, no mark";
    ASSERT_TRUE(Set("x", 40.5));
    ASSERT_TRUE(Set("y", 12));
    EXPECT_EQ(inst->x, 40.5f);
    EXPECT_EQ(inst->y, 12.0f);
    EXPECT_TRUE(Has(InstanceFlag::BBoxDirty));
    // Reading the box brings it up to date first.
    EXPECT_EQ(GetReal("bbox_left"), 40.0);
    // Reading a bbox value also clears the dirty flag, as the next check shows.
    EXPECT_EQ(GetReal("bbox_top"), 12.0);
    EXPECT_FALSE(Has(InstanceFlag::BBoxDirty));
}

// Each case gives the flag state after the write and the 1 or 0 read back; 0.5 leaves a flag clear
// while 1.5 sets it.
TEST_F(InstanceVarsTest, FlagsTakeTheNearestInteger) {
    struct Case {
        const char* name;
        double number;
        uint32_t flag;
        bool set;
    };
    const Case cases[] = {
        {"visible", 0.4, InstanceFlag::Visible, false},          {"visible", -0.6, InstanceFlag::Visible, true},
        {"persistent", 0.5, InstanceFlag::Persistent, false},    {"persistent", 1.5, InstanceFlag::Persistent, true},
        {"timeline_running", 1, InstanceFlag::TimelineRunning, true},
        {"timeline_running", -1, InstanceFlag::TimelineRunning, false},
        {"timeline_loop", 0.7, InstanceFlag::TimelineLoops, true},
        {"timeline_loop", 0.2, InstanceFlag::TimelineLoops, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Set(c.name, c.number)) << c.name;
        EXPECT_EQ(Has(c.flag), c.set) << c.name << " " << c.number;
        EXPECT_EQ(GetReal(c.name), c.set ? 1.0 : 0.0) << c.name;
    }
}

// Setting solid also marks the bounding box dirty.
TEST_F(InstanceVarsTest, SolidLeavesTheCollisionIndexOnlyWhenNothingKeepsItThere) {
    inst->flags &= ~InstanceFlag::BBoxDirty;
    ASSERT_TRUE(Set("solid", 1));
    EXPECT_TRUE(Has(InstanceFlag::Solid));
    EXPECT_TRUE(Has(InstanceFlag::BBoxDirty));

    // With the instance in the collision index and its object marked as in a collision pair,
    // clearing solid leaves it in the tree.
    inst->flags |= InstanceFlag::InCollisionIndex;
    inst->object->flags |= ObjectFlag::InCollisionPair;
    ASSERT_TRUE(Set("solid", 0));
    EXPECT_FALSE(Has(InstanceFlag::Solid));
    EXPECT_EQ(GetReal("in_collision_tree"), 1.0) << "the object takes part in collisions";

    // Once the object flag is gone, the same write takes the instance out of the tree.
    inst->object->flags &= ~ObjectFlag::InCollisionPair;
    ASSERT_TRUE(Set("solid", 0));
    EXPECT_EQ(GetReal("in_collision_tree"), 0.0);
}

// Alarms 0 to 11 are addressed directly; index 12 and index -1 both go to alarm 0.
TEST_F(InstanceVarsTest, AlarmIndicesAboveElevenUseAlarmZero) {
    inst->alarms[0] = 17;
    inst->alarms[11] = 4;
    EXPECT_EQ(GetReal("alarm"), 17.0) << "no index reads alarm 0";
    EXPECT_EQ(GetReal("alarm", 11), 4.0);
    EXPECT_EQ(GetReal("alarm", 12), 17.0);
    ASSERT_TRUE(Set("alarm", 5, 12));
    EXPECT_EQ(inst->alarms[0], 5);
    // Written alarm counts are floored: 7.9 gives 7 and -0.5 gives -1.
    ASSERT_TRUE(Set("alarm", 7.9, 3));
    EXPECT_EQ(inst->alarms[3], 7);
    ASSERT_TRUE(Set("alarm", -0.5, -1));
    EXPECT_EQ(inst->alarms[0], -1) << "floor, and index -1 means alarm 0";
}

// Mended: the floor of a count beyond the int range or not a number was
// converted with undefined behaviour.
TEST_F(InstanceVarsTest, AlarmsBeyondTheIntRangeHoldItsEndsAndNotANumberIsOff) {
    // Values past either end of int32_t clamp to that end, and NaN clamps to INT32_MIN, which
    // reads as an alarm that is off; in-range values, including INT32_MIN exactly, keep their
    // floor.
    const struct {
        double value;
        int32_t alarm;
    } cases[] = {
        {1e20, INT32_MAX},  // a very long count
        {INFINITY, INT32_MAX},
        {2147483648.0, INT32_MAX},
        {-1e20, INT32_MIN},  // off, as any count below 0
        {-INFINITY, INT32_MIN},
        {NAN, INT32_MIN},
        // Counts in the range keep their floor.
        {2147483520.0, 2147483520},
        {-2147483648.0, INT32_MIN},
        {30.9, 30},
        {-1.5, -2},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Set("alarm", c.value, 2));
        EXPECT_EQ(inst->alarms[2], c.alarm) << c.value;
    }
}

// Writing the current depth changes nothing and adds no entry; two real changes add the instance
// to the depth-changed list only once. The list is cleared at the end so it does not carry into
// other tests.
TEST_F(InstanceVarsTest, DepthChangesJoinTheDepthListOnce) {
    InstanceLists_DepthChanged().Clear();
    ASSERT_TRUE(Set("depth", inst->depth));
    EXPECT_EQ(InstanceLists_DepthChanged().Count(), 0);
    ASSERT_TRUE(Set("depth", -10));
    ASSERT_TRUE(Set("depth", -20));
    EXPECT_EQ(InstanceLists_DepthChanged().Count(), 1);
    EXPECT_EQ(GetReal("depth"), -20.0);
    InstanceLists_DepthChanged().Clear();
}

// Before any write the getters return fixed defaults without creating the path and timeline
// record.
TEST_F(InstanceVarsTest, PathAndTimelineRecordIsMadeOnlyByWrites) {
    ASSERT_EQ(inst->pathTimeline, nullptr);
    const std::vector<std::pair<const char*, double>> missing = {
        {"path_index", -1}, {"path_position", 0}, {"path_speed", 0}, {"path_endaction", 0},
        {"timeline_index", -1}, {"timeline_position", -1}, {"timeline_speed", -1}};
    for (const auto& [name, value] : missing) EXPECT_EQ(GetReal(name), value) << name;
    EXPECT_EQ(inst->pathTimeline, nullptr) << "reads never make the record";

    // The first write creates the record with its own defaults: path_index -1, path_scale 0,
    // timeline_speed 1 and timeline_position 0.
    ASSERT_TRUE(Set("path_speed", 4));
    ASSERT_NE(inst->pathTimeline, nullptr);
    EXPECT_EQ(GetReal("path_index"), -1.0);
    EXPECT_EQ(GetReal("path_scale"), 0.0);
    EXPECT_EQ(GetReal("timeline_speed"), 1.0);
    EXPECT_EQ(GetReal("timeline_position"), 0.0);
    EXPECT_EQ(GetReal("path_speed"), 4.0);

    struct Case {
        const char* name;
        double written, read;
    };
    // path_position and path_positionprevious are clamped to 0..1, path_endaction is truncated
    // (2.5 gives 2), timeline_index is rounded (3.5 gives 4), and the other two are stored as
    // written.
    const Case cases[] = {{"path_position", 1.5, 1},          {"path_position", -0.2, 0},
                          {"path_positionprevious", 0.25, 0.25}, {"path_positionprevious", 3, 1},
                          {"path_endaction", 2.5, 2},         {"timeline_index", 3.5, 4},
                          {"path_orientation", 45, 45},       {"timeline_position", 12.5, 12.5}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Set(c.name, c.written)) << c.name;
        EXPECT_EQ(GetReal(c.name), c.read) << c.name << " " << c.written;
    }
    // path_index is read-only, so the write is refused even though the record exists.
    EXPECT_FALSE(Set("path_index", 2));
}

// image_single reads -1 while the instance animates; writing a frame sets imageIndex to it and
// stops the animation, and writing -1 restores imageSpeed 1 but keeps the index.
TEST_F(InstanceVarsTest, ImageSingleSwitchesAnimation) {
    inst->imageIndex = 2;
    inst->imageSpeed = 0.5f;
    EXPECT_EQ(GetReal("image_single"), -1.0) << "animating";
    ASSERT_TRUE(Set("image_single", 0));
    EXPECT_EQ(inst->imageIndex, 0.0f);
    EXPECT_EQ(inst->imageSpeed, 0.0f);
    ASSERT_TRUE(Set("image_single", 3));
    EXPECT_EQ(GetReal("image_single"), 3.0);
    ASSERT_TRUE(Set("image_single", -1));
    EXPECT_EQ(inst->imageSpeed, 1.0f);
    EXPECT_EQ(inst->imageIndex, 3.0f) << "the index is left alone";
}

// SimpleDraw holds only while alpha is 1, both scales are 1, the angle is 0 and the blend is
// 0xFFFFFF; each step moves one value away and back.
TEST_F(InstanceVarsTest, SimpleDrawFollowsScaleAngleBlendAndAlpha) {
    EXPECT_TRUE(Has(InstanceFlag::SimpleDraw)) << "a new instance draws simply";
    struct Step {
        const char* name;
        double value;
        bool simple;
    };
    const Step steps[] = {{"image_alpha", 0.5, false}, {"image_alpha", 1, true},      {"image_xscale", 2, false},
                          {"image_xscale", 1, true},   {"image_yscale", -1, false},   {"image_yscale", 1, true},
                          {"image_angle", 370, false}, {"image_angle", 0, true},      {"image_blend", 255, false},
                          {"image_blend", 0xFFFFFF, true}};
    for (const Step& s : steps) {
        ASSERT_TRUE(Set(s.name, s.value)) << s.name;
        EXPECT_EQ(Has(InstanceFlag::SimpleDraw), s.simple) << s.name << " " << s.value;
    }
    // 370 is not reduced to 10, so the instance does not draw simply, and an angle write marks the
    // bounding box dirty.
    ASSERT_TRUE(Set("image_angle", 370));
    EXPECT_EQ(GetReal("image_angle"), 370.0) << "stored without reduction";
    EXPECT_TRUE(Has(InstanceFlag::BBoxDirty));
}

TEST_F(InstanceVarsTest, SpriteSizesFollowTheSpriteAndScale) {
    // As the reads below show, this sprite is 32 by 16 with offsets 4 and 8 and three frames, and
    // it is not skeletal.
    const int32_t sprite = Sprite_Add(CSprite{32, 16, 4, 8, 3, false});
    inst->imageIndex = 5;
    ASSERT_TRUE(Set("sprite_index", sprite));
    EXPECT_EQ(GetReal("sprite_index"), sprite);
    EXPECT_EQ(GetReal("image_number"), 3.0);
    // imageIndex 5 lies past the three frames, so changing the sprite resets it to 0.
    EXPECT_EQ(GetReal("image_index"), 0.0) << "past the new frame count";
    ASSERT_TRUE(Set("image_xscale", -2));
    ASSERT_TRUE(Set("image_yscale", 0.5));
    // Sizes and offsets are multiplied by the scales: 32 * -2 = -64, 16 * 0.5 = 8, 4 * -2 = -8, 8
    // * 0.5 = 4.
    EXPECT_EQ(GetReal("sprite_width"), -64.0);
    EXPECT_EQ(GetReal("sprite_height"), 8.0);
    EXPECT_EQ(GetReal("sprite_xoffset"), -8.0);
    EXPECT_EQ(GetReal("sprite_yoffset"), 4.0);

    // Index 40 names no sprite, so sizes and frame count read 0.
    ASSERT_TRUE(Set("sprite_index", 40));
    EXPECT_EQ(GetReal("sprite_width"), 0.0) << "a sprite that does not exist";
    EXPECT_EQ(GetReal("image_number"), 0.0);

    // A skeletal sprite gives the instance a skeleton record even without pose data; switching
    // back to a plain sprite removes it.
    const int32_t skeletal = Sprite_Add(CSprite{8, 8, 0, 0, 1, true});
    ASSERT_TRUE(Set("sprite_index", skeletal));
    ASSERT_NE(inst->skeleton, nullptr);
    EXPECT_EQ(inst->skeleton->skeleton, nullptr) << "a skeleton sprite without data: nothing to pose";
    ASSERT_TRUE(Set("sprite_index", sprite));
    EXPECT_EQ(inst->skeleton, nullptr) << "a plain sprite has no skeleton";

    inst->flags &= ~InstanceFlag::BBoxDirty;
    // mask_index is rounded, 1.6 giving 2, and marks the bounding box dirty.
    ASSERT_TRUE(Set("mask_index", 1.6));
    EXPECT_EQ(inst->maskIndex, 2);
    EXPECT_TRUE(Has(InstanceFlag::BBoxDirty));
}

TEST_F(InstanceVarsTest, PhysicsNeedsAWorldAndABody) {
    // No body: getters are undefined, setters report and change nothing.
    EXPECT_TRUE(Get("phy_rotation").is(ValueKind::Undefined));
    EXPECT_TRUE(Get("phy_mass").is(ValueKind::Undefined));
    EXPECT_FALSE(Set("phy_rotation", 90));
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0],
              "Can not set the physics property for object \"obj_a\", as physics have not been enabled for this "
              "object.");

    // With a body but no world, phy_position_x is refused and reported while phy_rotation below is
    // still accepted.
    inst->physicsObject = new CPhysicsObject();
    inst->physicsObject->body.mass = 2.0f;
    inst->physicsObject->body.inertiaAtCentre = 1.0f;
    inst->physicsObject->body.localCentreX = 3.0f;
    Reports().clear();
    EXPECT_FALSE(Set("phy_position_x", 10)) << "the room has no physics world";
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], "Can not set any physics properties as physics has not been in this room.");
    EXPECT_TRUE(Get("phy_position_x").is(ValueKind::Undefined));
    EXPECT_TRUE(Get("phy_collision_points").is(ValueKind::Undefined));

    ASSERT_TRUE(Set("phy_rotation", 90));
    EXPECT_NEAR(GetReal("phy_rotation"), 90.0, 1e-4);
    // Boolean physics values are set only above 0.5: 0.6 gives 1 and 0.5 gives 0.
    ASSERT_TRUE(Set("phy_bullet", 0.6));
    EXPECT_EQ(GetReal("phy_bullet"), 1.0);
    ASSERT_TRUE(Set("phy_fixed_rotation", 0.5));
    EXPECT_EQ(GetReal("phy_fixed_rotation"), 0.0) << "above 0.5 only";
    ASSERT_TRUE(Set("phy_linear_damping", 0.25));
    EXPECT_EQ(GetReal("phy_linear_damping"), 0.25);
    EXPECT_EQ(GetReal("phy_mass"), 2.0);
    EXPECT_EQ(GetReal("phy_inertia"), 19.0) << "about the origin: 1 + 2 * 3^2";
    EXPECT_EQ(GetReal("phy_dynamic"), 1.0);
    EXPECT_EQ(GetReal("phy_kinematic"), 0.0);
    EXPECT_EQ(GetReal("phy_sleeping"), 0.0);
}

// layer reads -1 unless the OnLayer flag is set; a write truncates, so 5.9 stores 5.
TEST_F(InstanceVarsTest, LayerAndProcessWideValues) {
    EXPECT_EQ(GetReal("layer"), -1.0) << "not on a layer";
    ASSERT_TRUE(Set("layer", 5.9));
    EXPECT_EQ(inst->layerId, 5) << "truncated";
    // Mended: an id beyond the int range or not a number was converted with
    // undefined behaviour; it names no layer.
    for (double id : {1e20, -1e20, double{NAN}, double{INFINITY}}) {
        ASSERT_TRUE(Set("layer", id));
        EXPECT_EQ(inst->layerId, INT32_MIN) << id;
    }
    // Even with OnLayer set, an id the room does not have reads as -1.
    inst->flags |= InstanceFlag::OnLayer;
    EXPECT_EQ(GetReal("layer"), -1.0) << "the room has no such layer";

    // async_load and delta_time come from process-wide state, so each is saved and restored around
    // its check to keep other tests unaffected.
    const int32_t savedAsync = AsyncLoad_Map();
    AsyncLoad_SetMap(12);
    EXPECT_EQ(GetReal("async_load"), 12.0);
    AsyncLoad_SetMap(savedAsync);
    const int64_t savedDelta = g_StepDelta;
    g_StepDelta = 16667;
    EXPECT_EQ(GetReal("delta_time"), 16667.0);
    g_StepDelta = savedDelta;
    EXPECT_EQ(GetReal("webgl_enabled"), 1.0);
}

// lives and health run No More Lives / No More Health only when they cross
// from above zero.
TEST_F(InstanceVarsTest, LivesAndHealthRaiseTheirEventsWhenTheyRunOut) {
    struct Step {
        const char* name;
        double before, after;
        const char* event;  // nullptr: none
    };
    // before sets both lives, truncated to an int, and health, so only the write under test can
    // cross zero; each case expects exactly one log entry or none.
    const Step steps[] = {{"lives", 1, 0, "7.6:obj_a#100001"},   {"lives", 0, -1, nullptr},
                          {"lives", 3, 2, nullptr},              {"lives", 2, -5, "7.6:obj_a#100001"},
                          {"health", 10, 0, "7.9:obj_a#100001"}, {"health", 0, -5, nullptr},
                          {"health", 0.5, 0.25, nullptr},        {"health", 0.5, -0.25, "7.9:obj_a#100001"}};
    for (const Step& s : steps) {
        g_RunState.lives = static_cast<int32_t>(s.before);
        g_RunState.health = s.before;
        g_Log.clear();
        ASSERT_TRUE(Set(s.name, s.after));
        if (s.event) {
            EXPECT_EQ(g_Log, std::vector<std::string>{s.event}) << s.name << " " << s.before << "->" << s.after;
        } else {
            EXPECT_TRUE(g_Log.empty()) << s.name << " " << s.before << "->" << s.after;
        }
    }
}

}  // namespace

}  // namespace runner_builtin_instance_vars_test
