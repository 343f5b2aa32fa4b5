// The sprite and background drawing builtins: which frame they draw, how
// they report missing resources and unsupported kinds, and the direct
// entries' fatal report.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/background.h"
#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/instance/instance.h"
#include "engine/script/builtin_registry.h"
#include "tests/builtin_by_name.h"
#include "tests/draw/draw_fixture.h"

namespace draw_sprite_draw_builtins_test {
using namespace ::draw_test;
namespace {

using V = ScriptValue;

// Collects the messages the capture hook receives; it has to be a global because the hook
// installed in SetUp is a captureless lambda, and TearDown empties it so one test's reports never
// reach the next.
std::vector<std::string> g_Fatal;

class SpriteBuiltinsTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        Sprite_FreeAll();
        // The page is 64 wide and holds three 16 x 16 frames side by side, so frame i starts at x
        // = 16 * i; Frame() depends on exactly this layout.
        page_ = TexturePage_CreateBlank(64, 16, false, 0, 0);
        for (int16_t i = 0; i < 3; ++i)
            entries_[i] = TexturePageEntry{static_cast<int16_t>(16 * i), 0, 16, 16, 0, 0, 16, 16, 16, 16,
                                           static_cast<int16_t>(page_)};
        // The entries live in the fixture, so the frame pointers pushed below stay valid for the
        // whole test.
        CSprite s{16, 16, 0, 0, 3};
        for (auto& e : entries_) s.frames.push_back(&e);
        s.ComputeCullRadius();
        sprite_ = Sprite_Add(std::move(s), "spr_three");
        // A one-frame sprite flagged as vector, used only to draw out the "not supported for
        // vector sprites" messages.
        CSprite v{16, 16, 0, 0, 1};
        v.vector = true;
        vector_ = Sprite_Add(std::move(v), "spr_vector");
        Graphics_SetVisibleBounds(0, 0, 640, 480, 0);
        self_ = new CInstance(100001, -1, false, 0, 0);
        // Fatal reports land in g_Fatal, where the direct-entry test reads them.
        Error_SetCaptureHook([](const char* m) { g_Fatal.emplace_back(m); });
    }
    void TearDown() override {
        Error_SetCaptureHook(nullptr);
        g_Fatal.clear();
        delete self_;
        Sprite_FreeAll();
        Background_Free();
        // The header state is shared across tests, so the format flag one test sets is put back
        // here.
        Header_StateForLoad().format2 = false;
        DrawTest::TearDown();
    }
    // Calls a builtin as the instance would.
    ScriptValue Call(const char* name, std::vector<double> args) {
        // Each double becomes a real value. The builtin is found by name, its registered argument
        // count is checked against the list given, and it runs with self_ as both self and other;
        // the result starts undefined and is whatever the builtin writes.
        std::vector<ScriptValue> values;
        for (double a : args) values.push_back(V::Real(a));
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        EXPECT_EQ(argc, static_cast<int32_t>(args.size())) << name << " is registered for that many";
        ScriptValue result = ScriptValue::Undefined();
        fn(result, self_, self_, static_cast<int>(values.size()), values.data());
        return result;
    }
    // The frame of the first pending quad.
    static int Frame() {
        if (Batch_VertexCount() == 0) return -1;
        // The page is four frames wide in u, so u * 4 is the frame. For example, frame 2 starts at
        // x = 32, giving u = 0.5, and 0.5 * 4 + 0.5 = 2.5 truncates to 2. The added 0.5 absorbs
        // float error, and an empty batch answers -1.
        return static_cast<int>(reinterpret_cast<const BatchVertex*>(Batch_Memory())->u * 64.0f / 16.0f + 0.5f);
    }

    int32_t page_ = -1;
    TexturePageEntry entries_[3]{};
    int32_t sprite_ = -1, vector_ = -1;
    CInstance* self_ = nullptr;
};

TEST_F(SpriteBuiltinsTest, FramesOfTheDrawSpriteFamily) {
    // Cases that pass -1 take this index, which is floored to 2.
    self_->imageIndex = 2.7f;
    struct Case {
        const char* name;
        std::vector<double> args;
        int frame;
    };
    const double s = sprite_;
    // Worked wrap for the cases: 5 mod 3 = 2 and 4 mod 3 = 1.
    const Case cases[] = {
        {"draw_sprite", {s, -1, 50, 50}, 2},  // the instance's image index, rounded down
        {"draw_sprite", {s, 5, 50, 50}, 2},   // wrapped by the sprite
        {"draw_sprite_ext", {s, 4, 50, 50, 1, 1, 0, 0xFFFFFF, 1}, 1},
        {"draw_sprite_stretched", {s, -1, 50, 50, 8, 8}, 2},
        {"draw_sprite_part", {s, 1, 0, 0, 8, 8, 50, 50}, 1},
        {"draw_sprite_general", {s, 0, 0, 0, 8, 8, 50, 50, 1, 1, 0, 1, 1, 1, 1, 1}, 0},
        {"draw_sprite_pos", {s, -1, 0, 0, 8, 0, 8, 8, 0, 8, 1}, 2},  // -1 is the last frame here
    };
    for (const Case& c : cases) {
        Call(c.name, c.args);
        EXPECT_EQ(Frame(), c.frame) << c.name;
        // The batch is emptied so that Frame() reads the next case's first quad.
        Batch_Reset();
    }
    self_->spriteIndex = sprite_;
    self_->x = self_->y = 40;
    // -0.5 floors to -1, and -1 wraps to frame 2 of 3.
    self_->imageIndex = -0.5f;
    Call("draw_self", {});
    EXPECT_EQ(Frame(), 2) << "draw_self floors its image index";
    EXPECT_EQ(Draw_CurrentInstance, nullptr);
    EXPECT_TRUE(console_.text.empty()) << console_.text;
}

