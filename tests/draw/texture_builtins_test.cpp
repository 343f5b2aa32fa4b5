/*
 * Tests the texture builtins on the recording fixture. texture_get_uvs describes a registered
 * entry and gives a fixed default array for any other value. texture_exists and the size builtins
 * answer only for page ids. The sampler switches set one stage or all eight, texture_global_scale
 * accepts only positive powers of two, and texture_set_blending flushes the batch. The fixture
 * makes blank pages and registered copies of entries, and TearDown unregisters the entries, frees
 * the pages and puts the global scale back to 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/gfx/image_codecs.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/texture_uvs.h"
#include "tests/draw/recording_builtin_fixture.h"

namespace draw_texture_builtins_test {

namespace {

using namespace drawtest;

// Every value that is not a registered entry, and every entry whose page has no size, gets this
// array.
const std::vector<double> kDefaultUVs = {0, 0, 1, 1, 0, 0, 1, 1};

class TextureBuiltinTest : public DrawBuiltinTest {
protected:
    void TearDown() override {
        // Entries are unregistered before their pages are freed, and the scale is reset because
        // the global-scale test leaves it changed.
        for (const auto& e : entries_) TexturePageEntry_Unregister(e.get());
        for (int32_t page : pages_) TexturePage_Free(page);
        Texture_SetScale(1);
        DrawBuiltinTest::TearDown();
    }
    int32_t Page(int32_t w, int32_t h) {
        const int32_t id = TexturePage_CreateBlank(w, h, false, 0, 0);
        pages_.push_back(id);
        return id;
    }
    const TexturePageEntry* Entry(const TexturePageEntry& e) {
        // Each entry is held through a unique_ptr, so its address stays the same when entries_
        // grows. That matters because the registry and the pointer values keep that address.
        entries_.push_back(std::make_unique<TexturePageEntry>(e));
        TexturePageEntry_Register(entries_.back().get());
        return entries_.back().get();
    }
    static ScriptValue Pointer(const void* p) {
        ScriptValue v;
        // setPointer takes a non-const pointer. The builtins only read the entry.
        v.setPointer(const_cast<void*>(p));
        return v;
    }
    static std::vector<double> UVs(ScriptValue texture) {
        ScriptValue r = Call("texture_get_uvs", {texture});
        // The returned array is turned into doubles, and the value is then cleared so the array it
        // holds is released.
        std::vector<double> out = Reals(r);
        ScriptValue_Clear(&r);
        return out;
    }

    std::vector<int32_t> pages_;
    std::vector<std::unique_ptr<TexturePageEntry>> entries_;
};

TEST_F(TextureBuiltinTest, UVsOfAnEntryDescribeItsImageOnItsPage) {
    const int32_t page = Page(256, 128);
    // x, y, width, height, x offset, y offset, crop width, crop height, full width, full height, page
    const TexturePageEntry* e = Entry({64, 32, 30, 20, 3, 5, 30, 20, 40, 25, static_cast<int16_t>(page)});
    const std::vector<double> uv = UVs(Pointer(e));
    ASSERT_EQ(uv.size(), 8u);
    EXPECT_EQ(uv[0], static_cast<double>(64.0f * (1.0f / 256)));
    EXPECT_EQ(uv[1], static_cast<double>(32.0f * (1.0f / 128)));
    EXPECT_EQ(uv[2], static_cast<double>(94.0f * (1.0f / 256)));
    EXPECT_EQ(uv[3], static_cast<double>(52.0f * (1.0f / 128)));
    EXPECT_EQ(uv[4], 3.0);
    EXPECT_EQ(uv[5], 5.0);
    EXPECT_EQ(uv[6], 30.0 / 40.0);
    EXPECT_EQ(uv[7], 20.0 / 25.0);
}

TEST_F(TextureBuiltinTest, ValuesThatAreNoIssuedEntryGiveTheDefaultArray) {
    const int32_t page = Page(16, 16);
    // stray is never registered. With it, the list covers a negative id, a page id, an id past the
    // pages, a large id, an unregistered address and a large address-like number. All must give
    // the defaults and report nothing.
    TexturePageEntry stray{1, 1, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(page)};
    const std::vector<ScriptValue> values = {
        R(-1), R(page), R(page + 3), R(20000), Pointer(&stray), R(static_cast<double>(0x7FFF0000DEAD0ull)),
    };
    for (const ScriptValue& v : values) {
        SCOPED_TRACE(v.i64);
        EXPECT_EQ(UVs(v), kDefaultUVs);
    }
    EXPECT_FALSE(AnyReport());
}

TEST_F(TextureBuiltinTest, AnEntryWhosePageHasNoSizeGivesTheDefaultsRatherThanDividingByZero) {
    // A page whose texture is of size 0, and an entry with a full size of 0.
    const int32_t empty = Page(0, 0);
    const TexturePageEntry* onEmpty = Entry({0, 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(empty)});
    EXPECT_EQ(UVs(Pointer(onEmpty)), kDefaultUVs);
    const int32_t page = Page(8, 8);
    const TexturePageEntry* noFull = Entry({0, 0, 4, 4, 0, 0, 4, 4, 0, 0, static_cast<int16_t>(page)});
    const std::vector<double> uv = UVs(Pointer(noFull));
    for (double d : uv) EXPECT_TRUE(std::isfinite(d));
    // With a full size of 0, the page still gives u 4 / 8 = 0.5. The crop ratio falls back to 1
    // rather than 4 / 0.
    EXPECT_EQ(uv[2], 0.5);
    EXPECT_EQ(uv[6], 1.0);
    // The same entry once its page has gone.
    TexturePage_Free(page);
    EXPECT_EQ(UVs(Pointer(noFull)), kDefaultUVs);
}

TEST_F(TextureBuiltinTest, PagesExistAndReportTheShareOfTheirTexture) {
    const int32_t page = Page(128, 64);
    // 100 of the 128 texels gives a width share of 100 / 128 = 0.78125. The height stays 64 / 64 =
    // 1.
    TexturePage_Get(page)->width = 100;  // an image of 100 pixels on a 128-texel texture
    const TexturePageEntry* e = Entry({0, 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(page)});
    struct Case {
        ScriptValue value;
        double exists, width, height;
    };
    // Only the live page id exists. Everything else reports 0 and shares of 1.
    const Case cases[] = {
        {R(page), 1, 0.78125, 1},
        {Pointer(e), 0, 1, 1},  // entries are not page ids
        {R(page + 9), 0, 1, 1},
        {R(-1), 0, 1, 1},
        {R(1e12), 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.i64);
        EXPECT_EQ(CallReal("texture_exists", {c.value}), c.exists);
        EXPECT_EQ(CallReal("texture_get_width", {c.value}), c.width);
        EXPECT_EQ(CallReal("texture_get_height", {c.value}), c.height);
    }
}

TEST_F(TextureBuiltinTest, SamplerSwitchesReachAllStagesOrOne) {
    Call("texture_set_repeat", {R(1)});
    // Switching repeat on stores 0 in SS_ADDRESSU for all eight stages. The single-stage form with
    // 0 stores 1, and only in stage 2.
    for (int stage = 0; stage < 8; ++stage) EXPECT_EQ(RenderStateCache::GetSamplerState(stage, SS_ADDRESSU), 0);
    Call("texture_set_repeat_ext", {R(2), R(0)});
    EXPECT_EQ(RenderStateCache::GetSamplerState(2, SS_ADDRESSU), 1);
    EXPECT_EQ(RenderStateCache::GetSamplerState(3, SS_ADDRESSU), 0);
    Call("texture_set_interpolation", {R(0)});
    // Interpolation off stores 0 in SS_MAGFILTER everywhere. The single-stage form then sets
    // SS_MINFILTER of stage 5 only.
    for (int stage = 0; stage < 8; ++stage) EXPECT_EQ(RenderStateCache::GetSamplerState(stage, SS_MAGFILTER), 0);
    Call("texture_set_interpolation_ext", {R(5), R(1)});
    EXPECT_EQ(RenderStateCache::GetSamplerState(5, SS_MINFILTER), 1);
    EXPECT_EQ(RenderStateCache::GetSamplerState(4, SS_MINFILTER), 0);
    // Stage 8 is no stage.
    Call("texture_set_interpolation_ext", {R(8), R(1)});
    // Stages 8 and -1 change nothing and report nothing, so the loop below still sees only stages
    // 5 and 2 set.
    Call("texture_set_repeat_ext", {R(-1), R(0)});
    for (int stage = 0; stage < 8; ++stage) {
        EXPECT_EQ(RenderStateCache::GetSamplerState(stage, SS_MAGFILTER), stage == 5 ? 1 : 0);
        EXPECT_EQ(RenderStateCache::GetSamplerState(stage, SS_ADDRESSU), stage == 2 ? 1 : 0);
    }
    EXPECT_FALSE(AnyReport());
}

TEST_F(TextureBuiltinTest, TheGlobalScaleTakesPositivePowersOfTwoOnly) {
    struct Case {
        double scale;
        bool accepted;
    };
    const Case cases[] = {{4, true}, {1, true}, {3, false}, {0, false}, {-2, false}, {6, false}, {1024, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        g_Fatal.clear();
        // Each case starts from a scale of 2, so a rejected value can be seen to leave it at 2. 3
        // and 6 are not powers of two, and 0 and -2 are not positive.
        Texture_SetScale(2);
        Call("texture_global_scale", {R(c.scale)});
        if (c.accepted) {
            EXPECT_TRUE(g_Fatal.empty());
            EXPECT_EQ(Texture_Scale(), static_cast<int32_t>(c.scale));
        } else {
            ASSERT_EQ(g_Fatal.size(), 1u);
            EXPECT_EQ(g_Fatal[0], "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
            EXPECT_EQ(Texture_Scale(), 2);
        }
    }
}

TEST_F(TextureBuiltinTest, TextureBlendingFlushesTheBatch) {
    // The single vertex allocated here is still pending until the blending switch flushes it.
    Batch_AllocVertices(BATCH_POINT_LIST, nullptr, 24, 1);
    ASSERT_EQ(Batch_VertexCount(), 1);
    Call("texture_set_blending", {R(1)});
    EXPECT_EQ(Batch_VertexCount(), 0);
    // Preloading and priorities accept anything without effect.
    Call("texture_preload", {R(123456)});
    Call("texture_set_priority", {R(-5), R(2)});
    EXPECT_FALSE(AnyReport());
}

}  // namespace

}  // namespace draw_texture_builtins_test
