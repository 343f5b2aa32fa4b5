/*
 * Checks GL texture records against a recording device that logs GL calls, textures and levels.
 * Images of each kind are parsed into a size and format with no upload, and binding uploads level
 * 0 and sometimes a mip chain. Blank textures are sized against the device capabilities, and the
 * sampler, render-target and sub-image paths issue only the expected calls. The fixture sends the
 * console into a capture so printed messages can be checked, and starts the device before each
 * test. Every texture a test makes goes through Keep, so TearDown frees it before the device
 * stops, even when an ASSERT ends the test early.
 */
#include "engine/gfx/gl/gl_texture.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/gl/render_target.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx/image_fixtures.h"
#include "tests/gfx_support/recording_device.h"

namespace gfx_gl_texture_test {

namespace {

// A "RAW " image: header then the texel bytes given.
std::vector<uint8_t> Raw(uint32_t width, uint32_t height, uint32_t format, const std::vector<uint8_t>& texels) {
    std::vector<uint8_t> out{'R', 'A', 'W', ' '};
    // Width, height and format follow the tag as four-byte little-endian words, so width 2 is
    // written 2, 0, 0, 0. The tests use format 0 for 32-bit RGBA8 texels and format 1 for 16-bit
    // RGBA4 ones.
    for (uint32_t word : {width, height, format})
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(word >> (8 * b)));
    out.insert(out.end(), texels.begin(), texels.end());
    return out;
}

class GLTextureTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The global console is saved and swapped for the capture so console_.Has can see what
        // texture code prints; TearDown puts the saved one back.
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start();
    }
    void TearDown() override {
        // Kept textures are freed while the recording device still runs, and the capability
        // override is cleared, so no test's textures or limits carry into the next.
        for (GLTexture* t : made_) GLTexture::Free(t);
        RecordingDevice_Stop();
        GL_OverrideCapabilities(nullptr);
        MainConsole = saved_;
        EngineTest::TearDown();
    }
    GLTexture* Keep(GLTexture* t) {
        made_.push_back(t);
        return t;
    }
    // The recorded texture behind a GL name.
    static const RecordedTexture& Recorded(const GLTexture* t) {
        // at throws when the GL name was never recorded, which fails the test instead of reading a
        // missing entry.
        return Recorder().textures.at(static_cast<unsigned>(t->glName));
    }

    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
    std::vector<GLTexture*> made_;
};

TEST_F(GLTextureTest, ImageKindsGiveSizeAndFormatWithoutTouchingTheGpu) {
    const std::vector<uint8_t> png = image_fixtures::Png(3, 2, PNG_COLOR_TYPE_RGBA, 8, std::vector<uint8_t>(24, 0x7F));
    const std::vector<uint8_t> raw32 = Raw(2, 1, 0, std::vector<uint8_t>(8, 1));
    const std::vector<uint8_t> raw16 = Raw(2, 2, 1, std::vector<uint8_t>(8, 1));
    std::vector<uint8_t> pvr(52, 0);
    pvr[4] = 5;   // height
    pvr[8] = 7;   // width
    std::memcpy(pvr.data() + 44, "PVR!", 4);
    // Six bytes match no header, so this case checks the fallback: 0 x 0 at 16 bits with format 9,
    // the same value passed as the fourth argument at creation.
    const std::vector<uint8_t> junk = {1, 2, 3, 4, 5, 6};
    struct Case {
        const char* what;
        const std::vector<uint8_t>& data;
        int width, height, bits, format;
    };
    const Case cases[] = {
        {"png", png, 3, 2, 32, kTextureFormatRGBA8},   {"raw 32-bit", raw32, 2, 1, 32, kTextureFormatRGBA8},
        {"raw 16-bit", raw16, 2, 2, 16, kTextureFormatRGBA4}, {"pvr", pvr, 7, 5, 32, kTextureFormatRGBA8},
        {"unknown", junk, 0, 0, 16, 9},
    };
    // Cleared first so the upload count at the end covers only the creations in the loop.
    Recorder().ClearCalls();
    for (const Case& c : cases) {
        GLTextureInfo info;
        GLTexture* t = Keep(GLTexture_CreateFromData(c.data.data(), static_cast<int32_t>(c.data.size()), &info, 9, true));
        EXPECT_EQ(info.width, c.width) << c.what;
        EXPECT_EQ(info.height, c.height) << c.what;
        EXPECT_EQ(info.bitsPerPixel, c.bits) << c.what;
        EXPECT_EQ(t->format, c.format) << c.what;
        EXPECT_FALSE(t->OnGPU()) << c.what;
        EXPECT_EQ(t->texturePageId, -1);
    }
    // Creation only parses headers: no case reaches TexImage2D, which matches OnGPU being false
    // for each.
    EXPECT_EQ(Recorder().Count("TexImage2D"), 0);
}

