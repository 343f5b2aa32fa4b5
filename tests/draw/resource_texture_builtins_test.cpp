/*
 * Tests the builtins that hand out texture values and UVs for sprites, backgrounds and fonts,
 * using a 64 × 32 fixture page. SetUp registers three 16 × 16 entries at x = 0, 16 and 32, crops
 * the second to 8 texels wide with an x offset of 4, and builds a three-frame sprite over them
 * plus one-frame vector and skeleton sprites. Sprite builtins run through CallAsSelf with self_ as
 * both instances, so a negative frame can read self_'s image index. TearDown frees sprites and
 * backgrounds before unregistering the entries and freeing the page they lie on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/assets/background.h"
#include "engine/assets/font.h"
#include "engine/assets/font_table.h"
#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/instance/instance.h"
#include "tests/draw/recording_builtin_fixture.h"

namespace draw_resource_texture_builtins_test {

namespace {

using namespace drawtest;

// These are expected whenever there is no entry to read UVs from, as for a sprite with no frames.
const std::vector<double> kDefaultUVs = {0, 0, 1, 1, 0, 0, 1, 1};

class ResourceTextureTest : public DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        page_ = TexturePage_CreateBlank(64, 32, false, 0, 0);
        // Three frames side by side, 16 x 16 each, the second cropped.
        for (int i = 0; i < 3; ++i) {
            // Entry i starts at x = 16i on the page, with the page id stored in its last field.
            entries_[i] = TexturePageEntry{static_cast<int16_t>(16 * i), 0, 16, 16, 0, 0, 16, 16, 16, 16,
                                           static_cast<int16_t>(page_)};
            TexturePageEntry_Register(&entries_[i]);
        }
        // Only entry 1 is cropped, so its UVs end 8 texels after its left edge and report the
        // offset 4.
        entries_[1].cropWidth = 8;
        entries_[1].xOffset = 4;
        CSprite s{16, 16, 0, 0, 3};
        // The sprite's frames point into entries_, so the entries must outlive the sprite;
        // TearDown frees sprites before unregistering them.
        for (auto& e : entries_) s.frames.push_back(&e);
        sprite_ = Sprite_Add(std::move(s), "spr_three");
        CSprite v{16, 16, 0, 0, 1};
        v.vector = true;
        vector_ = Sprite_Add(std::move(v), "spr_vector");
        CSprite k{16, 16, 0, 0, 1};
        k.skeleton = true;
        skeleton_ = Sprite_Add(std::move(k), "spr_skeleton");
        self_ = new CInstance(100001, -1, false, 0, 0);
    }
    void TearDown() override {
        delete self_;
        Sprite_FreeAll();
        Background_Free();
        for (auto& e : entries_) TexturePageEntry_Unregister(&e);
        TexturePage_Free(page_);
        DrawBuiltinTest::TearDown();
    }
    // Calls a builtin as the instance would.
    ScriptValue CallAsSelf(const char* name, std::vector<double> args) {
        std::vector<ScriptValue> values;
        for (double a : args) values.push_back(R(a));
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        ScriptValue result = ScriptValue::Undefined();
        // self_ is passed as both self and other, as an instance's own code would. The builtin
        // receives exactly args.size() values, and the argc from Function_GetEntry is not checked.
        fn(result, self_, self_, static_cast<int>(values.size()), values.data());
        return result;
    }
    const TexturePageEntry* TextureEntry(std::vector<double> args) {
        ScriptValue r = CallAsSelf("sprite_get_texture", std::move(args));
        EXPECT_TRUE(r.is(ValueKind::Pointer));
        // A pointer-kind result carries the entry's address in i64.
        return reinterpret_cast<const TexturePageEntry*>(r.i64);
    }
    std::vector<double> UVs(const char* name, std::vector<double> args) {
        ScriptValue r = CallAsSelf(name, std::move(args));
        std::vector<double> out = Reals(r);
        ScriptValue_Clear(&r);
        return out;
    }

    int32_t page_ = -1;
    TexturePageEntry entries_[3]{};
    int32_t sprite_ = -1, vector_ = -1, skeleton_ = -1;
    CInstance* self_ = nullptr;
};

TEST_F(ResourceTextureTest, FramesWrapAndANegativeFrameIsTheInstancesImage) {
    struct Case {
        double frame;
        float imageIndex;
        int expected;
    };
    // Mended: an image index beyond the int range or not a number was
    // converted with undefined behaviour; it reads as INT32_MIN, which wraps
    // to frame 1 of 3.
    const Case cases[] = {{0, 0, 0},      {7, 0, 1},       {-1, 2.7f, 2}, {-1, -1.5f, 1},    {-3, 1.2f, 1}, {2, 0, 2},
                          {-1, 1e20f, 1}, {-1, -1e20f, 1}, {-1, NAN, 1},  {-1, INFINITY, 1}, {-1, 3e9f, 1}};
    // A frame of 0 or more wraps modulo 3, so 7 becomes 1. Any negative frame, -1 or -3, uses
    // self_'s image index, floored and then wrapped: 2.7 gives 2, and -1.5 gives -2, which wraps
    // to 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << ", image_index " << c.imageIndex);
        self_->imageIndex = c.imageIndex;
        EXPECT_EQ(TextureEntry({static_cast<double>(sprite_), c.frame}), &entries_[c.expected]);
    }
    // The texture value names the entry, not a page.
    ScriptValue texture = CallAsSelf("sprite_get_texture", {static_cast<double>(sprite_), 0});
    // An entry value is not a page id, so texture_exists gives 0 for it, and no report is raised.
    EXPECT_EQ(CallReal("texture_exists", {texture}), 0.0);
    EXPECT_FALSE(AnyReport());
}

TEST_F(ResourceTextureTest, UVsSpanTheFrameOnItsPage) {
    // Frame 4 wraps to entry 1 at x = 16. Its left is 16/64 = 0.25, its right is (16 + 8)/64
    // because of the crop, its bottom is 16/32 = 0.5, and uv[4] is its x offset of 4.
    std::vector<double> uv = UVs("sprite_get_uvs", {static_cast<double>(sprite_), 4});
    ASSERT_EQ(uv.size(), 8u);
    EXPECT_EQ(uv[0], 0.25);
    EXPECT_EQ(uv[2], static_cast<double>(24.0f * (1.0f / 64)));  // cropped to 8 texels
    EXPECT_EQ(uv[3], 0.5);
    EXPECT_EQ(uv[4], 4.0);
    // The entry of sprite_get_texture gives the same through texture_get_uvs.
    ScriptValue texture = CallAsSelf("sprite_get_texture", {static_cast<double>(sprite_), 1});
    ScriptValue r = Call("texture_get_uvs", {texture});
    EXPECT_EQ(Reals(r), uv);
    ScriptValue_Clear(&r);
    // A sprite without frames has no entry: the defaults.
    CSprite empty{4, 4, 0, 0, 0};
    const int32_t none = Sprite_Add(std::move(empty), "spr_empty");
    EXPECT_EQ(UVs("sprite_get_uvs", {static_cast<double>(none), 0}), kDefaultUVs);
    // Even with no entry the texture value is pointer-kind, holding -1.
    ScriptValue noTexture = CallAsSelf("sprite_get_texture", {static_cast<double>(none), 0});
    EXPECT_TRUE(noTexture.is(ValueKind::Pointer));
    EXPECT_EQ(noTexture.i64, -1);
}

TEST_F(ResourceTextureTest, SpritesWithoutBitmapFramesAndMissingOnesAreReported) {
    struct Case {
        const char* name;
        int32_t sprite;
        const char* message;
        bool minusOne;
    };
    // Only sprite_get_texture on a vector or skeleton sprite returns the real -1. A missing sprite
    // and every sprite_get_uvs refusal give undefined.
    const Case cases[] = {
        {"sprite_get_texture", vector_, "sprite_get_texture: not supported for vector sprites", true},
        {"sprite_get_texture", skeleton_, "sprite_get_texture: not supported for skeleton based sprites", true},
        {"sprite_get_texture", 99, "Trying to get texture from non-existing sprite.", false},
        {"sprite_get_uvs", vector_, "sprite_get_uvs: not supported for vector sprites", false},
        {"sprite_get_uvs", skeleton_, "sprite_get_uvs: not supported for vector sprites", false},
        {"sprite_get_uvs", -1, "Trying to get texture from non-existing sprite.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The reset makes each case's report its own, so the previous case's message cannot
        // satisfy Reported.
        Error_ResetState();
        ScriptValue r = CallAsSelf(c.name, {static_cast<double>(c.sprite), 0});
        EXPECT_TRUE(Reported(c.message)) << calltest::LastReport();
        if (c.minusOne) {
            EXPECT_TRUE(r.is(ValueKind::Real) && r.real == -1.0);
        } else {
            EXPECT_TRUE(r.is(ValueKind::Undefined));
        }
        ScriptValue_Clear(&r);
    }
}

TEST_F(ResourceTextureTest, BackgroundsGiveTheirEntryOrTheirPage) {
    CBackground withEntry(16, 16);
    withEntry.textureId = page_;
    withEntry.entry = &entries_[2];
    const int32_t a = Background_Add(std::move(withEntry));
    const int32_t b = static_cast<int32_t>(CallReal("background_create_colour", {R(4), R(2), R(0xFF)}));
    // A background with an entry hands out the entry pointer, not its page id, and its first UV is
    // entry 2's left edge, 32/64 = 0.5.
    ScriptValue texture = Call("background_get_texture", {R(a)});
    EXPECT_TRUE(texture.is(ValueKind::Pointer));
    EXPECT_EQ(reinterpret_cast<const TexturePageEntry*>(texture.i64), &entries_[2]);
    ScriptValue r = Call("background_get_uvs", {R(a), R(0)});
    EXPECT_EQ(Reals(r)[0], 0.5);
    ScriptValue_Clear(&r);
    // A background made at run time: its texture value draws and reads back.
    ScriptValue own = Call("background_get_texture", {R(b)});
    EXPECT_TRUE(own.is(ValueKind::Pointer));
    r = Call("texture_get_uvs", {own});
    EXPECT_EQ(Reals(r).size(), 8u);
    ScriptValue_Clear(&r);
    EXPECT_FALSE(AnyReport());
    for (const char* name : {"background_get_texture", "background_get_uvs"}) {
        Error_ResetState();
        // Index b + 5 is expected to name no background. Both builtins then give undefined with
        // the same report.
        ScriptValue missing = Call(name, {R(b + 5), R(0)});
        EXPECT_TRUE(missing.is(ValueKind::Undefined));
        EXPECT_TRUE(Reported("Trying to get texture from non-existing background.")) << name;
    }
}

TEST_F(ResourceTextureTest, FontsGiveTheirEntryOrTheirPageAndFourUVs) {
    auto* withEntry = new CFontKR();
    withEntry->entry = &entries_[2];
    const int32_t a = Font_AddFont(withEntry);
    auto* ownPage = new CFontKR();
    ownPage->texture = page_;
    const int32_t b = Font_AddFont(ownPage);

    // Entry 2 gives four UVs for a font: 32/64, 0/32, 48/64 and 16/32.
    ScriptValue texture = Call("font_get_texture", {R(a)});
    EXPECT_TRUE(texture.is(ValueKind::Pointer));
    EXPECT_EQ(reinterpret_cast<const TexturePageEntry*>(texture.i64), &entries_[2]);
    ScriptValue r = Call("font_get_uvs", {R(a), R(0)});
    EXPECT_EQ(Reals(r), (std::vector<double>{0.5, 0, 0.75, 0.5}));
    ScriptValue_Clear(&r);

    // A font with only a page gives that page id as a pointer-kind value, and its UVs cover the
    // whole page.
    ScriptValue page = Call("font_get_texture", {R(b)});
    EXPECT_TRUE(page.is(ValueKind::Pointer));
    EXPECT_EQ(page.i64, page_);
    r = Call("font_get_uvs", {R(b), R(0)});
    EXPECT_EQ(Reals(r), (std::vector<double>{0, 0, 1, 1}));
    ScriptValue_Clear(&r);
    EXPECT_FALSE(AnyReport());

    for (const char* name : {"font_get_texture", "font_get_uvs"}) {
        Error_ResetState();
        // Both builtins treat the unused index b + 7 the same way: undefined plus the lower-case
        // report.
        ScriptValue missing = Call(name, {R(b + 7), R(0)});
        EXPECT_TRUE(missing.is(ValueKind::Undefined));
        EXPECT_TRUE(Reported("trying to get texture from non-existing font")) << name;
    }
    ownPage->texture = -1;  // the page is the fixture's
    Font_Shutdown();
}

}  // namespace

}  // namespace draw_resource_texture_builtins_test
