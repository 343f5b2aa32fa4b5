// Skeleton bounds and collision against hand-computed shapes: the fixture's
// bounding box is the square 22..42 when the skeleton stands at (32, 32);
// and the slots found under a point, front-most first.
#include "engine/spine/skeleton_collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_list.h"
#include "engine/data/ds_services.h"
#include "engine/spine/skeleton_instance.h"
#include "engine/spine/skeleton_sprite.h"
#include "tests/spine/skeleton_sprite_fixture.h"

namespace spine_skeleton_collision_test {

namespace {

SkeletonPose At(float x, float y, float xscale = 1.0f, float yscale = 1.0f, float angle = 0.0f) {
    SkeletonPose p;
    p.x = x;
    p.y = y;
    p.xscale = xscale;
    p.yscale = yscale;
    p.angle = angle;
    return p;
}

class SkeletonCollision : public spine_test_support::SkeletonSpriteTest {
protected:
    void SetUp() override {
        SkeletonSpriteTest::SetUp();
        hero_ = LoadHero();
        ASSERT_TRUE(SkeletonSprite_IsLoaded(hero_));
        a_ = new CSkeletonInstance(hero_);
        b_ = new CSkeletonInstance(hero_);
    }
    void TearDown() override {
        for (CSkeletonInstance* s : {a_, b_}) {
            s->Free();
            delete s;
        }
        SkeletonSprite_Free(hero_);
        SkeletonSpriteTest::TearDown();
    }
    CSkeletonSprite* hero_ = nullptr;
    CSkeletonInstance* a_ = nullptr;
    CSkeletonInstance* b_ = nullptr;
};

TEST_F(SkeletonCollision, BoundsFollowThePose) {
    const struct {
        SkeletonPose pose;
        int32_t box[4];
    } cases[] = {
        {At(32, 32), {22, 22, 42, 42}},
        {At(32, 32, 2, 1), {12, 22, 52, 42}},
        {At(32, 32, -1, 0.5f), {22, 27, 42, 37}},
        {At(100.4f, 0), {90, -9, 110, 10}},  // trunc(-10 + 0.5) is -9
    };
    for (const auto& c : cases) {
        int32_t box[4] = {};
        ASSERT_TRUE(Skeleton_GetBoundingBox(a_, c.pose, box));
        EXPECT_EQ(std::vector<int32_t>(box, box + 4), std::vector<int32_t>(c.box, c.box + 4)) << c.pose.x;
    }
    float minmax[4] = {};
    ASSERT_TRUE(Skeleton_GetMinMax(a_, minmax));
    EXPECT_FLOAT_EQ(minmax[0], 90.4f);
    EXPECT_FLOAT_EQ(minmax[3], 10.0f);
    ASSERT_EQ(Skeleton_GetBoundsCount(a_), 1);
    const char* name = nullptr;
    int32_t count = 0;
    float vertices[8] = {};
    ASSERT_TRUE(Skeleton_GetBounds(a_, 0, &name, &count, vertices));
    EXPECT_STREQ(name, "box");
    EXPECT_EQ(count, 4);
    EXPECT_FALSE(Skeleton_GetBounds(a_, 1, &name, &count, nullptr));
    EXPECT_FALSE(Skeleton_GetBounds(a_, -1, &name, &count, nullptr));

    // Without the bounding box shown there is nothing to collide with.
    a_->SetAttachment("hitbox", nullptr, false);
    int32_t box[4] = {};
    EXPECT_FALSE(Skeleton_GetBoundingBox(a_, At(32, 32), box));
    EXPECT_FALSE(Skeleton_CollisionPoint(a_, At(32, 32), 32, 32));
    EXPECT_EQ(Skeleton_GetBoundsCount(a_), 0);
}

TEST_F(SkeletonCollision, PointLineRectangleAndEllipseAgainstTheSquare) {
    const SkeletonPose pose = At(32, 32);
    EXPECT_TRUE(Skeleton_CollisionPoint(a_, pose, 32, 32));
    EXPECT_TRUE(Skeleton_CollisionPoint(a_, pose, 23, 41));
    EXPECT_FALSE(Skeleton_CollisionPoint(a_, pose, 50, 32));
    // Rotated 45 degrees the corner (41, 41) is outside.
    EXPECT_FALSE(Skeleton_CollisionPoint(a_, At(32, 32, 1, 1, 45), 41, 41));

    const struct {
        const char* what;
        float x1, y1, x2, y2;
        bool line, rectangle;
    } segments[] = {
        {"across", 0, 32, 64, 32, true, true},
        {"wholly inside", 30, 30, 34, 34, false, false},
        {"wholly outside", 0, 0, 10, 10, false, false},
        // The rectangle holds the square: only its diagonal crosses it.
        {"around", 20, 20, 44, 44, true, true},
        // A thin rectangle along one side: its edges cross the square.
        {"through the side", 10, 30, 30, 31, true, true},
    };
    for (const auto& s : segments) {
        EXPECT_EQ(Skeleton_CollisionLine(a_, pose, s.x1, s.y1, s.x2, s.y2), s.line) << s.what;
        EXPECT_EQ(Skeleton_CollisionRectangle(a_, pose, s.x1, s.y1, s.x2, s.y2), s.rectangle) << s.what;
    }

    const struct {
        const char* what;
        float x1, y1, x2, y2;
        SkeletonPose pose;
        bool hit;
    } ellipses[] = {
        {"over it", 0, 0, 64, 64, pose, true},
        {"beside it", 0, 0, 20, 20, pose, false},
        // One pixel wide: only the centre column is tested.
        {"centre column through it", 32, 0, 32, 64, pose, true},
        {"centre column beside it", 10, 0, 10, 64, pose, false},
        {"scaled skeleton", 44, 30, 50, 34, At(32, 32, 2, 1), true},
        {"scaled skeleton, beyond", 54, 30, 60, 34, At(32, 32, 2, 1), false},
    };
    for (const auto& e : ellipses)
        EXPECT_EQ(Skeleton_CollisionEllipse(a_, e.pose, e.x1, e.y1, e.x2, e.y2), e.hit) << e.what;
}

TEST_F(SkeletonCollision, PosesBeyondTheIntRangeGiveDefinedAnswers) {
    // The square (20 x 20 about the skeleton's position) scaled, placed or
    // turned so that its edges lie beyond the int range or are not numbers:
    // those edges come out as INT32_MIN, as the instances' own boxes do.
    const int32_t kNone = INT32_MIN;
    const struct {
        const char* what;
        SkeletonPose pose;
        int32_t box[4];
    } cases[] = {
        {"scaled 2.2e8 across", At(32, 32, 2.2e8f), {kNone, 22, kNone, 42}},
        {"scaled -3e9 both ways", At(32, 32, -3e9f, 3e9f), {kNone, kNone, kNone, kNone}},
        {"beyond the int range", At(3e9f, -3e9f), {kNone, kNone, kNone, kNone}},
        {"x not a number", At(NAN, 32), {kNone, 22, kNone, 42}},
        {"scale not a number", At(32, 32, NAN, NAN), {kNone, kNone, kNone, kNone}},
        {"angle not a number", At(32, 32, 1, 1, NAN), {kNone, kNone, kNone, kNone}},
    };
    CSprite mask;
    mask.width = mask.height = 8;
    mask.frameCount = 1;
    SpriteMaskPose maskPose;
    maskPose.x = maskPose.y = maskPose.bboxLeft = maskPose.bboxTop = 28;
    maskPose.bboxRight = maskPose.bboxBottom = 35;
    for (const auto& c : cases) {
        int32_t box[4] = {};
        ASSERT_TRUE(Skeleton_GetBoundingBox(a_, c.pose, box)) << c.what;
        EXPECT_EQ(std::vector<int32_t>(box, box + 4), std::vector<int32_t>(c.box, c.box + 4)) << c.what;
        // The tests that walk the box's pixels answer without a fault.
        Skeleton_CollisionEllipse(a_, c.pose, 28, 28, 36, 36);
        Skeleton_CollisionEllipse(a_, c.pose, -3e9f, 28, 3e9f, 36);
        Skeleton_CollisionMask(a_, c.pose, &mask, maskPose);
    }
    // A position that is not a number touches nothing.
    EXPECT_FALSE(Skeleton_CollisionEllipse(a_, At(NAN, 32), 28, 28, 36, 36));
    EXPECT_FALSE(Skeleton_CollisionMask(a_, At(NAN, 32), &mask, maskPose));
    // An ellipse whose corners lie beyond the int range, or far apart.
    EXPECT_FALSE(Skeleton_CollisionEllipse(a_, At(32, 32), 3e9f, 3e9f, 4e9f, 4e9f));
    EXPECT_FALSE(Skeleton_CollisionEllipse(a_, At(32, 32), NAN, NAN, NAN, NAN));
    EXPECT_TRUE(Skeleton_CollisionEllipse(a_, At(32, 32), -2e9f, 20, 2e9f, 44));
}

TEST_F(SkeletonCollision, SkeletonsCollideWhenTheirEdgesCross) {
    EXPECT_TRUE(Skeleton_CollisionSkeleton(a_, At(32, 32), b_, At(45, 35)));
    EXPECT_FALSE(Skeleton_CollisionSkeleton(a_, At(32, 32), b_, At(80, 80)));
    // A half-size copy wholly inside: no edge crosses.
    EXPECT_FALSE(Skeleton_CollisionSkeleton(a_, At(32, 32), b_, At(32, 32, 0.5f, 0.5f)));
}

TEST_F(SkeletonCollision, MasksOfPlainAndPreciseSprites) {
    CSprite mask;
    mask.width = 8;
    mask.height = 8;
    mask.frameCount = 1;
    SpriteMaskPose maskPose;
    maskPose.x = 40;
    maskPose.y = 40;
    maskPose.bboxLeft = 40;
    maskPose.bboxTop = 40;
    maskPose.bboxRight = 47;
    maskPose.bboxBottom = 47;
    // The sprite's box overlaps the square's corner 40..42.
    EXPECT_TRUE(Skeleton_CollisionMask(a_, At(32, 32), &mask, maskPose));
    // Precise with an empty mask: no pixel is solid.
    mask.precise = true;
    mask.masks.assign(1, std::vector<uint8_t>(64, 0));
    mask.masksBuilt = true;
    EXPECT_FALSE(Skeleton_CollisionMask(a_, At(32, 32), &mask, maskPose));
    mask.masks[0][1 + 1 * 8] = 1;  // (41, 41)
    EXPECT_TRUE(Skeleton_CollisionMask(a_, At(32, 32), &mask, maskPose));
    // A precise sprite whose masks are missing is read as empty.
    mask.masks.clear();
    EXPECT_FALSE(Skeleton_CollisionMask(a_, At(32, 32), &mask, maskPose));
    // Apart from the skeleton's box: nothing.
    maskPose.x = maskPose.bboxLeft = 60;
    maskPose.bboxRight = 67;
    mask.precise = false;
    EXPECT_FALSE(Skeleton_CollisionMask(a_, At(32, 32), &mask, maskPose));
}

TEST_F(SkeletonCollision, ATimeInSecondsPosesTheFrameItFallsOn) {
    // 30 frames a second without a room: 0.5 s into "wave" (2 s) is frame 15.
    a_->SetAnimation("wave");
    SkeletonSprite_UpdateAtTime(a_, 0.5f, 32, 32, 1, 1, 0);
    EXPECT_EQ(a_->lastFrame, 15.0f);
    SkeletonSprite_UpdateAtTime(a_, 0.51f, 32, 32, 1, 1, 0);
    EXPECT_EQ(a_->lastFrame, 15.0f);
    SkeletonSprite_UpdateAtTime(a_, 0.52f, 32, 32, 1, 1, 0);
    EXPECT_EQ(a_->lastFrame, 16.0f);
}

TEST_F(SkeletonCollision, SlotsUnderAPointFrontMostFirst) {
    CSprite sprite;
    sprite.skeleton = true;
    sprite.frameCount = 2147483647;
    sprite.skeletonData = std::shared_ptr<CSkeletonSprite>(hero_, [](CSkeletonSprite*) {});
    // The builtins are not registered here: the list goes straight into the table.
    const int32_t list = DsList_AllocIndex(new CDS_List);
    DsList_AddString(list, "stale");
    const struct {
        float x, y;
        std::vector<std::string> slots;
    } cases[] = {
        {34, 28, {"hitbox", "front", "back"}},
        {35, 35, {"hitbox", "back"}},
        {32, 25, {"hitbox", "back"}},  // on the mesh's edge x = 32: outside
        {60, 60, {}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SkeletonSprite_FindSlotsAt(&sprite, a_, At(32, 32), list, c.x, c.y));
        std::vector<std::string> found;
        const int32_t n = DsList_Get(list)->Size();
        for (int32_t i = 0; i < n; ++i) found.emplace_back(DsList_GetString(list, i));
        EXPECT_EQ(found, c.slots) << c.x << ", " << c.y;
    }
    delete DsList_Table().Take(list);
    sprite.skeletonData.reset();
}

}  // namespace

}  // namespace spine_skeleton_collision_test
