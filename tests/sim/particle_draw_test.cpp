// Drawing particle systems on the recording device: the six batch vertices
// of a shape particle, rotation, one flush per change of texture or blend
// mode, the draw order, automatic drawing, what ends or skips a pass,
// sprite frames, and the built-in shape images.
#include <cmath>

#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/gfx/builtin_textures.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/sim/particle_fixture.h"

namespace sim_particle_draw_test {

using namespace particle_test;

namespace {

constexpr int kDisk = 1, kStar = 4;

class ParticleDrawTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        RecordingDevice_Start(640, 480);
        Texture_InitBuiltins();
        ParticleShapes_CreateBuiltin();
        Graphics_SetBlendMode(0);
        // The batch's memory grows on first use; let it, so that only
        // texture and state changes flush in the tests.
        Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, sizeof(BatchVertex), 3000);
        Batch_Reset();
        Batch_Flush();
        Recorder().ClearCalls();
        sys_ = ParticleSystem_Create(-1, true);
    }
    void TearDown() override {
        Batch_Reset();
        Sprite_FreeAll();
        Particles_Shutdown();
        RecordingDevice_Stop();
        ParticleTest::TearDown();
    }
    int32_t Type(int32_t shape, bool additive = false) {
        const int32_t t = ParticleType_Create();
        ParticleType_SetShape(t, shape);
        ParticleType_SetBlend(t, additive);
        return t;
    }
    static const BatchVertex* Vertices() { return reinterpret_cast<const BatchVertex*>(Batch_Memory()); }
    // Vertex counts of the draws made so far, in order.
    static std::vector<int> Draws() {
        std::vector<int> out;
        for (const RecordedCall& c : Recorder().Named("DrawArrays")) out.push_back(static_cast<int>(c.args[2]));
        return out;
    }
    int32_t sys_ = -1;
};