// Mended: an image index beyond the int range or not a number was converted
// with undefined behaviour, by the builtins and by the direct entries; it
// reads as INT32_MIN, which wraps to frame 1 of 3.
TEST_F(SpriteBuiltinsTest, ImageIndicesBeyondTheIntRangeWrapAsItsSmallestInt) {
    // For every value here the frame comes out as INT32_MIN mod 3. Since 2147483648 = 3 *
    // 715827882 + 2, C++ gives -2, and adding 3 gives frame 1.
    for (float index : {1e20f, -1e20f, NAN, INFINITY, 3e9f}) {
        self_->imageIndex = index;
        Call("draw_sprite", {static_cast<double>(sprite_), -1, 50, 50});
        EXPECT_EQ(Frame(), 1) << index;
        Batch_Reset();
        // A direct entry given subimage -1 also takes the instance's index.
        Draw_Sprite(self_, sprite_, -1.0f, 50, 50);
        EXPECT_EQ(Frame(), 1) << index;
        Batch_Reset();
    }
    self_->imageIndex = 0;
    // Here the subimage itself is out of range while the instance's index is 0.
    Draw_Sprite(self_, sprite_, 3e9f, 50, 50);
    EXPECT_EQ(Frame(), 1) << "a frame of a direct entry, too";
    Batch_Reset();
}

TEST_F(SpriteBuiltinsTest, MissingSpritesAndUnsupportedKindsAreReported) {
    struct Case {
        const char* name;
        std::vector<double> args;
        const char* message;
    };
    const double v = vector_;
    const Case cases[] = {
        {"draw_sprite", {99, 0, 0, 0}, "Trying to draw non-existing sprite."},
        {"draw_sprite_part", {v, 0, 0, 0, 4, 4, 0, 0}, "draw_sprite_part: not supported for vector sprites"},
        {"draw_sprite_part_ext", {v, 0, 0, 0, 4, 4, 0, 0, 1, 1, 0, 1},
         "draw_sprite_part_ext: not supported for vector sprites"},
        {"draw_sprite_general", {v, 0, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1},
         "draw_sprite_general: not supported for vector sprites"},
        {"draw_sprite_pos", {v, 0, 0, 0, 1, 0, 1, 1, 0, 1, 1}, "draw_sprite_pos: not supported for vector sprites"},
        {"draw_background", {0, 0, 0}, "Trying to draw non-existing background."},
    };
    for (const Case& c : cases) {
        // The console is cleared for each case so that Has() matches only that case's message.
        console_.text.clear();
        Call(c.name, c.args);
        EXPECT_TRUE(console_.Has(c.message)) << c.name << ": " << console_.text;
        // No vertices are queued, so the refusal comes before any quad is built.
        EXPECT_EQ(Batch_VertexCount(), 0) << c.name;
    }
    // A missing sprite still answers a Bool false here, not undefined.
    const ScriptValue hit = Call("collision_shape", {99, 0, 0, 0, 0, 1, 1, 0, 0});
    EXPECT_TRUE(hit.is(ValueKind::Bool));
    EXPECT_EQ(hit.real, 0.0);
}

TEST_F(SpriteBuiltinsTest, BackgroundBuiltinsDrawSpritesInSecondFormatGames) {
    // With format2 set, draw_background takes a sprite index and draws frame 0 of that sprite.
    Header_StateForLoad().format2 = true;
    Call("draw_background", {static_cast<double>(sprite_), 100, 100});
    EXPECT_EQ(Frame(), 0);
    Batch_Reset();
    console_.text.clear();
    Call("draw_background_ext", {7, 0, 0, 1, 1, 0, 0xFFFFFF, 1});
    EXPECT_TRUE(console_.Has("Trying to draw non-existing background."));
    // Older games draw the background of that index.
    Header_StateForLoad().format2 = false;
    CBackground bg;
    std::vector<uint32_t> pixels(4u * 4u, 0xFFFFFFFFu);
    ASSERT_TRUE(bg.CreateFromPixels(reinterpret_cast<const uint8_t*>(pixels.data()), 4, 4, false, false, false, true));
    const int32_t b = Background_Add(std::move(bg));
    // Stretched to 8 x 4 at (10, 10), the quad's third vertex sits at the far corner (10 + 8, 10 +
    // 4) = (18, 14); the six vertices are one quad as two triangles.
    Call("draw_background_stretched", {static_cast<double>(b), 10, 10, 8, 4});
    ASSERT_EQ(Batch_VertexCount(), 6);
    const auto* q = reinterpret_cast<const BatchVertex*>(Batch_Memory());
    EXPECT_FLOAT_EQ(q[2].x, 18);
    EXPECT_FLOAT_EQ(q[2].y, 14);
}

TEST_F(SpriteBuiltinsTest, DirectEntriesTruncateAndEndTheGameOnAMissingSprite) {
    self_->imageIndex = -2.5f;
    Draw_Sprite(self_, sprite_, -1.0f, 50, 50);
    EXPECT_EQ(Frame(), 1) << "-2.5 loses its fraction: -2 wraps to 1";
    Batch_Reset();
    // Sprite 42 does not exist; the direct entry reports a fatal error with this exact text, once.
    Draw_SpritePart(self_, 42, 0, 0, 0, 4, 4, 0, 0);
    ASSERT_EQ(g_Fatal.size(), 1u);
    EXPECT_EQ(g_Fatal[0], "Unable to render sprite 42\n");
}

}  // namespace
}  // namespace draw_sprite_draw_builtins_test
