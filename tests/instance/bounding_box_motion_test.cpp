// Bounding boxes, the image setters, motion, paths and physics bodies.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/instance/bounding_box.h"
#include "engine/instance/instance_path_source.h"
#include "engine/instance/instance_physics.h"
#include "engine/spine/runtime/animation.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/skeleton_instance.h"
#include "tests/instance/instance_fixture.h"

namespace instance_bounding_box_motion_test {

namespace {

using namespace inst_test;

// Tests the engine's handling of instance bounding boxes, image setters, skeleton frame rescaling,
// motion, paths and physics bodies. Each test registers sprites and objects through the
// InstanceTest fixture, makes instances with Make, sets fields directly or through setters, and
// checks the results. Path and physics data come from providers the tests install: kLine through
// Instance_SetPathSource, and kPhysics through Instance_SetPhysicsProvider, which writes into a
// FakeWorld reached via g_World. Each test that installs a provider sets it back to nullptr at its
// end, so tests that run later see none.
class BoxMotionTest : public InstanceTest {};

// An instance's four integer edges, with a defaulted == so EXPECT_EQ compares whole boxes.
struct Box {
    int32_t left, top, right, bottom;
    bool operator==(const Box&) const = default;
};
// Lets gtest print both boxes when a case fails.
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "{" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "}";
}
Box BoxOf(const CInstance* i) { return {i->bboxLeft, i->bboxTop, i->bboxRight, i->bboxBottom}; }

// Worked example: for "plain", sprite s32 at 100 gives left 100 - 16 = 84 and right 84 + 31 = 115.
// For "scale 2" the x edges are 100 - 16*2 = 68 and 100 + 16*2 - 1 = 131, and y at 0.5 gives 92
// and 107. Mirroring, flipping and 90 degrees leave the box alone because the origin sits at the
// centre of the 32 by 32 box.
TEST_F(BoxMotionTest, BoundingBoxTable) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr int32_t kMin = INT32_MIN;
    const int32_t s32 = AddSprite(32, 32, 16, 16);           // box 0..31, origin 16, 16
    const int32_t s5 = AddSprite(5, 3, 0, 0, 1, true);       // a precise mask
    AddObject(0);
    struct Case {
        const char* what;
        int32_t sprite;
        float x, y, xscale, yscale, angle;
        bool truncate;  // index option on, rounding option off
        Box box;
    };
    const Case cases[] = {
        {"plain", s32, 100, 100, 1, 1, 0, false, {84, 84, 115, 115}},
        {"mirrored", s32, 100, 100, -1, 1, 0, false, {84, 84, 115, 115}},
        {"flipped", s32, 100, 100, 1, -1, 0, false, {84, 84, 115, 115}},
        {"angle 90", s32, 100, 100, 1, 1, 90, false, {84, 84, 115, 115}},
        {"scale 2", s32, 100, 100, 2, 0.5f, 0, false, {68, 92, 131, 107}},
        // Ties go to even when rounding: 100.5 - 16 = 84.5 -> 84.
        {"tie to even", s32, 100.5f, 101.5f, 1, 1, 0, false, {84, 86, 115, 117}},
        {"truncated", s32, 100.5f, 101.7f, 1, 1, 0, true, {84, 85, 115, 116}},
        {"angle 45", s5, 10, 10, 1, 1, 45, false, {10, 6, 15, 11}},
        {"missing sprite", 99, 12.9f, -3.7f, 1, 1, 0, false, {12, -3, 12, -3}},
        // Mended: places no room holds were converted to int as they were
        // (undefined); every edge is now the bottom of the int range.
        {"NaN place", s32, kNaN, kNaN, 1, 1, 0, false, {kMin, kMin, kMin, kMin}},
        {"NaN place truncated", s32, kNaN, 5, 1, 1, 0, true, {kMin, -11, kMin, 20}},
        {"infinite place", s32, kInf, -kInf, 1, 1, 0, false, {kMin, kMin, kMin, kMin}},
        {"huge place", s32, 1e30f, -3e9f, 1, 1, 0, true, {kMin, kMin, kMin, kMin}},
        {"NaN place at an angle", s32, kNaN, kNaN, 1, 1, 30, false, {kMin, kMin, kMin, kMin}},
        {"NaN place, missing sprite", 99, kNaN, 1e10f, 1, 1, 0, true, {kMin, kMin, kMin, kMin}},
        {"NaN scale", s32, 100, 100, kNaN, 1, 0, false, {kMin, 84, kMin, 115}},
    };
    // Each case gets a fresh instance. Fields are written directly rather than through the
    // setters, so only Compute_BoundingBox decides the box.
    for (const Case& c : cases) {
        CInstance* i = Make(0);
        i->SetSpriteIndex(c.sprite);
        i->x = c.x;
        i->y = c.y;
        i->imageXScale = c.xscale;
        i->imageYScale = c.yscale;
        i->imageAngle = c.angle;
        // Rounding stays off in every case, so the truncate column switches only the index option.
        Collision_SetIndexOption(c.truncate);
        Collision_SetRoundingOption(false);
        Compute_BoundingBox(i, true);
        EXPECT_EQ(BoxOf(i), c.box) << c.what;
        // A computed box must leave the dirty flag cleared, and only the s5 sprite may set
        // PreciseMask.
        EXPECT_FALSE(i->flags & InstanceFlag::BBoxDirty) << c.what;
        EXPECT_EQ((i->flags & InstanceFlag::PreciseMask) != 0, c.sprite == s5) << c.what;
        delete i;
    }
}