TEST_F(GLTextureTest, RawTexelsPastTheDataAreNeverRead) {
    // Claims 64 x 64 texels but carries 8 bytes: a record of size 0 with no
    // image, and binding it uploads nothing from the data.
    const std::vector<uint8_t> raw = Raw(64, 64, 0, std::vector<uint8_t>(8, 0xAB));
    // The data is copied into a heap block of exactly its size, so a read toward the 64 * 64 * 4 =
    // 16384 bytes the header claims would leave the allocation.
    auto block = std::make_unique<uint8_t[]>(raw.size());
    std::memcpy(block.get(), raw.data(), raw.size());
    GLTexture* t = Keep(GLTexture_CreateFromData(block.get(), static_cast<int32_t>(raw.size()), nullptr, 6, true));
    EXPECT_EQ(t->width, 0);
    EXPECT_EQ(t->image, nullptr);
    // By the time of the bind the console holds the shortfall message: 8 bytes against the 16384
    // the header asks for.
    GLTexture_Bind(0, t);
    EXPECT_TRUE(console_.Has("FAILED: RAW texture data shorter than its size."));
}

TEST_F(GLTextureTest, UploadsOfRawPngAndBlankTextures) {
    const std::vector<uint8_t> texels = {10, 20, 30, 40, 50, 60, 70, 80};
    const std::vector<uint8_t> raw = Raw(2, 1, 0, texels);
    const std::vector<uint8_t> raw16 = Raw(1, 1, 1, {0x21, 0x43});
    const std::vector<uint8_t> png =
        image_fixtures::Png(1, 1, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4});
    GLTexture* a = Keep(GLTexture_CreateFromData(raw.data(), static_cast<int32_t>(raw.size()), nullptr, 6, true));
    GLTexture* b = Keep(GLTexture_CreateFromData(raw16.data(), static_cast<int32_t>(raw16.size()), nullptr, 6, true));
    GLTexture* c = Keep(GLTexture_CreateFromData(png.data(), static_cast<int32_t>(png.size()), nullptr, 6, true));
    GLTexture* d = Keep(GLTexture_CreateBlank(3, 2, 0, kTextureFormatRGBA8));
    // Creation made no uploads, so after this clear exactly the four from the binds remain, in the
    // order a, b, c, d.
    Recorder().ClearCalls();
    for (GLTexture* t : {a, b, c, d}) GLTexture_Bind(1, t);
    const auto uploads = Recorder().Named("TexImage2D");
    ASSERT_EQ(uploads.size(), 4u);
    // level, width, height, internal format, format, type
    EXPECT_EQ(uploads[0].args, (std::vector<double>{0, 2, 1, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE}));
    // The 16-bit image keeps its 2 bytes per texel and is sent with the 4-4-4-4 type instead of
    // being widened to bytes.
    EXPECT_EQ(uploads[1].args, (std::vector<double>{0, 1, 1, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}));
    EXPECT_EQ(uploads[2].args, (std::vector<double>{0, 1, 1, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE}));
    // Only the blank texture uses the sized GL_RGBA8 internal format.
    EXPECT_EQ(uploads[3].args, (std::vector<double>{0, 3, 2, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE}));
    EXPECT_EQ(Recorded(a).pixels, texels);
    EXPECT_EQ(Recorded(c).pixels, (std::vector<uint8_t>{1, 2, 3, 4}));
    // A blank 3 x 2 texture uploads 3 * 2 * 4 = 24 zero bytes.
    EXPECT_EQ(Recorded(d).pixels, std::vector<uint8_t>(24, 0));
    EXPECT_EQ(b->format, kTextureFormatRGBA4);
    // 3 x 2 has sides that are not powers of two and is flagged; 2 x 1 has powers of two on both
    // sides and is not.
    EXPECT_NE(d->flags & kTextureFlagNotPowerOfTwo, 0u);
    EXPECT_EQ(a->flags & kTextureFlagNotPowerOfTwo, 0u);
    // b, the 16-bit image, is left out of the level-0 flag check.
    for (GLTexture* t : {a, c, d}) EXPECT_NE(t->flags & kTextureFlagLevel0, 0u);
}

