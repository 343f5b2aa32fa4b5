// The replace actions load a sprite or background again from a file and keep
// the settings the resource holds (origin, precision, transparency,
// smoothing, preload), on the recording device.
#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/background.h"
#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/builtins/action_builtins.h"
#include "engine/draw/draw_builtins.h"
#include "engine/gfx/image_codecs.h"
#include "tests/draw/recording_builtin_fixture.h"
#include "tests/draw/save_area.h"

namespace draw_action_replace_test {

namespace {

using namespace drawtest;
using test_support::Str;

class ActionReplaceTest : public DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        // Registers the action builtins through InitActionFunctions, so action_replace_sprite and
        // action_replace_background can be called by name.
        EnsureFamily("action_replace_sprite", InitActionFunctions);
        Sprite_Init();
    }
    void TearDown() override {
        Sprite_FreeAll();
        Background_Free();
        DrawBuiltinTest::TearDown();
    }
};

TEST_F(ActionReplaceTest, ReplacingKeepsTheResourcesOwnSettings) {
    TemporarySaveArea area("actionreplace");
    // A one-colour 96 x 32 strip, so only the frame count changes between the first load and the
    // reload.
    std::vector<uint32_t> pixels(96 * 32, 0xFF0000FFu);
    ASSERT_TRUE(write_png_file("strip.png", pixels.data(), 96, 32));

    // Added as 3 frames with origin (4, 5) and precision and smoothing set. The replace below asks
    // for 2 frames, so a count of 2 proves the file was read again, while the other checks prove
    // the settings stayed.
    const int32_t s = Sprite_Add("strip.png", 3, true, false, true, true, 4, 5);
    ASSERT_GE(s, 0);
    Call("action_replace_sprite", {R(s), Str("strip.png"), R(2)});
    EXPECT_FALSE(AnyReport());
    const CSprite* sprite = Sprite_Get(s);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->frameCount, 2) << "the file was loaded again";
    EXPECT_EQ(sprite->xOrigin, 4);
    EXPECT_EQ(sprite->yOrigin, 5);
    EXPECT_TRUE(sprite->precise);
    EXPECT_TRUE(sprite->smooth);

    // Transparency, smoothing and preload are all set, so the replace must keep all three.
    const int32_t b = Background_Add("strip.png", true, true, true);
    ASSERT_GE(b, 0);
    Call("action_replace_background", {R(b), Str("strip.png")});
    EXPECT_FALSE(AnyReport());
    const CBackground* background = Background_Get(b);
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->transparent);
    EXPECT_TRUE(background->smooth);
    EXPECT_TRUE(background->preload);
}

}  // namespace

}  // namespace draw_action_replace_test