TEST_F(BoxMotionTest, ImageSettersMarkOnlyChanges) {
    AddSprite(8, 8, 0, 0, 4);
    AddObject(0);
    CInstance* i = Make(0);
    // The dirty flag is cleared first, so the checks below see only what the setters themselves
    // mark.
    i->flags &= ~InstanceFlag::BBoxDirty;
    i->SetImageXScale(1.0f);
    i->SetImageAngle(0.0f);
    i->SetPosition(0.0f, 0.0f);
    EXPECT_FALSE(i->flags & InstanceFlag::BBoxDirty) << "values it already has";
    i->SetImageXScale(-1.0f);
    EXPECT_TRUE(i->flags & InstanceFlag::BBoxDirty);
    EXPECT_FALSE(i->flags & InstanceFlag::SimpleDraw);
    // Going back to a scale of 1 brings SimpleDraw back.
    i->SetImageXScale(1.0f);
    EXPECT_TRUE(i->flags & InstanceFlag::SimpleDraw);

    // Frame 5.5 lies past sprite 0's 4 frames, so setting the sprite resets it to 0. Frame 3.9
    // lies inside them and is kept.
    i->imageIndex = 5.5f;
    i->SetSpriteIndex(0);
    EXPECT_EQ(i->imageIndex, 0.0f) << "past the 4 frames";
    i->SetSpriteIndex(-1);
    i->imageIndex = 3.9f;
    i->SetSpriteIndex(0);
    EXPECT_EQ(i->imageIndex, 3.9f);
    EXPECT_EQ(i->GetImageNumber(), 4.0f);
    // A sprite index that was never added reports no frames.
    i->SetSpriteIndex(42);
    EXPECT_EQ(i->GetImageNumber(), 0.0f);
}

TEST_F(BoxMotionTest, SkeletonAnimationRescalesTheImageIndex) {
    CSprite skeletal{8, 8, 0, 0, 1, true};
    const int32_t s = Sprite_Add(std::move(skeletal));
    AddObject(0);
    CInstance* i = Make(0);
    i->SetSpriteIndex(s);
    // The sprite's last argument being true is what makes SetSpriteIndex attach a skeleton.
    ASSERT_NE(i->skeleton, nullptr);
    // Skeleton data with one 2-second animation: 60 frames at 30 a second.
    SkeletonData* data = SkeletonData_Create();
    data->bonesCount = 1;
    data->bones = SPINE_MALLOC(BoneData*, 1);
    data->bones[0] = BoneData_Create(0, "root", nullptr);
    data->animationsCount = 1;
    data->animations = SPINE_MALLOC(Animation*, 1);
    data->animations[0] = Animation_Create("loop", 0);
    data->animations[0]->duration = 2;
    i->skeleton->Setup(data);
    // The count is 2 seconds times 30 frames a second, which gives 60.
    EXPECT_EQ(i->GetImageNumber(), 60.0f);
    i->imageIndex = 3.0f;
    // Worked example: the image index 3 was kept against 30 frames and the animation now has 60,
    // so it becomes 3 * 60 / 30 = 6. The last frame 4.75 doubles to 9.5 and is cut to 9.
    i->skeletonFrameCount = 30.0f;  // half the frames the animation now has
    i->skeleton->lastFrame = 4.75f;
    EXPECT_EQ(i->GetImageIndex(), 6.0f);
    EXPECT_EQ(i->skeleton->lastFrame, 9.0f) << "the last frame is cut to an integer";
    EXPECT_EQ(i->GetImageIndex(), 6.0f) << "unchanged once the count is remembered";
    // Teardown frees the skeleton instance before it disposes of the data the instance uses.
    i->skeleton->Free();
    SkeletonData_Dispose(data);
    AnimationState_DisposeStatics();
}