TEST_F(GLTextureTest, MipChainsAverageTheLevelAbove) {
    struct Case {
        int width, height;
        std::vector<uint8_t> level0;
        // Every level after 0: width, height, texels.
        std::vector<std::tuple<int, int, std::vector<uint8_t>>> levels;
    };
    std::vector<uint8_t> eight;  // 8 x 2: red channel 0, 10, ..., 150; others 0, alpha 255
    for (int i = 0; i < 16; ++i) eight.insert(eight.end(), {static_cast<uint8_t>(i * 10), 0, 0, 255});
    // In the first case level 1 averages pairs: (10 + 20) / 2 = 15, (20 + 40) / 2 = 30, (30 + 60)
    // / 2 = 45, and (41 + 80) / 2 = 60.5 comes out as 60, so averages truncate. In the second case
    // the 4 x 1 level halves along x only: (45 + 65) / 2 = 55 and (85 + 105) / 2 = 95, then (55 +
    // 95) / 2 = 75, with alpha staying 255.
    const Case cases[] = {
        {2, 1, {10, 20, 30, 41, 20, 40, 60, 80}, {{1, 1, {15, 30, 45, 60}}}},
        // Row 0: 0..70, row 1: 80..150; 2 x 2 blocks average to 45, 65, 85, 105.
        {8, 2, eight, {{4, 1, {45, 0, 0, 255, 65, 0, 0, 255, 85, 0, 0, 255, 105, 0, 0, 255}},
                       {2, 1, {55, 0, 0, 255, 95, 0, 0, 255}},
                       {1, 1, {75, 0, 0, 255}}}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> raw = Raw(static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height), 0, c.level0);
        GLTexture* t = Keep(GLTexture_CreateFromData(raw.data(), static_cast<int32_t>(raw.size()), nullptr, 6, true));
        // Upload is called directly, without a bind, and the checks after it expect the texture on
        // the GPU with a chain.
        t->Upload(true, 1);
        ASSERT_TRUE(t->OnGPU());
        EXPECT_NE(t->flags & kTextureFlagHasMips, 0u);
        const RecordedTexture& r = Recorded(t);
        // One recorded level for each expected level, plus level 0.
        ASSERT_EQ(r.levels.size(), c.levels.size() + 1) << c.width;
        int level = 1;
        std::vector<std::vector<double>> sizes;
        // The level, width and height of each mip upload in this case's TexImage2D calls are
        // collected; each expected level must match one of them.
        for (const auto& call : Recorder().Named("TexImage2D"))
            if (call.args[0] >= 1) sizes.push_back({call.args[0], call.args[1], call.args[2]});
        for (const auto& [w, h, texels] : c.levels) {
            EXPECT_EQ(r.levels[static_cast<size_t>(level)], texels) << c.width << " level " << level;
            EXPECT_NE(std::find(sizes.begin(), sizes.end(), std::vector<double>{double(level), double(w), double(h)}),
                      sizes.end());
            ++level;
        }
        // Cleared so the next case's size search sees only its own uploads.
        Recorder().ClearCalls();
    }
}

