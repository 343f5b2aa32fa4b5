// Skeleton sprites on the sprite side: the frame count every index passes,
// the report of a block that does not load, lengths that reach past the
// block, ".json" names, frame wrapping and the slot query's refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/data/ds_services.h"
#include "engine/spine/skeleton_instance.h"
#include "engine/spine/skeleton_sprite.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"

namespace assets_skeleton_sprite_test {

namespace {

// The words are copied in host byte order and are followed by extraBytes of 'x' filler.
std::vector<uint8_t> Block(std::vector<uint32_t> words, size_t extraBytes) {
    std::vector<uint8_t> out(words.size() * 4 + extraBytes, 'x');
    std::memcpy(out.data(), words.data(), words.size() * 4);
    return out;
}

class SkeletonSpriteTest : public EngineTest {
protected:
    // Console output goes into console_ so the error report can be read; the original console is
    // put back in TearDown.
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &console_;
        sprite_.Clear();
        sprite_.name = "spr_hero";
    }
    void TearDown() override {
        sprite_.Clear();
        MainConsole = saved_;
        EngineTest::TearDown();
    }
    CSprite sprite_;
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(SkeletonSpriteTest, BlocksThatDoNotLoadAreReportedOnce) {
    const std::string rule(77, '!');
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    } cases[] = {
        {"version 3", Block({3, 0, 0, 0}, 0)},
        {"version 1 texts past the block", Block({1, 100, 0, 0, 8, 8}, 20)},
        {"version 1 lengths that wrap", Block({1, 0xFFFFFFFFu, 0xFFFFFFFFu, 2, 8, 8}, 8)},
        {"version 2 page past the block", Block({2, 4, 4, 1, 'j', 'a', 8, 8, 1000}, 4)},
        {"version 2 page count beyond the pages", Block({2, 0, 0, 0x7FFFFFFF}, 0)},
        {"too short for its header", Block({0, 1}, 0)},
        {"version 0 whole", Block({0, 4, 4, 4, 8, 8}, 12)},
    };
    // Every case must end the same way: a skeleton-kind sprite with no skeleton data and
    // frameCount 2147483647, plus one report framed by two lines of 77 '!' at both ends.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console_.text.clear();
        sprite_.Clear();
        sprite_.name = "spr_hero";
        SkeletonSprite_LoadBlock(&sprite_, c.block.data(), c.block.size());
        EXPECT_EQ(sprite_.Kind(), SpriteKind::Skeleton);
        EXPECT_EQ(sprite_.frameCount, 2147483647);
        EXPECT_EQ(sprite_.skeletonData, nullptr);
        const std::string text = console_.text;
        const size_t at = text.find("Spine Error Detected: spr_hero - ");
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.substr(0, 2 * (rule.size() + 1)), rule + "\n" + rule + "\n");
        EXPECT_EQ(text.substr(text.size() - 2 * (rule.size() + 1)), rule + "\n" + rule + "\n");
        // The report becomes the last error text.
        EXPECT_EQ(std::string(SkeletonSprite_LastError()).rfind("Spine Error Detected: spr_hero - ", 0), 0u);
        // Empties the last error text so the next case's prefix check cannot pass on an older
        // report.
        SkeletonSprite_LastError()[0] = '\0';
    }
}

TEST_F(SkeletonSpriteTest, JsonNamesOnlyAndNothingKeptWhenNotLoadable) {
    // None of these paths loads here, whatever the case of the extension, and a failed load leaves
    // the sprite a bitmap with no skeleton data.
    for (const char* path : {"hero.json", "HERO.JSON", ".json", "json", "hero.png"}) {
        EXPECT_FALSE(SkeletonSprite_LoadFile(&sprite_, path)) << path;
        EXPECT_EQ(sprite_.Kind(), SpriteKind::Bitmap);
        EXPECT_EQ(sprite_.skeletonData, nullptr);
    }
}

TEST_F(SkeletonSpriteTest, FramesWrapIntoTheAnimationAndSlotQueriesRefuse) {
    CSkeletonInstance* skeleton = Skeleton_CreateInstance(0);
    const int32_t n = Skeleton_GetTrackFrameCount(skeleton);
    // Only checked when the instance's track has frames: frame n + 0.5 wraps to 0.5.
    if (n > 0) {
        EXPECT_FLOAT_EQ(SkeletonSprite_WrapFrame(skeleton, static_cast<float>(n) + 0.5f), 0.5f);
    }
    // With no skeleton, the frame comes back unchanged.
    EXPECT_FLOAT_EQ(SkeletonSprite_WrapFrame(nullptr, 7.5f), 7.5f);

    const int32_t list = DsList_CreateEmpty();
    SkeletonPose pose;
    // A bitmap sprite, no skeleton, a skeleton sprite without data, no list.
    EXPECT_FALSE(SkeletonSprite_FindSlotsAt(&sprite_, skeleton, pose, list, 0, 0));
    EXPECT_FALSE(SkeletonSprite_FindSlotsAt(&sprite_, nullptr, pose, list, 0, 0));
    sprite_.skeleton = true;
    EXPECT_FALSE(SkeletonSprite_FindSlotsAt(&sprite_, skeleton, pose, list, 0, 0));
    // An index 1000 past the new list is refused as well.
    EXPECT_FALSE(SkeletonSprite_FindSlotsAt(&sprite_, skeleton, pose, list + 1000, 0, 0));
    // Frees the list and the instance, which the test created.
    DsList_DestroyIndex(list);
    Skeleton_DeleteInstance(skeleton);
}

}  // namespace

}  // namespace assets_skeleton_sprite_test