TEST_F(BoxMotionTest, DirectionAndSpeedTable) {
    AddObject(0);
    CInstance* i = Make(0);
    struct Case {
        const char* what;
        float h, v;  // set as hspeed and vspeed
        float direction, speed;
    };
    // Vertical speed is negative upward. So h 3, v -4 gives speed 5 and direction atan2(4, 3) =
    // 53.13 degrees, and h 0, v 2 points down at 270.
    const Case fromSpeeds[] = {
        {"3, -4", 3, -4, 53.130104f, 5.0f}, {"0, 2", 0, 2, 270.0f, 2.0f},  {"-1, 0", -1, 0, 180.0f, 1.0f},
        {"0, -3", 0, -3, 90.0f, 3.0f},      {"1, 0", 1, 0, 0.0f, 1.0f},    {"2, 2", 2, 2, 315.0f, 2.828427f},
    };
    for (const Case& c : fromSpeeds) {
        // Both components are zeroed so each pair starts from rest, and direction and speed come
        // from this case alone.
        i->hspeed = i->vspeed = 0.0f;
        i->SetHSpeed(c.h);
        i->SetVSpeed(c.v);
        EXPECT_NEAR(i->direction, c.direction, 1e-4) << c.what;
        EXPECT_FLOAT_EQ(i->speed, c.speed) << c.what;
    }
    const struct {
        float direction, speed, h, v;
    } fromPolar[] = {{90, 2, 0, -2}, {-90, 2, 0, 2}, {180, 3, -3, 0}, {45, 2, 1.4142135f, -1.4142135f}};
    for (const auto& c : fromPolar) {
        i->speed = c.speed;
        i->SetDirection(c.direction);
        EXPECT_EQ(i->direction, c.direction) << "fmod keeps the sign";
        EXPECT_FLOAT_EQ(i->hspeed, c.h) << c.direction;
        EXPECT_FLOAT_EQ(i->vspeed, c.v) << c.direction;
    }
    i->SetSpeed(0.0f);
    // Adding 3 at 0 degrees and 4 at 90 degrees sums to the vector (3, -4), so the speed is 5.
    i->AddMotion(0.0f, 3.0f);
    i->AddMotion(90.0f, 4.0f);
    EXPECT_FLOAT_EQ(i->speed, 5.0f);
}

TEST_F(BoxMotionTest, FrictionAndGravityPerStep) {
    AddObject(0);
    CInstance* i = Make(0);
    struct Case {
        const char* what;
        float speed, friction, gravity, gravityDirection;
        std::vector<float> speeds;  // after each step
        float hspeed, vspeed;       // after the last step
    };
    const Case cases[] = {
        {"friction stops, never reverses", 0.3f, 0.5f, 0, 270, {0.0f, 0.0f}, 0, 0},
        {"friction slows", 2.0f, 0.5f, 0, 270, {1.5f, 1.0f, 0.5f, 0.0f}, 0, 0},
        {"negative speed", -1.0f, 0.25f, 0, 270, {-0.75f}, -0.75f, 0},
        {"gravity from rest", 0.0f, 0, 0.5f, 270, {0.5f, 1.0f}, 0, 1.0f},
        {"gravity sideways", 0.0f, 0, 1.0f, 0, {1.0f, 2.0f, 3.0f}, 3.0f, 0},
    };
    for (const Case& c : cases) {
        // Direction 0 makes SetSpeed put the whole speed on hspeed, which the expected hspeed
        // values rely on.
        i->direction = 0;
        i->SetSpeed(c.speed);
        i->friction = c.friction;
        i->gravity = c.gravity;
        i->gravityDirection = c.gravityDirection;
        for (size_t n = 0; n < c.speeds.size(); ++n) {
            i->ApplyFrictionAndGravity();
            // Only magnitudes are compared, so the sign convention of speed is not part of the
            // check.
            EXPECT_FLOAT_EQ(std::fabs(i->speed), std::fabs(c.speeds[n])) << c.what << " step " << n;
        }
        EXPECT_NEAR(i->hspeed, c.hspeed, 1e-5) << c.what;
        EXPECT_NEAR(i->vspeed, c.vspeed, 1e-5) << c.what;
        // All motion is cleared so the next case starts from rest.
        i->speed = i->hspeed = i->vspeed = 0;
    }
    i->gravity = 0.5f;
    i->gravityDirection = 270;
    i->friction = 0;
    i->SetSpeed(0);
    i->ApplyFrictionAndGravity();
    // Gravity acting on a resting instance also turns its direction to the gravity direction, 270.
    EXPECT_EQ(i->direction, 270.0f);
}