TEST_F(GLTextureTest, MipStateFollowsTheStageMode) {
    const std::vector<uint8_t> raw = Raw(2, 2, 0, std::vector<uint8_t>(16, 0x40));
    const std::vector<uint8_t> raw16 = Raw(2, 2, 1, std::vector<uint8_t>(8, 0x40));
    GLTexture* t = Keep(GLTexture_CreateFromData(raw.data(), static_cast<int32_t>(raw.size()), nullptr, 6, true));
    GLTexture* four = Keep(GLTexture_CreateFromData(raw16.data(), static_cast<int32_t>(raw16.size()), nullptr, 6, true));
    // Each bind first writes the stage-0 mip mode and applies it, so GLTexture_Bind acts under the
    // new mode.
    auto bindWithMode = [](GLTexture* texture, int mode) {
        RenderStateCache::SetSamplerState(0, SS_MIPENABLE, mode);
        RenderStateCache::ApplyDirty();
        GLTexture_Bind(0, texture);
    };
    bindWithMode(t, 1);
    EXPECT_NE(t->flags & kTextureFlagHasMips, 0u);
    const int32_t first = t->glName;
    // Mode 0 after mips: unloaded and uploaded again without them.
    bindWithMode(nullptr, 0);
    bindWithMode(t, 0);
    EXPECT_EQ(t->flags & kTextureFlagHasMips, 0u);
    // A new GL name shows the texture was freed and created again, not changed in place.
    EXPECT_NE(t->glName, first);
    // Mode 2 builds a chain only where the texture wants one.
    bindWithMode(nullptr, 2);
    bindWithMode(t, 2);
    EXPECT_EQ(t->flags & kTextureFlagHasMips, 0u);
    // The want flag is set by hand; the unbind and bind that follow let mode 2 act on it.
    t->flags |= kTextureFlagWantMips;
    bindWithMode(nullptr, 2);
    bindWithMode(t, 2);
    EXPECT_NE(t->flags & kTextureFlagHasMips, 0u);
    // A 16-bit raw image never gets a chain, whatever the stage asks.
    bindWithMode(four, 1);
    EXPECT_EQ(four->flags & kTextureFlagHasMips, 0u);
    // Only level 0 is recorded for the 16-bit texture.
    EXPECT_EQ(Recorded(four).levels.size(), 1u);
}

TEST_F(GLTextureTest, BlankSidesRoundUpWithoutNonPowerOfTwoSupport) {
    GLCapabilities caps = GL_Capabilities();
    // The override copies the real capabilities with non-power-of-two support off, so blank sides
    // round up: 100 to 128 and 60 to 64.
    caps.nonPowerOfTwo = false;
    GL_OverrideCapabilities(&caps);
    GLTexture* t = Keep(GLTexture_CreateBlank(100, 60, 0, kTextureFormatRGBA8));
    EXPECT_EQ(t->width, 128);
    EXPECT_EQ(t->height, 64);
    GLTextureInfo info;
    const uint32_t texels[2] = {0xFF0000FFu, 0xFF00FF00u};
    GLTexture* p = Keep(GLTexture_CreateFromPixels(reinterpret_cast<const uint8_t*>(texels), 2, 1, &info));
    // A 2 x 1 image already has power-of-two sides, so its size comes through as given.
    EXPECT_EQ(info.width, 2);
    // With a 64 limit added, a side of 100 is held to 64 while 3 rounds up to 4.
    caps.maxTextureSize = 64;
    GL_OverrideCapabilities(&caps);
    GLTexture* capped = Keep(GLTexture_CreateBlank(100, 3, 0, kTextureFormatRGBA8));
    EXPECT_EQ(capped->width, 64);
    EXPECT_EQ(capped->height, 4);
    // A zero side: a record of size 0 and nothing else.
    GLTexture* empty = Keep(GLTexture_CreateBlank(0, 5, kTextureCreateTarget, kTextureFormatRGBA8));
    EXPECT_EQ(empty->width, 0);
    EXPECT_FALSE(empty->OnGPU());
    EXPECT_EQ(empty->pixels, nullptr);
    (void)p;
}