TEST_F(ParticleDrawTest, AShapeParticleIsTwoTrianglesOfItsShapeTexture) {
    const int32_t t = Type(kDisk);
    ParticleType_SetScale(t, 2, 1);
    ParticleType_SetAlpha1(t, 0.5f);
    ParticleType_SetColor1(t, 0x123456);
    Particles_Create(sys_, t, 1, 10.7f, 20.2f);
    ParticleSystem_SetPosition(sys_, 5, 0);
    Graphics_SetDepth(0);
    ParticleSystem_DrawIt(sys_);
    ASSERT_EQ(Batch_VertexCount(), 6);
    EXPECT_EQ(Batch_Texture(), ParticleShapes_Texture(kDisk));
    ASSERT_NE(Batch_Texture(), nullptr);
    EXPECT_EQ(Batch_Texture()->width, 64);
    // (15.7, 20.2) truncated to (15, 20); half sizes 64 and 32.
    const float expected[6][4] = {{-49, -12, 0, 0}, {79, -12, 1, 0}, {79, 52, 1, 1},
                                  {79, 52, 1, 1},   {-49, 52, 0, 1}, {-49, -12, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        const BatchVertex& v = Vertices()[i];
        EXPECT_EQ(v.x, expected[i][0]) << i;
        EXPECT_EQ(v.y, expected[i][1]) << i;
        EXPECT_EQ(v.u, expected[i][2]) << i;
        EXPECT_EQ(v.v, expected[i][3]) << i;
        EXPECT_EQ(v.colour, 0x7F123456u) << i;
        EXPECT_EQ(v.z, Graphics_GetDepth()) << i;
    }
}

TEST_F(ParticleDrawTest, ARotatedParticleTurnsItsCornersAndATinyAngleDoesNot) {
    const int32_t t = Type(kDisk);
    ParticleType_SetOrientation(t, 90, 90, 0, 0, false);
    Particles_Create(sys_, t, 1, 100, 100);
    ParticleSystem_DrawIt(sys_);
    // Top-left (-32, -32) turned a quarter: (X + dy, Y - dx).
    EXPECT_NEAR(Vertices()[0].x, 68.0f, 1e-3);
    EXPECT_NEAR(Vertices()[0].y, 132.0f, 1e-3);
    Batch_Reset();
    ParticleType_SetOrientation(t, 0.00005f, 0.00005f, 0, 0, false);
    Particles_Clear(sys_);
    Particles_Create(sys_, t, 1, 100, 100);
    ParticleSystem_DrawIt(sys_);
    EXPECT_EQ(Vertices()[0].x, 68.0f);
    EXPECT_EQ(Vertices()[0].y, 68.0f);
    EXPECT_EQ(Vertices()[1].x, 132.0f);
}

TEST_F(ParticleDrawTest, OneFlushPerChangeOfTextureOrBlendMode) {
    const int32_t disk = Type(kDisk), star = Type(kStar), glow = Type(kDisk, true);
    for (int32_t t : {disk, disk, star, star, disk}) Particles_Create(sys_, t, 1, 50, 50);
    ParticleSystem_DrawIt(sys_);
    Batch_Flush();
    EXPECT_EQ(Draws(), (std::vector<int>{12, 12, 6}));
    // Additive particles draw apart; the mode is normal again afterwards.
    Recorder().ClearCalls();
    Particles_Clear(sys_);
    for (int32_t t : {disk, glow, glow, disk, disk}) Particles_Create(sys_, t, 1, 50, 50);
    ParticleSystem_DrawIt(sys_);
    EXPECT_EQ(RenderState_Get(RS_DESTBLEND), 6);
    Batch_Flush();
    EXPECT_EQ(Draws(), (std::vector<int>{6, 12, 12}));
    // A pass of additive particles only leaves the mode normal too.
    Particles_Clear(sys_);
    Particles_Create(sys_, glow, 2, 50, 50);
    ParticleSystem_DrawIt(sys_);
    EXPECT_EQ(RenderState_Get(RS_DESTBLEND), 6);
}

TEST_F(ParticleDrawTest, DrawOrderAndAutomaticDraw) {
    const int32_t t = Type(kDisk);
    Particles_Create(sys_, t, 1, 100, 100);
    Particles_Create(sys_, t, 1, 300, 100);
    Call("part_system_draw_order", {double(sys_), 0});
    ParticleSystem_Draw(sys_);
    ASSERT_EQ(Batch_VertexCount(), 12);
    EXPECT_EQ(Vertices()[0].x, 268.0f) << "the newest first";
    Batch_Reset();
    Call("part_system_automatic_draw", {double(sys_), 0});
    ParticleSystem_Draw(sys_);
    EXPECT_EQ(Batch_VertexCount(), 0);
    Call("part_system_drawit", {double(sys_)});
    EXPECT_EQ(Batch_VertexCount(), 12);
}

// Mended: a particle with no life left used to end the pass, and the
// particles behind it were not drawn that frame.
TEST_F(ParticleDrawTest, AParticleWithoutLifeIsSkippedButABadShapeEndsThePass) {
    const int32_t t = Type(kDisk), dead = Type(kDisk);
    ParticleType_SetLife(dead, 0, 0);
    for (int32_t type : {t, dead, t}) Particles_Create(sys_, type, 1, 50, 50);
    ParticleSystem_DrawIt(sys_);
    EXPECT_EQ(Batch_VertexCount(), 12);
    // A shape outside 0 .. 13 (negative ones included) stops the pass there.
    const int32_t bad = Type(kDisk);
    for (int32_t shape : {14, -1}) {
        Batch_Reset();
        Particles_Clear(sys_);
        ParticleType_SetShape(bad, shape);
        for (int32_t type : {t, bad, t}) Particles_Create(sys_, type, 1, 50, 50);
        ParticleSystem_DrawIt(sys_);
        EXPECT_EQ(Batch_VertexCount(), 6) << shape;
    }
    // A particle whose type is gone is skipped.
    Batch_Reset();
    ParticleType_Destroy(bad);
    ParticleSystem_DrawIt(sys_);
    EXPECT_EQ(Batch_VertexCount(), 12);
}

TEST_F(ParticleDrawTest, SpriteParticlesPickTheirFrameFromAgeAndLife) {
    const int32_t page = TexturePage_CreateBlank(64, 16, false, 0, 0);
    static TexturePageEntry entries[3];
    for (int16_t i = 0; i < 3; ++i)
        entries[i] =
            TexturePageEntry{static_cast<int16_t>(16 * i), 0, 16, 16, 0, 0, 16, 16, 16, 16, static_cast<int16_t>(page)};
    CSprite s{16, 16, 0, 0, 3};
    for (auto& e : entries) s.frames.push_back(&e);
    s.ComputeCullRadius();
    const int32_t sprite = Sprite_Add(std::move(s), "spr_three");
    Graphics_SetVisibleBounds(0, 0, 640, 480, 0);
    struct Case {
        bool animate, stretch;
        int32_t ages;
        float u0;  // left edge of the frame drawn
    } cases[] = {
        {false, false, 4, 0.0f},  // the start frame
        {true, false, 4, 0.25f},  // frame 4 of 3 wraps to 1
        {true, true, 4, 0.25f},   // 4 x 3 / 10 = 1
        {true, true, 7, 0.5f},    // 7 x 3 / 10 = 2
    };
    for (const Case& c : cases) {
        const int32_t t = ParticleType_Create();
        ParticleType_SetSprite(t, sprite, c.animate, c.stretch, false);
        ParticleType_SetLife(t, 10, 10);
        Particles_Clear(sys_);
        Particles_Create(sys_, t, 1, 40, 8);
        for (int32_t i = 0; i < c.ages; ++i) ParticleSystem_Update(sys_);
        Batch_Reset();
        ParticleSystem_DrawIt(sys_);
        ASSERT_EQ(Batch_VertexCount(), 6);
        EXPECT_FLOAT_EQ(Vertices()[0].u, c.u0) << c.animate << c.stretch << c.ages;
    }
}

TEST_F(ParticleDrawTest, TheBuiltInShapesAreWhiteAndDrawnInTheirAlpha) {
    // The alpha channel of each 64 x 64 shape image: its largest value, how
    // many pixels are not empty and how many are opaque.
    struct Stats {
        int maxAlpha = 0, nonEmpty = 0, opaque = 0;
        bool white = true;
    };
    auto stats = [](int shape) {
        int32_t size = 0;
        const uint8_t* entry = Texture_BuiltinEntry(shape + 1, &size);
        Stats s;
        EXPECT_EQ(size, 16 + 64 * 64 * 4);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry), 4), "RAW ");
        for (int i = 0; i < 64 * 64; ++i) {
            const uint8_t* p = entry + 16 + 4 * i;
            s.white = s.white && p[0] == 255 && p[1] == 255 && p[2] == 255;
            s.maxAlpha = std::max<int>(s.maxAlpha, p[3]);
            s.nonEmpty += p[3] != 0 ? 1 : 0;
            s.opaque += p[3] == 255 ? 1 : 0;
        }
        return s;
    };
    for (int shape = 0; shape < kParticleShapeCount; ++shape) EXPECT_TRUE(stats(shape).white) << shape;
    const Stats pixel = stats(0), square = stats(2), line = stats(3), star = stats(4), circle = stats(5);
    EXPECT_EQ(pixel.nonEmpty, 13);
    EXPECT_EQ(pixel.opaque, 1);
    EXPECT_EQ(square.opaque, 64 * 64);
    EXPECT_EQ(line.opaque, 64 * 8);
    EXPECT_EQ(star.maxAlpha, 222);
    EXPECT_EQ(circle.maxAlpha, 206);
    // The circle is empty inside.
    int32_t size = 0;
    const uint8_t* c = Texture_BuiltinEntry(6, &size);
    EXPECT_EQ(c[16 + 4 * (32 * 64 + 32) + 3], 0);
    const Stats explosion = stats(10), snow = stats(13);
    EXPECT_GT(explosion.opaque, 0);
    EXPECT_LT(explosion.opaque, explosion.nonEmpty / 4);
    EXPECT_GT(snow.opaque, 100);
}

}  // namespace

}  // namespace sim_particle_draw_test