// A straight path from (0, 0) to (100, 0), 100 pixels long.
const InstancePathSource kLine = {
    [](int32_t path) { return path == 0; },
    [](int32_t) { return 100.0; },
    [](int32_t, float p, float* x, float* y, float* f) {
        *x = 100.0f * p;
        *y = 0.0f;
        *f = 100.0f;
    },
};

TEST_F(BoxMotionTest, PathsStartMoveAndEnd) {
    Instance_SetPathSource(&kLine);
    AddObject(0);
    CInstance* i = Make(0, 50, 50);
    // Judging by the cases below, the arguments are path, relative placement, end action (0 stop,
    // 1 restart, 2 continue, 3 reverse), speed, scale and orientation. With false the instance
    // goes to the path's own point: the end, x = 100.
    i->StartPath(0, false, 1, -2.0f, 1.0f, 0.0f);
    EXPECT_EQ(i->pathTimeline->pathPosition, 1.0f) << "negative speed starts at the end";
    EXPECT_EQ(i->x, 100.0f);
    i->StartPath(0, true, 0, 2.0f, -1.0f, 0.0f);
    EXPECT_EQ(i->pathTimeline->pathIndex, -1) << "a negative scale";
    i->StartPath(7, true, 0, 2.0f, 1.0f, 0.0f);
    EXPECT_EQ(i->pathTimeline->pathIndex, -1) << "no such path";

    // Restart at the end: one true, then on from the start.
    i->SetPosition(10, 20);
    // Worked example: 40 pixels a step on a 100-pixel path is 0.4 a step. The positions run 0.4
    // and 0.8, then 1.2 ends the path (true), and the next step goes on from the start to 0.4,
    // giving x = 10 + 40 = 50.
    i->StartPath(0, true, 1, 40.0f, 1.0f, 0.0f);
    std::vector<bool> ended;
    for (int n = 0; n < 4; ++n) ended.push_back(i->UpdatePath());
    EXPECT_EQ(ended, (std::vector<bool>{false, false, true, false}));
    EXPECT_FLOAT_EQ(i->pathTimeline->pathPosition, 0.4f);
    EXPECT_FLOAT_EQ(i->x, 50.0f);
    EXPECT_FLOAT_EQ(i->y, 20.0f);
    EXPECT_EQ(i->speed, 0.0f) << "the path moves the instance, not its speed";

    // Stop at the end; orientation 90 turns the path upward.
    i->SetPosition(0, 0);
    // Scale 2 makes the path 200 long, so speed 50 moves 0.25 a step. That is point 25, scaled to
    // 50 and turned upward, so y = -50. The fourth step reaches the end.
    i->StartPath(0, true, 0, 50.0f, 2.0f, 90.0f);
    EXPECT_FALSE(i->UpdatePath());
    EXPECT_NEAR(i->x, 0.0f, 1e-4);
    EXPECT_NEAR(i->y, -50.0f, 1e-4);
    EXPECT_FALSE(i->UpdatePath());
    EXPECT_FALSE(i->UpdatePath());
    EXPECT_TRUE(i->UpdatePath());
    // The stop action clears the path index.
    EXPECT_EQ(i->pathTimeline->pathIndex, -1);
    EXPECT_FALSE(i->UpdatePath()) << "no path any more";

    // Continue: the start moves by the path's end-to-start offset.
    i->SetPosition(0, 0);
    // Speed 100 covers the whole path in one step, and the start then shifts by the end-to-start
    // offset of 100.
    i->StartPath(0, true, 2, 100.0f, 1.0f, 0.0f);
    EXPECT_TRUE(i->UpdatePath());
    EXPECT_FLOAT_EQ(i->pathTimeline->pathStartX, 100.0f);
    EXPECT_FLOAT_EQ(i->x, 100.0f);
    // Reverse flips the speed and stays at the end.
    i->StartPath(0, true, 3, 100.0f, 1.0f, 0.0f);
    EXPECT_TRUE(i->UpdatePath());
    EXPECT_EQ(i->pathTimeline->pathSpeed, -100.0f);
    Instance_SetPathSource(nullptr);
}

