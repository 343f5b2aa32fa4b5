/*
 * Tests the skeleton's constraint solvers: one and two bone IK, transform constraints in world and
 * local mode, path constraints along straight and closed paths, and the sampling of one Bezier
 * curve. Each case builds skeleton data with SkeletonDataBuilder, turns it into a skeleton through
 * Built, runs Skeleton_UpdateWorldTransform and then reads the bones' applied and world
 * transforms. Table-driven tests keep one Row per case, and a kSkip cell marks a value that row
 * does not check. The fixture's TearDown checks the allocation count after every test, so each
 * Built must be destroyed, disposing its skeleton and data, before the test body ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/ik_constraint.h"
#include "engine/spine/runtime/path_attachment.h"
#include "engine/spine/runtime/path_constraint.h"
#include "engine/spine/runtime/region_attachment.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/runtime/skin.h"
#include "engine/spine/runtime/slot.h"
#include "engine/spine/runtime/transform_constraint.h"
#include "tests/spine/skeleton_builder.h"
#include "tests/spine/spine_runtime_support.h"

namespace spine_constraints_test {

namespace {

using spine_test_support::CountingAllocTest;
using spine_test_support::g_LiveBlocks;
using spine_test_support::SkeletonDataBuilder;

// Infinity is never a real expected value, and unlike NaN it compares equal to itself, so row.x !=
// kSkip works as a test.
constexpr float kSkip = std::numeric_limits<float>::infinity();  // a value the row does not check

// Degree-based helpers so path directions and expected positions can be written in degrees.
float Cos(float degrees) { return std::cos(degrees * kSpineDegRad); }
float Sin(float degrees) { return std::sin(degrees * kSpineDegRad); }

class SpineConstraints : public CountingAllocTest {
protected:
    // The count is checked after the test body, once every Built has been destroyed, so a leak in
    // any dispose fails the test it occurred in.
    void TearDown() override {
        EXPECT_EQ(g_LiveBlocks, 0) << "a dispose left blocks behind";
        CountingAllocTest::TearDown();
    }
};

// A built skeleton and its data, disposed together.
struct Built {
    // data is declared before skeleton and so initialised first; the skeleton is made from the
    // builder's data, which this struct then owns.
    explicit Built(SkeletonDataBuilder& builder) : data(builder.data), skeleton(Skeleton_Create(builder.data)) {}
    // The skeleton is disposed before the data it was created from.
    ~Built() {
        Skeleton_Dispose(skeleton);
        SkeletonData_Dispose(data);
    }
    Bone* bone(const char* name) const { return Skeleton_FindBone(skeleton, name); }
    SkeletonData* data;
    Skeleton* skeleton;
};

// The tip is the local point (length, 0) of the bone taken to world space, so a two-bone chain has
// reached its target when the lower bone's tip equals it.
void Tip(const Bone* bone, float* x, float* y) { Bone_LocalToWorld(bone, bone->data->length, 0, x, y); }

// ---- IK ----

TEST_F(SpineConstraints, OneBoneIkReachesCompressesAndStretches) {
    // Each row sets the target's position, the arm's length and local scale X, the IK flags and
    // mix, and gives the arm's expected applied rotation and scale.
    struct Row {
        const char* what;
        float targetX, targetY, length, armScaleX;
        int32_t compress, stretch, uniform;
        float mix;
        float rotation, scaleX, scaleY;
    };
    // Worked rows: the target 5 away from an arm of length 10 compresses it to 0.5, one 20 away
    // stretches it to 2, and stretching at mix 0.5 gives 1 + (2 - 1)*0.5 = 1.5 with half the 90
    // degree turn.
    const Row rows[] = {
        {"turns to the target", 0, 10, 10, 1, 0, 0, 0, 1, 90, 1, 1},
        {"half the turn at mix 0.5", 0, 10, 10, 1, 0, 0, 0, 0.5f, 45, 1, 1},
        {"no turn at mix 0", 0, 10, 10, 1, 0, 0, 0, 0, 0, 1, 1},
        {"compress shrinks toward a close target", 0, 5, 10, 1, 1, 0, 0, 1, 90, 0.5f, 1},
        {"compress with uniform shrinks both axes", 0, 5, 10, 1, 1, 0, 1, 1, 90, 0.5f, 0.5f},
        {"stretch leaves a close target alone", 0, 5, 10, 1, 0, 1, 0, 1, 90, 1, 1},
        {"stretch lengthens toward a far target", 0, 20, 10, 1, 0, 1, 0, 1, 90, 2, 1},
        {"stretch by the mix", 0, 20, 10, 1, 0, 1, 1, 0.5f, 45, 1.5f, 1.5f},
        {"compress leaves a far target alone", 0, 20, 10, 1, 1, 0, 0, 1, 90, 1, 1},
        {"a bone of no length is not stretched", 0, 20, 0, 1, 0, 1, 0, 1, 90, 1, 1},
        {"a mirrored bone already pointing there", -10, 0, 10, -1, 0, 0, 0, 1, 0, -1, 1},
        {"a mirrored bone turns half a turn less", 0, -10, 10, -1, 0, 0, 0, 1, 90, -1, 1},
    };
    for (const Row& row : rows) {
        SkeletonDataBuilder b;
        b.Bone("root", nullptr);
        b.Bone("arm", "root", 0, 0, 0, row.length)->scaleX = row.armScaleX;
        b.Bone("target", "root", row.targetX, row.targetY);
        IkConstraintData* ik = b.Ik("reach", 0, {"arm"}, "target");
        ik->compress = row.compress;
        ik->stretch = row.stretch;
        ik->uniform = row.uniform;
        ik->mix = row.mix;
        Built built(b);
        // IK writes only the applied values (arotation, ascaleX, ascaleY); the last check below
        // shows the local rotation is left as set up.
        Skeleton_UpdateWorldTransform(built.skeleton);
        const Bone* arm = built.bone("arm");
        EXPECT_NEAR(arm->arotation, row.rotation, 1e-3f) << row.what;
        EXPECT_NEAR(arm->ascaleX, row.scaleX, 1e-4f) << row.what;
        EXPECT_NEAR(arm->ascaleY, row.scaleY, 1e-4f) << row.what;
        EXPECT_EQ(arm->rotation, 0) << row.what << ": the local pose is not touched";
    }
}

TEST_F(SpineConstraints, TwoBoneIkBendsBothWaysAndStretches) {
    // Each row sets the scales of both bones, the lower bone's y offset, the target, the bend
    // direction, stretch and mix; expected values are the applied rotations, the upper bone's
    // applied scale X and the lower bone's tip.
    struct Row {
        const char* what;
        float upperScaleX, upperScaleY, lowerScaleX, lowerY, targetX, targetY;
        int32_t bend, stretch;
        float mix;
        float upperRotation, lowerRotation, upperScale, tipX, tipY;
    };
    // With the upper bone 10 long and the lower bone 10 long starting at its end, a target at (10,
    // 10) is reached either with the upper bone flat and the lower turned by 90, or the other way
    // round; stretching toward (30, 0) scales the upper bone by 1.5, moving the lower bone to 15
    // and scaling it to 15, so the tip lands at 30.
    const Row rows[] = {
        {"bend 1", 1, 1, 1, 0, 10, 10, 1, 0, 1, 0, 90, 1, 10, 10},
        {"bend -1", 1, 1, 1, 0, 10, 10, -1, 0, 1, 90, -90, 1, 10, 10},
        {"half way at mix 0.5", 1, 1, 1, 0, 10, 10, 1, 0, 0.5f, 0, 45, 1, kSkip, kSkip},
        {"mix 0 only recomputes the child", 1, 1, 1, 0, 10, 10, 1, 0, 0, 0, 0, 1, 20, 0},
        {"out of reach: straight at the target", 1, 1, 1, 0, 30, 0, 1, 0, 1, 0, 0, 1, 20, 0},
        {"out of reach with stretch", 1, 1, 1, 0, 30, 0, 1, 1, 1, 0, 0, 1.5f, 30, 0},
        {"stretch by the mix", 1, 1, 1, 0, 0, 30, 1, 1, 0.5f, 45, 0, 1.25f, kSkip, kSkip},
        {"a mirrored parent still reaches", -1, 1, 1, 0, -10, 10, 1, 0, 1, kSkip, kSkip, -1, -10, 10},
        {"a mirrored child still reaches", 1, 1, -1, 0, 10, 10, 1, 0, 1, kSkip, kSkip, 1, 10, 10},
        {"a uniform parent keeps the child's y offset", 1, 1, 1, 3, 10, 10, 1, 0, 1, kSkip, kSkip, 1, 10, 10},
        {"a non-uniform parent reaches", 1, 2, 1, 0, 10, 10, 1, 0, 1, kSkip, kSkip, 1, 10, 10},
    };
    for (const Row& row : rows) {
        SkeletonDataBuilder b;
        b.Bone("root", nullptr);
        BoneData* upper = b.Bone("upper", "root", 0, 0, 0, 10);
        upper->scaleX = row.upperScaleX;
        upper->scaleY = row.upperScaleY;
        b.Bone("lower", "upper", 10, row.lowerY, 0, 10)->scaleX = row.lowerScaleX;
        b.Bone("target", "root", row.targetX, row.targetY);
        IkConstraintData* ik = b.Ik("arm", 0, {"upper", "lower"}, "target");
        ik->bendDirection = row.bend;
        ik->stretch = row.stretch;
        ik->mix = row.mix;
        Built built(b);
        Skeleton_UpdateWorldTransform(built.skeleton);
        const Bone* up = built.bone("upper");
        const Bone* low = built.bone("lower");
        // Rows may leave a rotation unchecked where only the tip position is fixed.
        if (row.upperRotation != kSkip) {
            EXPECT_NEAR(up->arotation, row.upperRotation, 1e-3f) << row.what;
        }
        if (row.lowerRotation != kSkip) {
            EXPECT_NEAR(low->arotation, row.lowerRotation, 1e-3f) << row.what;
        }
        EXPECT_NEAR(up->ascaleX, row.upperScale, 1e-4f) << row.what;
        float x, y;
        // The tip is where both bones together end up, the one thing every reaching row must agree
        // on.
        Tip(low, &x, &y);
        if (row.tipX != kSkip) {
            EXPECT_NEAR(x, row.tipX, 1e-3f) << row.what;
            EXPECT_NEAR(y, row.tipY, 1e-3f) << row.what;
        }
    }
}

TEST_F(SpineConstraints, NonUniformParentDropsTheChildYOffset) {
    SkeletonDataBuilder b;
    b.Bone("root", nullptr);
    b.Bone("upper", "root", 0, 0, 0, 10)->scaleY = 2;
    b.Bone("lower", "upper", 10, 3, 0, 10);
    b.Bone("target", "root", 10, 10);
    b.Ik("arm", 0, {"upper", "lower"}, "target");
    Built built(b);
    Skeleton_UpdateWorldTransform(built.skeleton);
    // Scale Y of 2 on the upper bone makes its scale non-uniform, so the solver zeroes the lower
    // bone's applied y while its local y stays 3.
    EXPECT_EQ(built.bone("lower")->ay, 0);
    EXPECT_EQ(built.bone("lower")->y, 3);
}

TEST_F(SpineConstraints, IkOfOtherBoneCountsDoesNothing) {
    SkeletonDataBuilder b;
    b.Bone("root", nullptr);
    b.Bone("a", "root", 5, 0, 0, 10);
    b.Bone("b", "a", 10, 0, 0, 10);
    b.Bone("c", "b", 10, 0, 0, 10);
    b.Bone("target", "root", 0, 30);
    b.Ik("three", 0, {"a", "b", "c"}, "target");
    // A constraint with an empty bone list, next to one with three bones; neither may move
    // anything.
    b.Ik("none", 1, {}, "target");
    Built built(b);
    Skeleton_UpdateWorldTransform(built.skeleton);
    // Neither a nor b is turned, and b's world position is the plain parent chain: 5 + 10 = 15.
    for (const char* name : {"a", "b"}) EXPECT_EQ(built.bone(name)->arotation, 0) << name;
    EXPECT_NEAR(built.bone("b")->worldX, 15, 1e-4f);
    // The chain's last bone is left to the solver, which does nothing here.
    EXPECT_EQ(built.bone("c")->worldX, 0);
    EXPECT_EQ(built.bone("c")->a, 1);
}

// The root has no parent: it is solved in the skeleton's own space.
TEST_F(SpineConstraints, IkOnTheRootOfAPositionedYDownSkeleton) {
    struct Row {
        const char* what;
        bool twoBones;
    };
    for (const Row& row : {Row{"one bone", false}, Row{"two bones", true}}) {
        SkeletonDataBuilder b;
        b.Bone("root", nullptr, 0, 0, 0, 10);
        b.Bone("lower", "root", 10, 0, 0, 10);
        b.Bone("target", "root", 10, 10);
        if (row.twoBones)
            b.Ik("reach", 0, {"root", "lower"}, "target");
        else
            b.Ik("reach", 0, {"root"}, "target");
        Built built(b);
        built.skeleton->x = 100;
        built.skeleton->y = 50;
        // Sets Y-down for the world transforms computed by the following update.
        Bone_SetYDown(1);
        Skeleton_UpdateWorldTransform(built.skeleton);
        // The target was placed by the unconstrained root: (110, 40).
        const Bone* root = built.skeleton->root;
        EXPECT_NEAR(root->worldX, 100, 1e-4f) << row.what;
        EXPECT_NEAR(root->worldY, 50, 1e-4f) << row.what;
        if (row.twoBones) {
            float x, y;
            Tip(built.bone("lower"), &x, &y);
            EXPECT_NEAR(x, 110, 1e-3f) << row.what;
            EXPECT_NEAR(y, 40, 1e-3f) << row.what;
        } else {
            // Y-down flips the world Y axis, so turning toward the target at (110, 40) from the
            // root at (100, 50) reads as -45 degrees.
            EXPECT_NEAR(Bone_GetWorldRotationX(root), -45, 1e-3f) << row.what;
        }
    }
}

// ---- transform constraints ----

TEST_F(SpineConstraints, TransformConstraintVariants) {
    // Each row sets the local and relative flags, the rotate, translate and scale mixes, the
    // offsets, the target's rotation and signed scale Y, and the bone's rotation and uniform
    // scale; expected values are the bone's world rotation, position and scale.
    struct Row {
        const char* what;
        int32_t local, relative;
        float rotateMix, translateMix, scaleMix;
        float offsetRotation, offsetX;
        float targetRotation, targetScaleY, boneRotation, boneScale;
        float rotation, worldX, worldY, scaleX, scaleY;
    };
    // The target T stands at (10, 0) with scale X 2; the bone at (0, 5). Both
    // are children of an identity root, so world and local agree.
    const Row rows[] = {
        {"absolute world: rotation", 0, 0, 1, 0, 0, 0, 0, 90, 2, 0, 1, 90, 0, 5, 1, 1},
        {"absolute world: half the rotation", 0, 0, 0.5f, 0, 0, 0, 0, 90, 2, 0, 1, 45, 0, 5, 1, 1},
        {"absolute world: rotation with an offset", 0, 0, 1, 0, 0, 30, 0, 90, 2, 0, 1, 120, 0, 5, 1, 1},
        {"absolute world: a mirrored target turns the offset", 0, 0, 1, 0, 0, 30, 0, 90, -2, 0, 1, 60, 0, 5, 1, 1},
        {"absolute world: the shorter way round", 0, 0, 0.5f, 0, 0, 0, 0, 170, 2, -170, 1, 180, 0, 5, 1, 1},
        {"absolute world: translation to the offset point", 0, 0, 0, 1, 0, 0, 1, 90, 2, 0, 1, 0, 10, 2, 1, 1},
        {"absolute world: half the translation", 0, 0, 0, 0.5f, 0, 0, 0, 90, 2, 0, 1, 0, 5, 2.5f, 1, 1},
        {"absolute world: scale", 0, 0, 0, 0, 1, 0, 0, 90, 2, 0, 1, 0, 0, 5, 2, 2},
        {"relative world: rotation adds", 0, 1, 1, 0, 0, 0, 0, 90, 2, 10, 1, 100, 0, 5, 1, 1},
        {"relative world: translation adds the offset point", 0, 1, 0, 1, 0, 0, 0, 90, 2, 0, 1, 0, 10, 5, 1, 1},
        {"relative world: scale multiplies", 0, 1, 0, 0, 1, 0, 0, 90, 2, 0, 1.5f, 0, 0, 5, 3, 3},
        {"absolute local: rotation", 1, 0, 1, 0, 0, 0, 0, 90, 2, 0, 1, 90, 0, 5, 1, 1},
        {"absolute local: wraps the difference", 1, 0, 0.5f, 0, 0, 0, 0, 170, 2, -170, 1, 180, 0, 5, 1, 1},
        {"absolute local: translation", 1, 0, 0, 1, 0, 0, 1, 90, 2, 0, 1, 0, 11, 0, 1, 1},
        {"absolute local: scale", 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 1, 0, 0, 5, 3, 3},
        {"absolute local: a bone at the target's scale keeps it", 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 2, 0, 0, 5, 2, 2},
        {"absolute local: a collapsed scale stays", 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0.000005f, 0, 0, 5, 0.000005f,
         0.000005f},
        {"relative local: rotation adds", 1, 1, 1, 0, 0, 0, 0, 90, 2, 10, 1, 100, 0, 5, 1, 1},
        {"relative local: translation adds", 1, 1, 0, 1, 0, 0, 0, 90, 2, 0, 1, 0, 10, 5, 1, 1},
        {"relative local: scale multiplies", 1, 1, 0, 0, 1, 0, 0, 90, 2, 0, 1.5f, 0, 0, 5, 3, 3},
    };
    for (const Row& row : rows) {
        SkeletonDataBuilder b;
        b.Bone("root", nullptr);
        // Scale X is the absolute value of scaleY, so only the sign of scaleY mirrors the target:
        // -2 gives a negative determinant, which turns the 30 degree offset into 90 - 30 = 60.
        BoneData* target = b.Bone("T", "root", 10, 0, row.targetRotation);
        target->scaleX = std::fabs(row.targetScaleY);
        target->scaleY = row.targetScaleY;
        BoneData* bone = b.Bone("B", "root", 0, 5, row.boneRotation);
        bone->scaleX = row.boneScale;
        bone->scaleY = row.boneScale;
        TransformConstraintData* tc = b.Transform("copy", 0, {"B"}, "T");
        tc->local = row.local;
        tc->relative = row.relative;
        tc->rotateMix = row.rotateMix;
        tc->translateMix = row.translateMix;
        tc->scaleMix = row.scaleMix;
        tc->offsetRotation = row.offsetRotation;
        tc->offsetX = row.offsetX;
        Built built(b);
        // For translation to the offset point, offsetX 1 in T's space, turned 90 and scaled 2,
        // gives (0, 2), which added to T's (10, 0) puts the bone at (10, 2); the shorter-way row
        // turns from -170 by half of -20 to -180.
        Skeleton_UpdateWorldTransform(built.skeleton);
        const Bone* b1 = built.bone("B");
        float rotation = Bone_GetWorldRotationX(b1);
        // A rotation of 180 may read as either +180 or -180, so both the result and the
        // expectation are folded to the positive value.
        if (std::fabs(std::fabs(row.rotation) - 180) < 1e-3f) rotation = std::fabs(rotation);
        EXPECT_NEAR(rotation, row.rotation, 1e-3f) << row.what;
        EXPECT_NEAR(b1->worldX, row.worldX, 1e-4f) << row.what;
        EXPECT_NEAR(b1->worldY, row.worldY, 1e-4f) << row.what;
        EXPECT_NEAR(Bone_GetWorldScaleX(b1), row.scaleX, 1e-5f) << row.what;
        EXPECT_NEAR(Bone_GetWorldScaleY(b1), row.scaleY, 1e-5f) << row.what;
        EXPECT_EQ(b1->appliedValid, row.local) << row.what << ": world changes leave the applied transform stale";
    }
}

TEST_F(SpineConstraints, TransformConstraintShear) {
    struct Row {
        const char* what;
        int32_t local, relative;
        // Both bones start unsheared except for their shearY, so the Y axis sits 90 plus shearY
        // degrees from the X axis: T's 20 gives 110, and adding B's 5 gives 115.
        float angleBetweenAxes;  // of the bone afterwards: 90 plus its shear
    };
    const Row rows[] = {
        {"absolute world takes the target's shear", 0, 0, 110},
        {"relative world adds it", 0, 1, 115},
        {"absolute local", 1, 0, 110},
        {"relative local adds it", 1, 1, 115},
    };
    for (const Row& row : rows) {
        SkeletonDataBuilder b;
        b.Bone("root", nullptr);
        b.Bone("T", "root", 0, 0, 30)->shearY = 20;
        b.Bone("B", "root")->shearY = 5;
        TransformConstraintData* tc = b.Transform("shear", 0, {"B"}, "T");
        tc->local = row.local;
        tc->relative = row.relative;
        tc->shearMix = 1;
        Built built(b);
        Skeleton_UpdateWorldTransform(built.skeleton);
        const Bone* bone = built.bone("B");
        EXPECT_NEAR(Bone_GetWorldRotationY(bone) - Bone_GetWorldRotationX(bone), row.angleBetweenAxes, 1e-3f)
            << row.what;
    }
}

TEST_F(SpineConstraints, TransformConstraintWithNoMixes) {
    for (int32_t local = 0; local <= 1; ++local) {
        SkeletonDataBuilder b;
        b.Bone("root", nullptr);
        b.Bone("T", "root", 10, 0, 90);
        b.Bone("B", "root", 0, 5);
        // Only the local flag is set; the test name treats every mix as zero.
        b.Transform("idle", 0, {"B"}, "T")->local = local;
        Built built(b);
        Skeleton_UpdateWorldTransform(built.skeleton);
        Bone* bone = built.bone("B");
        // A world matrix no update would produce, to tell whether the apply below recomputes the
        // world transform or leaves it alone.
        bone->a = 5;  // a world matrix the constraint must either keep or recompute
        TransformConstraint_Apply(built.skeleton->transformConstraints[0]);
        // In local mode the world matrix is recomputed from the applied values, so a returns to 1;
        // in world mode nothing is written and 5 stays.
        EXPECT_EQ(bone->a, local ? 1 : 5) << "local " << local;
        EXPECT_EQ(bone->appliedValid, 1) << "local " << local;
    }
}

// ---- path constraints ----

// An open path of three points 100 apart in the direction given, starting at
// the origin, its control points a third of the way along each curve (so a
// curve's parameter runs evenly along it).
PathAttachment* StraightPath(float degrees, int32_t constantSpeed) {
    PathAttachment* path = PathAttachment_Create("line");
    float dx = Cos(degrees), dy = Sin(degrees);
    // Three points at 0, 100 and 200 along the line, each stored as incoming handle, point and
    // outgoing handle, with handles a third of a curve (100/3) away.
    const float along[] = {-100.0f / 3, 0, 100.0f / 3, 200.0f / 3, 100, 400.0f / 3, 500.0f / 3, 200, 700.0f / 3};
    path->verticesCount = 18;
    path->worldVerticesLength = 18;
    path->vertices = SPINE_MALLOC(float, 18);
    for (int32_t i = 0; i < 9; ++i) {
        path->vertices[i * 2] = along[i] * dx;
        path->vertices[i * 2 + 1] = along[i] * dy;
    }
    // Two curves, so two lengths; each entry is the running total up to the end of its curve.
    path->lengthsLength = 2;
    path->lengths = SPINE_MALLOC(float, 2);
    path->lengths[0] = 100;
    path->lengths[1] = 200;
    path->constantSpeed = constantSpeed;
    return path;
}

struct PathSetup {
    PositionMode positionMode = PositionMode::Fixed;
    SpacingMode spacingMode = SpacingMode::Length;
    RotateMode rotateMode = RotateMode::Tangent;
    // Defaults: a fixed position 10 along the path, spacing 0 in length mode so the spaces equal
    // the bone lengths (20), and a path heading at 45 degrees.
    float position = 10, spacing = 0, offsetRotation = 0, rootScale = 1, direction = 45;
    float lengths[3] = {20, 20, 20};
    int32_t constantSpeed = 0;
    float rotateMix = 1, translateMix = 1;
};

// All three bones start at the root's origin with no rotation, so each world position and rotation
// checked is set by the constraint; the root's scale also scales the path on its slot.
SkeletonDataBuilder BuildPath(const PathSetup& setup) {
    SkeletonDataBuilder b;
    BoneData* root = b.Bone("root", nullptr);
    root->scaleX = setup.rootScale;
    root->scaleY = setup.rootScale;
    b.Bone("b1", "root", 0, 0, 0, setup.lengths[0]);
    b.Bone("b2", "root", 0, 0, 0, setup.lengths[1]);
    b.Bone("b3", "root", 0, 0, 0, setup.lengths[2]);
    b.Slot("path", "root", "line");
    // The skin takes ownership of the path attachment, so disposing the skeleton data frees it.
    Skin_AddAttachment(b.AddSkin("default"), 0, "line", StraightPath(setup.direction, setup.constantSpeed));
    PathConstraintData* pc = b.Path("follow", 0, {"b1", "b2", "b3"}, "path");
    pc->positionMode = setup.positionMode;
    pc->spacingMode = setup.spacingMode;
    pc->rotateMode = setup.rotateMode;
    pc->position = setup.position;
    pc->spacing = setup.spacing;
    pc->offsetRotation = setup.offsetRotation;
    pc->rotateMix = setup.rotateMix;
    pc->translateMix = setup.translateMix;
    return b;
}

TEST_F(SpineConstraints, PathConstraintSpacingAndRotateModes) {
    struct Row {
        const char* what;
        PathSetup setup;
        float distance[3];  // of each bone's origin along the path
        float rotation;     // of every bone
        float scaleX[3];
    };
    auto setup = [](auto change) {
        PathSetup s;
        change(s);
        return s;
    };
    // Worked rows: percent position 0.05 of the 200 long path is 10 and percent spacing 0.1 is 20;
    // chain places each bone at the previous tip (10 + 20 = 30) instead of at the 40 spaced
    // samples; chainScale scales each bone by the distance to the next sample over its length, 40
    // / 20 = 2.
    const Row rows[] = {
        {"tangent, spaced by bone length", setup([](PathSetup&) {}), {10, 30, 50}, 45, {1, 1, 1}},
        {"fixed spacing",
         setup([](PathSetup& s) {
             s.spacingMode = SpacingMode::Fixed;
             s.spacing = 15;
         }),
         {10, 25, 40},
         45,
         {1, 1, 1}},
        {"percent position and spacing",
         setup([](PathSetup& s) {
             s.positionMode = PositionMode::Percent;
             s.position = 0.05f;
             s.spacingMode = SpacingMode::Percent;
             s.spacing = 0.1f;
         }),
         {10, 30, 50},
         45,
         {1, 1, 1}},
        {"length spacing plus a gap, across the curve boundary",
         setup([](PathSetup& s) {
             s.position = 100;
             s.spacing = 5;
         }),
         {100, 125, 150},
         45,
         {1, 1, 1}},
        {"chain: each bone starts at the tip of the one before",
         setup([](PathSetup& s) {
             s.rotateMode = RotateMode::Chain;
             s.spacingMode = SpacingMode::Fixed;
             s.spacing = 40;
         }),
         {10, 30, 50},
         45,
         {1, 1, 1}},
        {"chain with an offset rotation: no tip adjustment",
         setup([](PathSetup& s) {
             s.rotateMode = RotateMode::Chain;
             s.spacingMode = SpacingMode::Fixed;
             s.spacing = 40;
             s.offsetRotation = 5;
         }),
         {10, 50, 90},
         50,
         {1, 1, 1}},
        {"chainScale stretches bones to the next sample",
         setup([](PathSetup& s) {
             s.rotateMode = RotateMode::ChainScale;
             s.spacingMode = SpacingMode::Fixed;
             s.spacing = 40;
         }),
         {10, 50, 90},
         45,
         {2, 2, 2}},
        {"chainScale with percent spacing",
         setup([](PathSetup& s) {
             s.rotateMode = RotateMode::ChainScale;
             s.spacingMode = SpacingMode::Percent;
             s.spacing = 0.2f;
         }),
         {10, 50, 90},
         45,
         {2, 2, 2}},
        {"before the start of an open path",
         setup([](PathSetup& s) { s.position = -10; }),
         {-10, 10, 30},
         45,
         {1, 1, 1}},
        {"beyond the end of an open path",
         setup([](PathSetup& s) { s.position = 190; }),
         {190, 210, 230},
         45,
         {1, 1, 1}},
        {"a bone of no length: the next sample is at the same place",
         setup([](PathSetup& s) {
             s.rotateMode = RotateMode::Chain;
             s.lengths[1] = 0;
         }),
         {10, 30, 30},
         45,
         {1, 1, 1}},
        {"constant speed", setup([](PathSetup& s) { s.constantSpeed = 1; }), {10, 30, 50}, 45, {1, 1, 1}},
        // Without constant speed the position runs along the setup lengths
        // while the spaces are world lengths: 10 -> 20, then 40 setup units.
        {"a scaled path", setup([](PathSetup& s) { s.rootScale = 2; }), {20, 100, 180}, 45, {2, 2, 2}},
        {"a scaled path at constant speed",
         setup([](PathSetup& s) {
             s.rootScale = 2;
             s.constantSpeed = 1;
         }),
         {20, 60, 100},
         45,
         {2, 2, 2}},
        {"translation only", setup([](PathSetup& s) { s.rotateMix = 0; }), {10, 30, 50}, 0, {1, 1, 1}},
        {"rotation only", setup([](PathSetup& s) { s.translateMix = 0; }), {0, 0, 0}, 45, {1, 1, 1}},
    };
    for (const Row& row : rows) {
        SkeletonDataBuilder b = BuildPath(row.setup);
        Built built(b);
        Skeleton_UpdateWorldTransform(built.skeleton);
        const PathConstraint* pc = built.skeleton->pathConstraints[0];
        // Tangent mode takes one space per bone; both chain modes take one more, for the end of
        // the last bone.
        EXPECT_EQ(pc->spacesCount, row.setup.rotateMode == RotateMode::Tangent ? 3 : 4) << row.what;
        const char* names[] = {"b1", "b2", "b3"};
        for (int32_t i = 0; i < 3; ++i) {
            const Bone* bone = built.bone(names[i]);
            // Constant-speed rows are checked only to 0.02 instead of 0.001.
            float tolerance = row.setup.constantSpeed ? 2e-2f : 1e-3f;
            EXPECT_NEAR(bone->worldX, row.distance[i] * Cos(45), tolerance) << row.what << " " << names[i];
            EXPECT_NEAR(bone->worldY, row.distance[i] * Sin(45), tolerance) << row.what << " " << names[i];
            EXPECT_NEAR(Bone_GetWorldRotationX(bone), row.rotation, 1e-2f) << row.what << " " << names[i];
            EXPECT_NEAR(Bone_GetWorldScaleX(bone), row.scaleX[i], 1e-3f) << row.what << " " << names[i];
            // The path constraint writes world transforms, so every constrained bone is left with
            // its applied transform marked stale.
            EXPECT_EQ(bone->appliedValid, 0) << row.what << " " << names[i];
        }
    }
}

// A closed square path of side 100 through (0, 0), (100, 0), (100, 100) and
// (0, 100), each side a curve with its control points at its thirds.
PathAttachment* SquarePath(int32_t constantSpeed) {
    PathAttachment* path = PathAttachment_Create("line");
    const float corners[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    path->verticesCount = 24;
    path->worldVerticesLength = 24;
    path->vertices = SPINE_MALLOC(float, 24);
    for (int32_t k = 0; k < 4; ++k) {
        const float* p = corners[k];
        const float* prev = corners[(k + 3) % 4];
        const float* next = corners[(k + 1) % 4];
        float* v = path->vertices + k * 6;
        // Each corner's incoming handle is a third of the way toward the previous corner and its
        // outgoing handle a third toward the next, so each side's parameter runs evenly along it.
        v[0] = p[0] + (prev[0] - p[0]) / 3;
        v[1] = p[1] + (prev[1] - p[1]) / 3;
        v[2] = p[0];
        v[3] = p[1];
        v[4] = p[0] + (next[0] - p[0]) / 3;
        v[5] = p[1] + (next[1] - p[1]) / 3;
    }
    path->lengthsLength = 4;
    path->lengths = SPINE_MALLOC(float, 4);
    // Running totals 100, 200, 300, 400: the fourth side, from (0, 100) back to (0, 0), closes the
    // square.
    for (int32_t i = 0; i < 4; ++i) path->lengths[i] = 100.0f * static_cast<float>(i + 1);
    path->closed = 1;
    path->constantSpeed = constantSpeed;
    return path;
}

TEST_F(SpineConstraints, ClosedPathWrapsAround) {
    struct Row {
        float position;
        int32_t constantSpeed;
        float x[3], y[3], rotation[3];
    };
    // Position 350 is 50 along the fourth side going down from (0, 100), so (0, 50) at -90
    // degrees; 390 and -10 both give (0, 10), then wrap past 400 onto the first side at (10, 0)
    // and (30, 0) heading 0; 250 at constant speed is (50, 100) heading 180.
    const Row rows[] = {
        {350, 0, {0, 0, 0}, {50, 30, 10}, {-90, -90, -90}}, {390, 0, {0, 10, 30}, {10, 0, 0}, {-90, 0, 0}},
        {-10, 0, {0, 10, 30}, {10, 0, 0}, {-90, 0, 0}},     {150, 0, {100, 100, 100}, {50, 70, 90}, {90, 90, 90}},
        {390, 1, {0, 10, 30}, {10, 0, 0}, {-90, 0, 0}},     {250, 1, {50, 30, 10}, {100, 100, 100}, {180, 180, 180}},
    };
    for (const Row& row : rows) {
        SkeletonDataBuilder b;
        b.Bone("root", nullptr);
        for (const char* name : {"b1", "b2", "b3"}) b.Bone(name, "root", 0, 0, 0, 20);
        b.Slot("path", "root", "line");
        Skin_AddAttachment(b.AddSkin("default"), 0, "line", SquarePath(row.constantSpeed));
        PathConstraintData* pc = b.Path("follow", 0, {"b1", "b2", "b3"}, "path");
        pc->spacingMode = SpacingMode::Fixed;
        pc->spacing = 20;
        pc->position = row.position;
        pc->rotateMix = 1;
        pc->translateMix = 1;
        Built built(b);
        Skeleton_UpdateWorldTransform(built.skeleton);
        std::string what = "position " + std::to_string(row.position) + (row.constantSpeed ? " constant speed" : "");
        const char* names[] = {"b1", "b2", "b3"};
        float tolerance = row.constantSpeed ? 2e-2f : 1e-3f;
        for (int32_t i = 0; i < 3; ++i) {
            const Bone* bone = built.bone(names[i]);
            EXPECT_NEAR(bone->worldX, row.x[i], tolerance) << what << " " << names[i];
            EXPECT_NEAR(bone->worldY, row.y[i], tolerance) << what << " " << names[i];
            float rotation = Bone_GetWorldRotationX(bone);
            // A rotation of 180 may read as either sign, so only its size is compared.
            if (row.rotation[i] == 180) rotation = std::fabs(rotation);
            EXPECT_NEAR(rotation, row.rotation[i], 1e-2f) << what << " " << names[i];
        }
    }
}

TEST_F(SpineConstraints, PathConstraintThatCannotRunLeavesTheBones) {
    struct Row {
        const char* what;
        int32_t change;
    };
    // change selects how the constraint is kept from running: zero mixes, an empty slot, a
    // non-path attachment, or a path too short to hold a curve.
    const Row rows[] = {{"both mixes 0", 0}, {"no attachment", 1}, {"not a path", 2}, {"a path without curves", 3}};
    for (const Row& row : rows) {
        PathSetup setup;
        if (row.change == 0) setup.rotateMix = setup.translateMix = 0;
        SkeletonDataBuilder b = BuildPath(setup);
        // Adding under the same slot and name puts a region attachment where the path was.
        if (row.change == 2) Skin_AddAttachment(b.data->defaultSkin, 0, "line", RegionAttachment_Create("line"));
        Built built(b);
        Slot* slot = built.skeleton->slots[0];
        if (row.change == 1) Slot_SetAttachment(slot, nullptr);
        // Six floats are one point of an open path, too few for a curve.
        if (row.change == 3) static_cast<PathAttachment*>(slot->attachment)->worldVerticesLength = 6;
        Skeleton_UpdateWorldTransform(built.skeleton);
        const Bone* bone = built.bone("b2");
        // b2 keeps the plain update's result: the root's origin and an identity matrix, with its
        // applied transform still valid.
        EXPECT_EQ(bone->worldX, 0) << row.what;
        EXPECT_EQ(bone->a, 1) << row.what;
        EXPECT_EQ(bone->appliedValid, 1) << row.what;
    }
}

TEST_F(SpineConstraints, CurvePositionSamples) {
    struct Row {
        const char* what;
        float p;
        int32_t tangents;
        // x and y give the sampled point, and angle the tangent direction in degrees.
        float x, y, angle;  // angle kSkip: left as it was
    };
    // The curve (0,0) (0,10) (10,10) (10,0): starts upwards, ends downwards.
    const Row rows[] = {
        {"the start, without tangents", 0, 0, 0, 0, 90},
        {"a NaN is the start", -std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 90},
        {"the middle, without tangents", 0.5f, 0, 5, 7.5f, kSkip},
        {"the middle with its tangent", 0.5f, 1, 5, 7.5f, 0},
        {"just after the start the tangent is the first control direction", 0.0005f, 1, kSkip, kSkip, 90},
        {"the end with its tangent", 1, 1, 10, 0, -90},
    };
    for (const Row& row : rows) {
        // The call writes at offset 1, so out[0] is unused; 123 in out[3] shows whether an angle
        // was written.
        float out[4] = {0, 0, 0, 123};
        // The arguments are the parameter, the four curve points in order, the output array, the
        // offset into it and whether to write the tangent angle.
        PathConstraint_AddCurvePosition(row.p, 0, 0, 0, 10, 10, 10, 10, 0, out, 1, row.tangents);
        if (row.x != kSkip) {
            EXPECT_NEAR(out[1], row.x, 1e-4f) << row.what;
            EXPECT_NEAR(out[2], row.y, 1e-4f) << row.what;
        }
        // Angles are written in radians, so expectations in degrees are converted; at the start an
        // angle is written even without tangents.
        EXPECT_NEAR(out[3], row.angle == kSkip ? 123 : row.angle * kSpineDegRad, 1e-4f) << row.what;
    }
}

}  // namespace

}  // namespace spine_constraints_test