TEST_F(GLTextureTest, SamplerValuesReachGlOnlyWhenTheyChange) {
    GLTexture* t = Keep(GLTexture_CreateBlank(2, 2, 0, kTextureFormatRGBA8));
    GLTexture_Bind(0, t);
    Recorder().ClearCalls();
    GLTexture_ApplySampler();
    EXPECT_EQ(Recorder().Count("TexParameteri"), 0);  // the serial has not moved
    // Whichever value differs from the current one is chosen, so the set is a real change; the
    // expectation maps 1 to clamp-to-edge and 0 to repeat.
    const int32_t repeat = RenderStateCache::GetSamplerState(0, SS_ADDRESSU) == 1 ? 0 : 1;
    RenderStateCache::SetSamplerState(0, SS_ADDRESSU, repeat);
    // Applying the dirty state sends the change to GL for the texture already bound, with no
    // further bind.
    RenderStateCache::ApplyDirty();
    const auto calls = Recorder().Named("TexParameteri");
    ASSERT_EQ(calls.size(), 1u);  // only the value that changed
    EXPECT_EQ(calls[0].args, (std::vector<double>{GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                                                  repeat == 1 ? double(GL_CLAMP_TO_EDGE) : double(GL_REPEAT)}));
}

TEST_F(GLTextureTest, ARenderTargetBeingDrawnIntoIsNotBoundForSampling) {
    GLTexture* target = Keep(GLTexture_CreateBlank(4, 4, kTextureCreateTarget, kTextureFormatRGBA8));
    GLTexture* other = Keep(GLTexture_CreateBlank(2, 2, 0, kTextureFormatRGBA8));
    // A render target gets a framebuffer at creation, unlike the plain blank.
    ASSERT_GE(target->framebuffer, 0);
    GLTexture_Bind(0, other);
    // While target is the drawing surface, binding it for sampling is refused and stage 0 keeps
    // other.
    ASSERT_TRUE(Framebuffer_Push());
    ASSERT_TRUE(Framebuffer_SetTarget(0, target));
    GLTexture_Bind(0, target);
    EXPECT_TRUE(console_.Has("Trying to set texture that is also bound as surface - bailing...\n"));
    EXPECT_EQ(GLTexture_BoundAt(0), other);
    // Once the framebuffer stack is popped, the same bind goes through.
    ASSERT_TRUE(Framebuffer_Pop());
    GLTexture_Bind(0, target);
    EXPECT_EQ(GLTexture_BoundAt(0), target);
}

TEST_F(GLTextureTest, WritePixelsClipsAndKeepsTheSourceRowLength) {
    GLTexture* t = Keep(GLTexture_CreateBlank(4, 4, 0, kTextureFormatRGBA8));
    GLTexture_Bind(0, t);
    // Three texels wide and two rows deep at four bytes each; this row length stays the source
    // stride even when the write is clipped.
    const std::vector<uint8_t> rows(3 * 2 * 4, 0x55);
    Recorder().ClearCalls();
    GLTexture::WritePixels(rows.data(), t, 0, 0, 3, 2);
    // Inside the texture, the 3 x 2 write is a single sub-image call.
    EXPECT_EQ(Recorder().Named("TexSubImage2D").size(), 1u);
    Recorder().ClearCalls();
    GLTexture::WritePixels(rows.data(), t, 2, 3, 3, 2);  // clipped to 2 x 1: row by row
    const auto calls = Recorder().Named("TexSubImage2D");
    ASSERT_EQ(calls.size(), 1u);
    // The arguments are level, x, y, width and height: 4 - 2 = 2 texels wide and 4 - 3 = 1 row
    // high.
    EXPECT_EQ(calls[0].args, (std::vector<double>{0, 2, 3, 2, 1}));
    // UpdateRect needs a pixel copy.
    const std::vector<uint8_t> png = image_fixtures::Png(1, 1, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4});
    GLTexture* image = Keep(GLTexture_CreateFromData(png.data(), static_cast<int32_t>(png.size()), nullptr, 6, true));
    EXPECT_FALSE(image->UpdateRect(0, 0, 1, 1));
    EXPECT_TRUE(t->UpdateRect(-5, -5, 2, 2));  // clipped to nothing: true, nothing done
}

}  // namespace

}  // namespace gfx_gl_texture_test