// Records each fixture description the provider is asked to build, a copy of its points, its
// offset and how many bodies were destroyed.
struct FakeWorld {
    std::vector<PhysicsFixtureDesc> fixtures;
    std::vector<std::vector<float>> points;
    std::vector<std::pair<float, float>> offsets;
    int destroyed = 0;
};
// The world callback hands out this pointer; each test that uses it points it at a local FakeWorld
// and resets it afterwards.
FakeWorld* g_World = nullptr;
CPhysicsObject* const kBody = reinterpret_cast<CPhysicsObject*>(uintptr_t{0x1000});
// The second callback returns 0.5, the factor the expectations below apply to shape sizes.
const InstancePhysicsProvider kPhysics = {
    [](CRoomInstances*) -> void* { return g_World; },
    [](void*) { return 0.5f; },
    [](void* w, const PhysicsFixtureDesc& f, CInstance*, float ox, float oy) {
        auto* world = static_cast<FakeWorld*>(w);
        world->fixtures.push_back(f);
        // The points are copied so that the checks do not depend on the description's buffer after
        // the call returns.
        world->points.emplace_back(f.points, f.points + 2 * f.pointCount);
        world->offsets.emplace_back(ox, oy);
        return kBody;
    },
    [](void* w, CPhysicsObject*) { ++static_cast<FakeWorld*>(w)->destroyed; },
};

TEST_F(BoxMotionTest, PhysicsBodiesFromTheObjectsShape) {
    FakeWorld world;
    g_World = &world;
    Instance_SetPhysicsProvider(&kPhysics);
    AddSprite(8, 8, 0, 0);
    CObject* o = AddObject(0);
    o->spriteIndex = 0;
    o->usesPhysics = true;
    o->density = 2.0f;
    o->sensor = true;
    const float square[] = {0, 0, 10, 0, 10, 20};
    o->pointCount = 3;
    o->shapePoints = static_cast<float*>(MM_ALLOC(sizeof square));
    std::memcpy(o->shapePoints, square, sizeof square);
    o->shape = 2;

    CInstance* i = Make(0);
    i->imageXScale = -1.0f;
    i->CreatePhysicsBody(&room_);
    ASSERT_EQ(world.fixtures.size(), 1u);
    // Worked example: each point is scaled by 0.5, x is negated and the order is reversed, so
    // (10,20), (10,0), (0,0) become (-5,10), (-5,0), (0,0).
    EXPECT_EQ(world.points[0], (std::vector<float>{-5, 10, -5, 0, 0, 0})) << "mirrored: reverse order, scaled by k";
    EXPECT_EQ(world.fixtures[0].density, 2.0f);
    EXPECT_TRUE(world.fixtures[0].sensor);
    EXPECT_EQ(i->physicsObject, kBody);

    // A circle: radius from the second point, offset from the first.
    o->shape = 0;
    i->imageXScale = 2.0f;
    i->imageYScale = 2.0f;
    i->RecreatePhysicsBody(&room_);
    EXPECT_EQ(world.destroyed, 1);
    // The radius is 10 from the second point, times scale 2, times 0.5. The offset comes from the
    // first point (0,0) and is negated, giving signed zeros.
    EXPECT_EQ(world.fixtures[1].radius, 10.0f * 2.0f * 0.5f);
    EXPECT_EQ(world.offsets[1], (std::pair<float, float>(-0.0f, -0.0f)));
    // A circle without its two points, and scales that differ: each is
    // reported, the body is still made and nothing is read past the points.
    auto lastError = [] {
        return std::string(Error_State().lastText && Error_State().lastText->text ? Error_State().lastText->text : "");
    };
    // With one point the circle's data is reported as corrupt, and the body is still built with
    // radius 0.
    o->pointCount = 1;
    i->RecreatePhysicsBody(&room_);
    EXPECT_NE(lastError().find("Corrupt shape data for obj0\n"), std::string::npos) << lastError();
    EXPECT_EQ(world.fixtures.back().radius, 0.0f);
    o->pointCount = 3;
    // Scales of 2 and 3 that differ are reported, and the radius falls back to a scale of 1: 10 *
    // 1 * 0.5 = 5.
    i->imageYScale = 3.0f;
    i->RecreatePhysicsBody(&room_);
    EXPECT_NE(lastError().find("Image scale for physics object using circle collision should not vary across axes: obj0\n"),
              std::string::npos)
        << lastError();
    EXPECT_EQ(world.fixtures.back().radius, 10.0f * 1.0f * 0.5f) << "a scale of 1";
    // One fixture per create or recreate call. Deleting the instance adds the fourth destroy to
    // the three recreates.
    EXPECT_EQ(world.fixtures.size(), 4u);
    delete i;
    EXPECT_EQ(world.destroyed, 4) << "deletion destroys the body";
    Instance_SetPhysicsProvider(nullptr);
    g_World = nullptr;
}

}  // namespace

}  // namespace instance_bounding_box_motion_test
