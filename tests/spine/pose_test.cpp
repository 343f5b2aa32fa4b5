/*
 * Checks the skeleton runtime's pose work: bone world matrices in each transform mode, reading
 * local values back from a world matrix, and point and rotation conversions. It also covers slot
 * setup and attachment timing, update cache order with constraints, the setup pose, skins and name
 * lookups. Data is assembled with SkeletonDataBuilder and turned into a skeleton by
 * Skeleton_Create, and world values are read only after Skeleton_UpdateWorldTransform. The
 * SpinePose fixture owns one builder and at most one skeleton, and its TearDown expects that
 * disposing both leaves no counted block; table tests build and dispose a local builder per row.
 * Bone_SetYDown takes no bone or skeleton, so its setting carries into every later world pass
 * until it is set again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
#include "engine/spine/runtime/slot_data.h"
#include "engine/spine/runtime/transform_constraint.h"
#include "tests/spine/skeleton_builder.h"
#include "tests/spine/spine_runtime_support.h"

namespace spine_pose_test {

namespace {

using spine_test_support::CountingAllocTest;
using spine_test_support::g_LiveBlocks;
using spine_test_support::SkeletonDataBuilder;

// Tolerance for hand-computed matrix entries; angles and positions read back through the applied
// values use 1e-3 instead.
constexpr float kTol = 1e-4f;

// Degree helpers built on the runtime's own kSpineDegRad, so expected values use the same
// conversion factor.
float Cos(float degrees) { return std::cos(degrees * kSpineDegRad); }
float Sin(float degrees) { return std::sin(degrees * kSpineDegRad); }

class SpinePose : public CountingAllocTest {
protected:
    // The builder's data is made again once the counting hooks are in.
    void SetUp() override {
        // The data the builder holds on construction was made before the counting hooks were in.
        // It is freed and made again so that both its allocation and its dispose in TearDown are
        // counted.
        SkeletonData_Dispose(builder.data);
        CountingAllocTest::SetUp();
        builder.data = SkeletonData_Create();
    }
    void TearDown() override {
        // Tests that never call Make leave skeleton null.
        if (skeleton) Skeleton_Dispose(skeleton);
        // The skeleton is disposed before the data it was made from.
        SkeletonData_Dispose(builder.data);
        EXPECT_EQ(g_LiveBlocks, 0) << "a dispose left blocks behind";
        CountingAllocTest::TearDown();
    }
    Skeleton* Make() {
        // Kept in the fixture so TearDown disposes it.
        skeleton = Skeleton_Create(builder.data);
        return skeleton;
    }
    SkeletonDataBuilder builder;
    Skeleton* skeleton = nullptr;
};

void ExpectMatrix(const Bone* bone, float a, float b, float c, float d, const std::string& what) {
    EXPECT_NEAR(bone->a, a, kTol) << what;
    EXPECT_NEAR(bone->b, b, kTol) << what;
    EXPECT_NEAR(bone->c, c, kTol) << what;
    EXPECT_NEAR(bone->d, d, kTol) << what;
}

// The update cache as text: bone names, and constraint names after "ik:",
// "tc:" or "pc:".
std::string CacheText(const Skeleton* skeleton) {
    std::string text;
    // Each entry's object is cast according to its kind; the prefixes tell constraints from bones
    // in the expected texts.
    for (int32_t i = 0; i < skeleton->updateCacheCount; ++i) {
        const UpdateCacheEntry& entry = skeleton->updateCache[i];
        if (!text.empty()) text += ' ';
        switch (entry.kind) {
            case UpdateKind::Bone:
                text += static_cast<Bone*>(entry.object)->data->name;
                break;
            case UpdateKind::IkConstraint:
                text += std::string("ik:") + static_cast<IkConstraint*>(entry.object)->data->name;
                break;
            case UpdateKind::TransformConstraint:
                text += std::string("tc:") + static_cast<TransformConstraint*>(entry.object)->data->name;
                break;
            case UpdateKind::PathConstraint:
                text += std::string("pc:") + static_cast<PathConstraint*>(entry.object)->data->name;
                break;
        }
    }
    return text;
}

std::string ResetText(const Skeleton* skeleton) {
    std::string text;
    // The reset list may name a bone more than once, as in the "lower lower" row below.
    for (int32_t i = 0; i < skeleton->resetCount; ++i) {
        if (!text.empty()) text += ' ';
        text += skeleton->resetBones[i]->data->name;
    }
    return text;
}

// ---- world transforms ----

struct ModeCase {
    const char* what;
    float parentRotation, parentScaleX;
    TransformMode mode;
    float rotation;
    // Expected child world matrix and position. Under the 90-degree parent the position is (0*3 +
    // -1*4 + 10, 2*3 + 0*4 + 20) = (6, 26) in every mode, onlyTranslation included, so only the
    // matrix differs between modes. Under rotation 0 and scale X 3 it is (3*3 + 10, 4 + 20) = (19,
    // 24).
    float a, b, c, d, worldX, worldY;
};

// The parent sits at (10, 20) with scale Y 1; the child at (3, 4) in it. Hand
// computed: parent rotation 90, scale X 2 gives pa 0, pb -1, pc 2, pd 0.
const ModeCase kModeCases[] = {
    {"normal takes the whole parent", 90, 2, TransformMode::Normal, 0, 0, -1, 2, 0, 6, 26},
    {"normal with a turned child", 90, 2, TransformMode::Normal, 90, -1, 0, 0, -2, 6, 26},
    {"onlyTranslation keeps the local matrix", 90, 2, TransformMode::OnlyTranslation, 30, Cos(30), Cos(120), Sin(30),
     Sin(120), 6, 26},
    // s = |0 - (-1)(2)| / 4 = 0.5, pb = 1, pd = 0, prx = 90: rx = -90, ry = 0.
    {"noRotationOrReflection drops the parent's turn", 90, 2, TransformMode::NoRotationOrReflection, 0, 1, 0, 0, 2, 6,
     26},
    // za, zc = (0, 2) normalised to (0, 1): a 90 degree turn of unit scale.
    {"noScale keeps only the parent's turn", 90, 2, TransformMode::NoScale, 0, 0, -1, 1, 0, 6, 26},
    {"noScaleOrReflection is noScale", 90, 2, TransformMode::NoScaleOrReflection, 0, 0, -1, 1, 0, 6, 26},
    {"noScale with a turned child", 0, 3, TransformMode::NoScale, 90, 0, -1, 1, 0, 19, 24},
    // A parent of x scale 0 has a zero first column: prx = 90 - atan2(1, 0) = 0.
    {"noRotationOrReflection under a collapsed parent", 0, 0, TransformMode::NoRotationOrReflection, 0, 0, 0, 0, 1, 10,
     24},
};

// Each row gets its own builder because the parent's rotation and scale change per row. Bones keep
// the order they were added in, so the child is bones[1].
TEST_F(SpinePose, WorldTransformInEveryModeMatchesHandComputedMatrices) {
    for (const ModeCase& row : kModeCases) {
        SkeletonDataBuilder local;
        BoneData* parent = local.Bone("parent", nullptr, 10, 20, row.parentRotation);
        parent->scaleX = row.parentScaleX;
        local.Bone("child", "parent", 3, 4, row.rotation, 0, row.mode);
        Skeleton* sk = Skeleton_Create(local.data);
        Skeleton_UpdateWorldTransform(sk);
        const Bone* child = sk->bones[1];
        ExpectMatrix(child, row.a, row.b, row.c, row.d, row.what);
        EXPECT_NEAR(child->worldX, row.worldX, kTol) << row.what;
        EXPECT_NEAR(child->worldY, row.worldY, kTol) << row.what;
        // A world pass from local values leaves the applied values valid, with arotation equal to
        // the local rotation.
        EXPECT_EQ(child->appliedValid, 1) << row.what;
        EXPECT_EQ(child->arotation, row.rotation) << row.what;
        Skeleton_Dispose(sk);
        SkeletonData_Dispose(local.data);
    }
}

TEST_F(SpinePose, SkeletonScaleEntersTheRootByColumnsAndTheOtherModesByRows) {
    builder.Bone("root", nullptr, 0, 5, 30);
    builder.Bone("only", "root", 0, 0, 30, 0, TransformMode::OnlyTranslation);
    builder.Bone("normal", "root", 1, 0, 0);
    Make();
    skeleton->y = 100;

    // Before any world pass every bone is the identity.
    ExpectMatrix(skeleton->bones[0], 1, 0, 0, 1, "new bone");
    // The local rotation already holds the setup value of 30.
    EXPECT_EQ(skeleton->bones[0]->rotation, 30);

    // With y down, the root's second column (b and d) is negated, and its local y of 5 becomes -5
    // before the skeleton's y of 100 is added. The onlyTranslation bone instead has its second row
    // (c and d) negated.
    Bone_SetYDown(1);
    Skeleton_UpdateWorldTransform(skeleton);
    ExpectMatrix(skeleton->root, Cos(30), -Cos(120), Sin(30), -Sin(120), "y-down root");
    EXPECT_NEAR(skeleton->root->worldY, -5 + 100, kTol);
    ExpectMatrix(skeleton->bones[1], Cos(30), Cos(120), -Sin(30), -Sin(120), "y-down onlyTranslation");
    // A normal child only inherits: its matrix is the root's.
    ExpectMatrix(skeleton->bones[2], Cos(30), -Cos(120), Sin(30), -Sin(120), "y-down normal child");
    // The normal child at local (1, 0) adds the root's c to the root's world y: 95 + sin 30.
    EXPECT_NEAR(skeleton->bones[2]->worldY, 95 + Sin(30), kTol);

    Bone_SetYDown(0);
    // Skeleton scale multiplies the root's columns, a and c by 2 and b and d by 3, and its local y
    // of 5 by 3. The onlyTranslation bone has its rows scaled instead: a and b by 2, c and d by 3.
    skeleton->scaleX = 2;
    skeleton->scaleY = 3;
    Skeleton_UpdateWorldTransform(skeleton);
    ExpectMatrix(skeleton->root, Cos(30) * 2, Cos(120) * 3, Sin(30) * 2, Sin(120) * 3, "scaled root");
    EXPECT_NEAR(skeleton->root->worldY, 5 * 3 + 100, kTol);
    ExpectMatrix(skeleton->bones[1], Cos(30) * 2, Cos(120) * 2, Sin(30) * 3, Sin(120) * 3, "scaled onlyTranslation");
}

TEST_F(SpinePose, AppliedTransformReproducesTheWorldMatrix) {
    struct Row {
        const char* what;
        float skeletonX, skeletonY, skeletonScaleX;
        int32_t yDown;
        // The local values set on the chosen bone, which the applied reading must give back.
        float x, y, rotation, scaleX, scaleY, shearY;
    };
    const Row rows[] = {
        {"child, plain", 0, 0, 1, 0, 3, -4, 30, 2, 0.5f, 0},
        {"child under a y-down skeleton", 40, 60, 1, 1, 7, 2, -120, 1.5f, 1.5f, 0},
        // The root's reading takes out the skeleton's position and scale.
        {"root of a positioned, mirrored y-down skeleton", 320, 240, -1, 1, 12, -8, 45, 2, 3, 0},
    };
    for (const Row& row : rows) {
        SkeletonDataBuilder local;
        local.Bone("root", nullptr, 0, 0, 20);
        local.Bone("child", "root", 0, 0, 0);
        Skeleton* sk = Skeleton_Create(local.data);
        sk->x = row.skeletonX;
        sk->y = row.skeletonY;
        sk->scaleX = row.skeletonScaleX;
        Bone_SetYDown(row.yDown);
        // Rows whose label starts with root pose the root bone; the others pose the child under a
        // root turned 20 degrees.
        Bone* bone = std::string(row.what).rfind("root", 0) == 0 ? sk->bones[0] : sk->bones[1];
        bone->x = row.x;
        bone->y = row.y;
        bone->rotation = row.rotation;
        bone->scaleX = row.scaleX;
        bone->scaleY = row.scaleY;
        bone->shearY = row.shearY;
        Skeleton_UpdateWorldTransform(sk);
        // Cleared so the test sees Bone_UpdateAppliedTransform set it again.
        bone->appliedValid = 0;
        Bone_UpdateAppliedTransform(bone);
        EXPECT_EQ(bone->appliedValid, 1) << row.what;
        EXPECT_NEAR(bone->ax, row.x, 1e-3f) << row.what;
        EXPECT_NEAR(bone->ay, row.y, 1e-3f) << row.what;
        EXPECT_NEAR(bone->arotation, row.rotation, 1e-3f) << row.what;
        EXPECT_NEAR(bone->ascaleX, row.scaleX, 1e-4f) << row.what;
        EXPECT_NEAR(bone->ascaleY, row.scaleY, 1e-4f) << row.what;
        EXPECT_NEAR(bone->ashearY, row.shearY, 1e-3f) << row.what;
        // Recomputing from the reading gives the same world matrix.
        float a = bone->a, b = bone->b, c = bone->c, d = bone->d, wx = bone->worldX, wy = bone->worldY;
        Bone_UpdateWorldTransformWith(bone, bone->ax, bone->ay, bone->arotation, bone->ascaleX, bone->ascaleY,
                                      bone->ashearX, bone->ashearY);
        ExpectMatrix(bone, a, b, c, d, row.what);
        EXPECT_NEAR(bone->worldX, wx, 1e-3f) << row.what;
        EXPECT_NEAR(bone->worldY, wy, 1e-3f) << row.what;
        Skeleton_Dispose(sk);
        SkeletonData_Dispose(local.data);
    }
}

TEST_F(SpinePose, PointAndRotationConversionsAndWorldRotation) {
    builder.Bone("root", nullptr, 10, 20, 90);
    builder.Bone("arm", "root", 5, 0, 30)->scaleX = 2;
    Make();
    Skeleton_UpdateWorldTransform(skeleton);
    Bone* arm = skeleton->bones[1];
    // The arm lies at (10, 25), turned 120 degrees with x scale 2.
    EXPECT_NEAR(arm->worldX, 10, kTol);
    EXPECT_NEAR(arm->worldY, 25, kTol);
    // The root's 90-degree matrix turns the local (5, 0) into (0, 5). The arm's x axis is at 90 +
    // 30 = 120 degrees, and its y axis lies 90 degrees further at 210, reported as -150.
    EXPECT_NEAR(Bone_GetWorldRotationX(arm), 120, 1e-3f);
    EXPECT_NEAR(Bone_GetWorldRotationY(arm), -150, 1e-3f);
    EXPECT_NEAR(Bone_GetWorldScaleX(arm), 2, kTol);
    EXPECT_NEAR(Bone_GetWorldScaleY(arm), 1, kTol);

    float wx, wy, lx, ly;
    // A local point one unit along the arm's x axis lands 2 units away, the length of that axis.
    Bone_LocalToWorld(arm, 1, 0, &wx, &wy);
    EXPECT_NEAR(wx, 10 + 2 * Cos(120), kTol);
    EXPECT_NEAR(wy, 25 + 2 * Sin(120), kTol);
    // Converting back gives the original (1, 0).
    Bone_WorldToLocal(arm, wx, wy, &lx, &ly);
    EXPECT_NEAR(lx, 1, kTol);
    EXPECT_NEAR(ly, 0, kTol);
    // A world direction of 120 is the arm's own local rotation.
    EXPECT_NEAR(Bone_WorldToLocalRotation(arm, 120), 30, 1e-3f);
    EXPECT_NEAR(Bone_LocalToWorldRotation(arm, 30), 120, 1e-3f);
    // 45 degrees past the x axis, between an x axis of length 2 and a y axis of
    // length 1: atan2(2 sin 120 + sin 210, 2 cos 120 + cos 210).
    EXPECT_NEAR(Bone_LocalToWorldRotation(arm, 75), 146.5651f, 1e-3f);

    // Turning the world matrix by 15 degrees moves the x axis to 135 and keeps its length 2. It
    // also marks the applied values stale.
    Bone_RotateWorld(arm, 15);
    EXPECT_EQ(arm->appliedValid, 0);
    EXPECT_NEAR(Bone_GetWorldRotationX(arm), 135, 1e-3f);
    EXPECT_NEAR(Bone_GetWorldScaleX(arm), 2, kTol);
}

// ---- slots ----

TEST_F(SpinePose, SlotsTakeTheirSetupPoseAndKeepTheirAttachmentStamp) {
    builder.Bone("root", nullptr);
    SlotData* tinted = builder.Slot("tinted", "root", "face");
    Color_SetFromFloats(&tinted->color, 0.5f, 0.25f, 1, 0.75f);
    // darkColor is a pointer that stays null unless set, as slot lost shows.
    tinted->darkColor = Color_Create();
    Color_SetFromFloats(tinted->darkColor, 0.1f, 0.2f, 0.3f, 1);
    // lost names an attachment that no skin has; empty names none.
    builder.Slot("lost", "root", "nowhere");
    builder.Slot("empty", "root");
    Skin* skin = builder.AddSkin("default");
    Attachment* face = RegionAttachment_Create("face");
    Attachment* other = RegionAttachment_Create("other");
    Skin_AddAttachment(skin, 0, "face", face);
    Skin_AddAttachment(skin, 0, "other", other);
    Skin_AddAttachment(skin, 2, "face", RegionAttachment_Create("face"));  // only slot 2's
    // Each slot looks up its setup attachment name under its own index. Slot 0 gets face rather
    // than slot 2's face, and slot 2, which has no setup name, stays empty.
    Make();

    Slot* slot = skeleton->slots[0];
    EXPECT_EQ(slot->attachment, face);
    EXPECT_EQ(slot->color.g, 0.25f);
    EXPECT_EQ(slot->color.a, 0.75f);
    ASSERT_NE(slot->darkColor, nullptr);
    EXPECT_EQ(slot->darkColor->b, 0.3f);
    EXPECT_EQ(skeleton->slots[1]->attachment, nullptr) << "a name no skin has";
    EXPECT_EQ(skeleton->slots[1]->darkColor, nullptr);
    EXPECT_EQ(skeleton->slots[2]->attachment, nullptr);

    // The same attachment again keeps the stamp and the deform values.
    Skeleton_Update(skeleton, 2);
    // Allocated through SPINE_MALLOC so the counting hooks see it; TearDown's check then expects
    // the slot's dispose to free it.
    slot->deformVertices = SPINE_MALLOC(float, 4);
    slot->deformCapacity = 4;
    slot->deformCount = 4;
    Slot_SetAttachment(slot, face);
    EXPECT_EQ(slot->deformCount, 4);
    EXPECT_EQ(Slot_GetAttachmentTime(slot), 2);
    Slot_SetAttachment(slot, other);
    // A different attachment empties the deform values but keeps their block, and restarts the
    // stamp at 0.
    EXPECT_EQ(slot->deformCount, 0);
    EXPECT_EQ(slot->deformCapacity, 4);
    EXPECT_EQ(Slot_GetAttachmentTime(slot), 0);
    // Setting the time to 0.5 and then advancing by 1 gives 1.5.
    Slot_SetAttachmentTime(slot, 0.5f);
    Skeleton_Update(skeleton, 1);
    EXPECT_EQ(Slot_GetAttachmentTime(slot), 1.5f);

    // Back to the setup pose: the setup attachment with a new stamp.
    slot->color.r = 0;
    slot->darkColor->r = 1;
    // Both colours come back from the slot data.
    Slot_SetToSetupPose(slot);
    EXPECT_EQ(slot->attachment, face);
    EXPECT_EQ(slot->color.r, 0.5f);
    EXPECT_EQ(slot->darkColor->r, 0.1f);
    EXPECT_EQ(Slot_GetAttachmentTime(slot), 0);
}

// ---- the skeleton ----

TEST_F(SpinePose, UpdateCachePutsConstraintsBeforeTheBonesThatDependOnThem) {
    // build fills a local builder; cache and reset are the expected CacheText and ResetText.
    struct Row {
        const char* what;
        void (*build)(SkeletonDataBuilder&);
        const char* cache;
        const char* reset;
    };
    const Row rows[] = {
        {"no constraints: bones after their parents",
         [](SkeletonDataBuilder& b) {
             b.Bone("root", nullptr);
             b.Bone("A", "root");
             b.Bone("B", "A");
             b.Bone("C", "root");
         },
         "root A B C", ""},
        {"one-bone IK whose target is the bone's child: the child again after it",
         [](SkeletonDataBuilder& b) {
             b.Bone("root", nullptr);
             b.Bone("A", "root");
             b.Bone("B", "A");
             // B is both A's child and the target, so it is computed before the constraint as its
             // target, then again after it as a child of the constrained A.
             b.Ik("reach", 0, {"A"}, "B");
         },
         "root A B ik:reach B", ""},
        {"two-bone IK: the child not yet computed is reset from its local transform",
         [](SkeletonDataBuilder& b) {
             b.Bone("root", nullptr);
             b.Bone("upper", "root");
             b.Bone("lower", "upper");
             b.Bone("hand", "lower");
             b.Bone("target", "root");
             // The order runs target, then upper as the parent of the constrained bones, then the
             // constraint, then hand; lower appears only in the reset list.
             b.Ik("arm", 0, {"upper", "lower"}, "target");
         },
         "root target upper ik:arm hand", "lower"},
        {"orders decide; a second constraint of the same order never runs",
         [](SkeletonDataBuilder& b) {
             b.Bone("root", nullptr);
             b.Bone("A", "root");
             b.Bone("T", "root");
             b.Transform("copy", 1, {"A"}, "T");
             b.Ik("first", 0, {"A"}, "T");
             // never has order 0 like first, and the cache holds no entry for it; copy, of order
             // 1, comes after first.
             b.Transform("never", 0, {"T"}, "A");
         },
         "root T A ik:first tc:copy", ""},
        {"local transform constraint: children of its bones come again after it",
         [](SkeletonDataBuilder& b) {
             b.Bone("root", nullptr);
             b.Bone("T", "root");
             b.Bone("A", "root");
             b.Bone("A2", "A");
             b.Transform("copy", 0, {"A"}, "T")->local = 1;
         },
         "root T A tc:copy A2", ""},
        {"local transform constraint on a bone only an IK constraint computes: reset",
         [](SkeletonDataBuilder& b) {
             b.Bone("root", nullptr);
             b.Bone("upper", "root");
             b.Bone("lower", "upper");
             b.Bone("target", "root");
             b.Ik("arm", 0, {"upper", "lower"}, "target");
             // lower is computed only by the IK constraint, and it lands in the reset list twice,
             // once for each constraint.
             b.Transform("copy", 1, {"lower"}, "target")->local = 1;
         },
         "root target upper ik:arm tc:copy", "lower lower"},
        {"a constraint without bones is cached and does nothing",
         [](SkeletonDataBuilder& b) {
             b.Bone("root", nullptr);
             b.Bone("T", "root");
             b.Ik("none", 0, {}, "T");
         },
         "root T ik:none", ""},
    };
    for (const Row& row : rows) {
        SkeletonDataBuilder local;
        row.build(local);
        Skeleton* sk = Skeleton_Create(local.data);
        // Checked right after Skeleton_Create, before any world pass.
        EXPECT_EQ(CacheText(sk), row.cache) << row.what;
        EXPECT_EQ(ResetText(sk), row.reset) << row.what;
        Skeleton_UpdateWorldTransform(sk);  // every entry runs
        Skeleton_Dispose(sk);
        SkeletonData_Dispose(local.data);
    }
}

TEST_F(SpinePose, PathConstraintSortsTheBonesItsPathFollows) {
    builder.Bone("root", nullptr);
    builder.Bone("track", "root");
    builder.Bone("pin", "root");
    builder.Bone("rider", "root");
    // The slot has no setup attachment. The curve lives only in a skin that is not the default
    // one, and the skeleton has no skin set.
    builder.Slot("path", "root");
    builder.Path("follow", 0, {"rider"}, "path");
    // A weighted path in a non-default skin, following track and pin.
    Skin* skin = builder.AddSkin("other");
    PathAttachment* path = PathAttachment_Create("curve");
    path->bonesCount = 4;
    path->bones = SPINE_MALLOC(int32_t, 4);
    path->bones[0] = 1;
    path->bones[1] = 2;  // pin
    path->bones[2] = 1;
    path->bones[3] = 99;  // outside the skeleton: skipped
    Skin_AddAttachment(skin, 0, "curve", path);
    Make();
    // Of the path's bones, only pin is sorted ahead of the rider and the constraint. Track comes
    // afterward with the bones nothing needs, and index 99 adds no entry.
    EXPECT_EQ(CacheText(skeleton), "root pin rider pc:follow track");
}

TEST_F(SpinePose, WorldPassAppliesConstraintsBeforeDependentBones) {
    builder.Bone("root", nullptr);
    builder.Bone("T", "root", 0, 0, 90);
    builder.Bone("A", "root", 10, 0);
    builder.Bone("B", "A", 5, 0);
    // A full rotate mix gives A the 90-degree world turn of T.
    builder.Transform("turn", 0, {"A"}, "T")->rotateMix = 1;
    Make();
    Skeleton_UpdateWorldTransform(skeleton);
    // A takes T's 90 degrees; B, computed after the constraint, follows it.
    const Bone* b = skeleton->bones[3];
    EXPECT_NEAR(Bone_GetWorldRotationX(skeleton->bones[2]), 90, 1e-3f);
    EXPECT_NEAR(Bone_GetWorldRotationX(b), 90, 1e-3f);
    EXPECT_NEAR(b->worldX, 10, kTol);
    // B's local (5, 0) under A, which sits at (10, 0) turned 90 degrees, lands at (10, 5).
    EXPECT_NEAR(b->worldY, 5, kTol);
}

TEST_F(SpinePose, SetupPoseRestoresBonesConstraintsAndSlots) {
    builder.Bone("root", nullptr, 1, 2, 3);
    builder.Bone("T", "root");
    builder.Slot("s0", "root", "x");
    builder.Slot("s1", "root");
    IkConstraintData* ikData = builder.Ik("ik", 0, {"root"}, "T");
    ikData->bendDirection = -1;
    ikData->mix = 0.25f;
    builder.Transform("tc", 1, {"T"}, "root")->scaleMix = 0.5f;
    PathConstraintData* pathData = builder.Path("pc", 2, {"T"}, "s0");
    pathData->position = 7;
    pathData->spacing = 3;
    Attachment* x = RegionAttachment_Create("x");
    Skin_AddAttachment(builder.AddSkin("default"), 0, "x", x);
    Make();

    Bone* root = skeleton->root;
    root->x = 9;
    root->rotation = 45;
    root->scaleY = 4;
    skeleton->ikConstraints[0]->mix = 1;
    skeleton->ikConstraints[0]->bendDirection = 1;
    skeleton->transformConstraints[0]->scaleMix = 0;
    skeleton->pathConstraints[0]->position = 0;
    skeleton->pathConstraints[0]->spacing = 0;
    // Swaps the first two draw order entries, which the setup pose must put back in slot order.
    std::swap(skeleton->drawOrder[0], skeleton->drawOrder[1]);
    // Clears the attachment x on slot s0, which the setup pose must restore.
    Slot_SetAttachment(skeleton->slots[0], nullptr);

    // One call restores the bone locals, each constraint's mix and position values, the draw order
    // and the slot attachments.
    Skeleton_SetToSetupPose(skeleton);
    EXPECT_EQ(root->x, 1);
    EXPECT_EQ(root->rotation, 3);
    EXPECT_EQ(root->scaleY, 1);
    EXPECT_EQ(skeleton->ikConstraints[0]->mix, 0.25f);
    EXPECT_EQ(skeleton->ikConstraints[0]->bendDirection, -1);
    EXPECT_EQ(skeleton->transformConstraints[0]->scaleMix, 0.5f);
    EXPECT_EQ(skeleton->pathConstraints[0]->position, 7);
    EXPECT_EQ(skeleton->pathConstraints[0]->spacing, 3);
    EXPECT_EQ(skeleton->drawOrder[0], skeleton->slots[0]);
    EXPECT_EQ(skeleton->slots[0]->attachment, x);
}

TEST_F(SpinePose, SkinsSwitchAttachments) {
    builder.Bone("root", nullptr);
    builder.Slot("head", "root", "head");
    builder.Slot("hand", "root", "hand");
    Skin* defaults = builder.AddSkin("default");
    Skin* red = builder.AddSkin("red");
    Skin* blue = builder.AddSkin("blue");
    Attachment* plainHead = RegionAttachment_Create("head");
    Attachment* plainHand = RegionAttachment_Create("hand");
    Attachment* redHead = RegionAttachment_Create("head");
    Attachment* blueHead = RegionAttachment_Create("head");
    Attachment* blueHand = RegionAttachment_Create("hand");
    Attachment* blueHat = RegionAttachment_Create("hat");
    Skin_AddAttachment(defaults, 0, "head", plainHead);
    Skin_AddAttachment(defaults, 1, "hand", plainHand);
    Skin_AddAttachment(red, 0, "head", redHead);
    Skin_AddAttachment(blue, 0, "head", blueHead);
    Skin_AddAttachment(blue, 1, "hand", blueHand);
    Skin_AddAttachment(blue, 0, "hat", blueHat);
    Make();
    Slot* head = skeleton->slots[0];
    Slot* hand = skeleton->slots[1];
    EXPECT_EQ(head->attachment, plainHead);

    // No skin yet: the new skin's setup attachments where it has them.
    EXPECT_EQ(Skeleton_SetSkinByName(skeleton, "red"), 1);
    EXPECT_EQ(skeleton->skin, red);
    EXPECT_EQ(head->attachment, redHead);
    // red has no hand attachment, so hand keeps the default skin's.
    EXPECT_EQ(hand->attachment, plainHand);
    // From red to blue: only what red put on the slots is swapped.
    Skeleton_SetSkin(skeleton, blue);
    EXPECT_EQ(head->attachment, blueHead);
    // blue has a hand attachment, but hand's current one came from the default skin rather than
    // red, so it stays.
    EXPECT_EQ(hand->attachment, plainHand);

    // An unknown name returns 0 and leaves the current skin in place.
    EXPECT_EQ(Skeleton_SetSkinByName(skeleton, "green"), 0);
    EXPECT_EQ(skeleton->skin, blue);
    // Lookups try the current skin first, giving blue's hand. Hat belongs to slot 0, so slot 1
    // finds nothing, and a negative index or an unknown slot name gives null.
    EXPECT_EQ(Skeleton_GetAttachmentForSlotName(skeleton, "hand", "hand"), blueHand);
    EXPECT_EQ(Skeleton_GetAttachmentForSlotIndex(skeleton, 1, "hat"), nullptr);
    EXPECT_EQ(Skeleton_GetAttachmentForSlotIndex(skeleton, -1, "head"), nullptr);
    EXPECT_EQ(Skeleton_GetAttachmentForSlotName(skeleton, "tail", "head"), nullptr);

    struct Row {
        const char* slot;
        const char* attachment;
        int32_t result;
        Attachment* shown;  // on the head slot afterwards
    };
    // An unknown attachment or slot name returns 0 and leaves head as it was. A null name clears
    // the slot and returns 1, and head is found in blue before the default skin.
    const Row rows[] = {
        {"head", "hat", 1, blueHat},   {"head", "crown", 0, blueHat}, {"tail", "hat", 0, blueHat},
        {"head", nullptr, 1, nullptr}, {"head", "head", 1, blueHead},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Skeleton_SetAttachment(skeleton, row.slot, row.attachment), row.result)
            << row.slot << " " << (row.attachment ? row.attachment : "(none)");
        EXPECT_EQ(head->attachment, row.shown) << row.slot << " " << (row.attachment ? row.attachment : "(none)");
    }

    // Clearing the skin changes no attachment; the default skin still serves.
    EXPECT_EQ(Skeleton_SetSkinByName(skeleton, nullptr), 1);
    EXPECT_EQ(skeleton->skin, nullptr);
    EXPECT_EQ(head->attachment, blueHead);
    // The slot setup pose then takes head from the default skin.
    Skeleton_SetSlotsToSetupPose(skeleton);
    EXPECT_EQ(head->attachment, plainHead);
}

TEST_F(SpinePose, FindFunctionsTakeTheFirstExactName) {
    builder.Bone("root", nullptr);
    builder.Bone("twin", "root");
    // Two bones share the name twin, and a third differs only in case.
    builder.Bone("twin", "root");
    builder.Bone("Twin", "root");
    builder.Slot("slot", "twin");
    // Slot 0 hangs on bone twin, which resolves to the first bone of that name.
    builder.Slot("slot", "root");
    builder.Ik("ik", 0, {"twin"}, "root");
    builder.Transform("tc", 1, {"Twin"}, "root");
    builder.Path("pc", 2, {"root"}, "slot");
    Make();

    struct Row {
        const char* name;
        int32_t bone, slot;
    };
    // Matching is exact and case-sensitive and takes the first match: twin gives bone 1, not 2. A
    // prefix or an empty name gives -1, and slot gives slot 0.
    const Row rows[] = {{"twin", 1, -1}, {"Twin", 3, -1}, {"TWIN", -1, -1},
                        {"twi", -1, -1}, {"slot", -1, 0}, {"", -1, -1}};
    for (const Row& row : rows) {
        EXPECT_EQ(Skeleton_FindBoneIndex(skeleton, row.name), row.bone) << row.name;
        EXPECT_EQ(Skeleton_FindBone(skeleton, row.name), row.bone < 0 ? nullptr : skeleton->bones[row.bone])
            << row.name;
        EXPECT_EQ(Skeleton_FindSlotIndex(skeleton, row.name), row.slot) << row.name;
        EXPECT_EQ(Skeleton_FindSlot(skeleton, row.name), row.slot < 0 ? nullptr : skeleton->slots[row.slot])
            << row.name;
    }
    EXPECT_EQ(Skeleton_FindIkConstraint(skeleton, "ik"), skeleton->ikConstraints[0]);
    EXPECT_EQ(Skeleton_FindIkConstraint(skeleton, "tc"), nullptr);
    EXPECT_EQ(Skeleton_FindTransformConstraint(skeleton, "tc"), skeleton->transformConstraints[0]);
    EXPECT_EQ(Skeleton_FindPathConstraint(skeleton, "pc"), skeleton->pathConstraints[0]);
    EXPECT_EQ(Skeleton_FindPathConstraint(skeleton, "PC"), nullptr);

    // The skeleton's own structure: children, root, draw order, defaults.
    EXPECT_EQ(skeleton->root, skeleton->bones[0]);
    // The three bones made with root as parent, in the order they were added.
    EXPECT_EQ(skeleton->root->childrenCount, 3);
    EXPECT_EQ(skeleton->root->children[2], skeleton->bones[3]);
    EXPECT_EQ(skeleton->slots[0]->bone, skeleton->bones[1]);
    // The draw order starts as the slot order.
    EXPECT_EQ(skeleton->drawOrder[1], skeleton->slots[1]);
    // The path's target slot name resolves to the first slot named slot.
    EXPECT_EQ(skeleton->pathConstraints[0]->target, skeleton->slots[0]);
    // New skeletons start with scale 1 and an opaque colour.
    EXPECT_EQ(skeleton->scaleX, 1);
    EXPECT_EQ(skeleton->color.a, 1);
}

TEST_F(SpinePose, EmptySkeletonDataMakesAnEmptySkeleton) {
    Make();
    // No bones means no root and an empty update cache.
    EXPECT_EQ(skeleton->root, nullptr);
    EXPECT_EQ(skeleton->updateCacheCount, 0);
    // Both calls must cope with no bones, slots or constraints.
    Skeleton_UpdateWorldTransform(skeleton);
    Skeleton_SetToSetupPose(skeleton);
}

}  // namespace

}  // namespace spine_pose_test
