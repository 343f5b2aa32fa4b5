// Drawing physics particles with a sprite through the vertex batch on the
// recording device: which particles are drawn, each quad's corners, texture
// coordinates and colour, the scaled and turned variant, and what draws
// nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/foundation/console.h"
#include "engine/gfx/builtin_textures.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/room/room.h"
#include "engine/script/builtin_registry.h"
#include "engine/sim/physics.h"
#include "engine/sim/physics_particles.h"
#include "engine/sim/simulation.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/instance/instance_fixture.h"

namespace sim_physics_particle_draw_test {

namespace {

// A four-frame sprite of 16 x 16 images on a 64 x 16 page, origin (8, 4);
// each image is trimmed to 12 x 14 at offset (2, 1).
class PhysicsParticleDrawTest : public inst_test::InstanceTest {
protected:
    // Each test gets a recording device, a triangle-list batch of up to 3000 vertices, the room
    // made current with a physics world and captured console, and one sprite named spr_drop whose
    // four frames sit side by side on a blank page; the draw depth is 0.
    void SetUp() override {
        InstanceTest::SetUp();
        int32_t id = -1;
        // Builtins are registered only when not yet found, so repeated SetUp calls do not register
        // them twice.
        if (!Function_Find("physics_world_create", &id)) InitPhysicsFunctions();
        RecordingDevice_Start(640, 480);
        Texture_InitBuiltins();
        Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, sizeof(BatchVertex), 3000);
        Batch_Reset();
        Batch_Flush();
        Room_SetCurrent(&room_);
        Room_CurrentInstances = &room_;
        saved_ = MainConsole;
        MainConsole = &console_;
        room_.physicsWorld = new CPhysicsWorld(30, 0.1f);
        page_ = TexturePage_CreateBlank(64, 16, false, 0, 0);
        for (int16_t i = 0; i < 4; ++i) {
            // Frame i takes the 16 x 16 region starting at x = 16i of the page, with the trim
            // described above.
            entries_[i] = TexturePageEntry{static_cast<int16_t>(16 * i), 0, 16, 16, 2, 1, 12, 14, 16, 16,
                                           static_cast<int16_t>(page_)};
        }
        CSprite s{16, 16, 8, 4, 4};
        for (auto& e : entries_) s.frames.push_back(&e);
        sprite_ = Sprite_Add(std::move(s), "spr_drop");
        Graphics_SetDepth(0);
    }
    void TearDown() override {
        Batch_Reset();
        Sprite_FreeAll();
        delete room_.physicsWorld;
        room_.physicsWorld = nullptr;
        Room_SetCurrent(nullptr);
        Room_CurrentInstances = nullptr;
        MainConsole = saved_;
        RecordingDevice_Stop();
        InstanceTest::TearDown();
    }
    // Passes every argument as a real number and returns the numeric result of the builtin.
    static double Call(const char* name, std::vector<double> args) {
        std::vector<ScriptValue> values;
        for (double a : args) values.push_back(ScriptValue::Real(a));
        return test_support::CallNum(name, std::move(values));
    }
    // A particle at (x, y) pixels.
    static void Particle(uint32_t flags, double x, double y, double colour, double alpha, int32_t category) {
        // The particle is made with zero velocity, so it stays at (x, y) until drawn.
        Call("physics_particle_create", {double(flags), x, y, 0, 0, colour, alpha, double(category)});
    }
    static const BatchVertex* Vertices() { return reinterpret_cast<const BatchVertex*>(Batch_Memory()); }
    // The left edge of each quad drawn, in order.
    static std::vector<int> QuadLefts() {
        std::vector<int> out;
        // Each quad is six vertices, and vertex 0 of each is its top-left corner, rounded to a
        // whole pixel.
        for (int q = 0; q < Batch_VertexCount() / 6; ++q) out.push_back(static_cast<int>(std::lround(Vertices()[6 * q].x)));
        return out;
    }

    CRoom room_;
    int32_t page_ = -1, sprite_ = -1;
    TexturePageEntry entries_[4] = {};
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(PhysicsParticleDrawTest, EachSelectedParticleIsAQuadOfTheFrameInItsOwnColour) {
    // Left edges land at x + (2 - 8): 94, 194, 294, 394.
    Particle(0, 100, 50, 0x112233, 0.5, 0);
    Particle(2, 200, 50, 0xFFFFFF, 1.0, 5);
    Particle(4, 300, 50, 0xFFFFFF, 1.0, 5);
    Particle(6, 400, 50, 0xFFFFFF, 1.0, 9);
    struct Case {
        uint32_t mask;
        int32_t category;
        std::vector<int> lefts;
    } cases[] = {
        {2, 0, {94, 194, 394}},        // flags 0 always, and any shared bit
        {4, 0, {94, 294, 394}},
        {6, 5, {194, 294}},            // only category 5; flags 0 is category 0
        {1, 0, {94}},
        {1, 7, {}},                    // nothing selected: nothing reserved
        {0xFFFFFFFF, 0, {94, 194, 294, 394}},
    };
    for (const Case& c : cases) {
        Batch_Reset();
        // Arguments: mask, category, sprite, frame. A particle is drawn when category 0 is asked
        // for or its category matches, and its flags are 0 or share a bit with the mask; the 400
        // particle, of category 9, shows that category 0 picks every category.
        Call("physics_particle_draw", {double(c.mask), double(c.category), double(sprite_), -1});
        EXPECT_EQ(QuadLefts(), c.lefts) << c.mask << " " << c.category;
    }

    // The first particle's quad with frame -1, that is frame 3.
    Batch_Reset();
    Call("physics_particle_draw", {1, 0, double(sprite_), -1});
    // Mask 1 picks only the particle with flags 0.
    ASSERT_EQ(Batch_VertexCount(), 6);
    EXPECT_EQ(Batch_Texture(), TexturePage_GetTexture(page_));
    // The corners use the 12 x 14 trim: left 100 + 2 - 8 = 94, top 50 + 1 - 4 = 47, right 94 + 12
    // = 106, bottom 47 + 14 = 61.
    const float l = 94, t = 47, r = 106, b = 61;
    // The u values span frame 3's whole 16-pixel region of the 64-pixel page, 48 / 64 = 0.75 to 64
    // / 64 = 1, and v spans the full height of the page, 0 to 1.
    const float expected[6][4] = {{l, t, 0.75f, 0}, {r, t, 1, 0}, {r, b, 1, 1}, {r, b, 1, 1}, {l, b, 0.75f, 1}, {l, t, 0.75f, 0}};
    for (int i = 0; i < 6; ++i) {
        const BatchVertex& v = Vertices()[i];
        EXPECT_NEAR(v.x, expected[i][0], 1e-3) << i;
        EXPECT_NEAR(v.y, expected[i][1], 1e-3) << i;
        EXPECT_FLOAT_EQ(v.u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v.v, expected[i][3]) << i;
        // An alpha of 0.5 becomes 0x7F in the top byte, and the colour is kept in the low three
        // bytes.
        EXPECT_EQ(v.colour, 0x7F112233u) << "the particle's colour and alpha";
        EXPECT_EQ(v.z, Graphics_GetDepth()) << "the current draw depth";
    }
}

TEST_F(PhysicsParticleDrawTest, TheExtendedDrawScalesTurnsAndColoursEveryQuadAlike) {
    Particle(0, 100, 50, 0x112233, 0.5, 0);
    Particle(0, 300, 50, 0x445566, 0.1, 0);
    // Extents: u = (8 - 2) x 2 = 12, v = (4 - 1) x 3 = 9, right = 12 x 2 - 12
    // = 12, bottom = 14 x 3 - 9 = 33.
    const float ox[6] = {-12, 12, 12, 12, -12, -12};
    const float oy[6] = {-9, -9, 33, 33, 33, -9};
    struct Case {
        double angle, colour, alpha;
        uint32_t vertexColour;
    } cases[] = {
        {0, 0xAABBCCDD, 0.5, 0x7FBBCCDDu},  // only the colour's low three bytes
        {90, 0x0000FF, 2.0, 0xFF0000FFu},     // alpha above one is clamped
        {0.03, 0xFFFFFF, -1, 0x00FFFFFFu},    // below a thousandth of a radian: not turned
        {-30, 0x123456, 1, 0xFF123456u},
    };
    for (const Case& c : cases) {
        Batch_Reset();
        // Arguments: mask 2, category 0, sprite, frame 0, x scale 2, y scale 3, angle in degrees,
        // colour, alpha; both particles have flags 0, so both are drawn.
        Call("physics_particle_draw_ext", {2, 0, double(sprite_), 0, 2, 3, c.angle, c.colour, c.alpha});
        ASSERT_EQ(Batch_VertexCount(), 12) << c.angle;
        const double a = c.angle * M_PI / 180.0;
        // 0.03 degrees is about 0.00052 radians, under the 0.001 threshold, so that case is drawn
        // unturned.
        const bool turned = std::fabs(a) >= 0.001;
        for (int q = 0; q < 2; ++q) {
            const float px = q == 0 ? 100 : 300, py = 50;
            for (int i = 0; i < 6; ++i) {
                const BatchVertex& v = Vertices()[6 * q + i];
                // The turn keeps the particle's point fixed and turns the corner offsets
                // counterclockwise on a screen whose y grows downward.
                const double x = turned ? px + ox[i] * std::cos(a) + oy[i] * std::sin(a) : px + ox[i];
                const double y = turned ? py - ox[i] * std::sin(a) + oy[i] * std::cos(a) : py + oy[i];
                EXPECT_NEAR(v.x, x, 1e-3) << c.angle << " corner " << i;
                EXPECT_NEAR(v.y, y, 1e-3) << c.angle << " corner " << i;
                EXPECT_EQ(v.colour, c.vertexColour) << c.angle;
            }
            // Frame 0 ends at 16 pixels of the 64-pixel page, so u is 16 / 64.
            EXPECT_FLOAT_EQ(Vertices()[6 * q + 1].u, 0.25f) << "frame 0's right edge";
        }
    }
    // A quarter turn: the top-left corner (-12, -9) goes to (px - 9, py + 12).
    Batch_Reset();
    Call("physics_particle_draw_ext", {2, 0, double(sprite_), 0, 2, 3, 90, 0, 1});
    // With cos 0 and sin 1: x = 100 + (-9) = 91, y = 50 - (-12) = 62.
    EXPECT_NEAR(Vertices()[0].x, 91.0f, 1e-3);
    EXPECT_NEAR(Vertices()[0].y, 62.0f, 1e-3);
}

TEST_F(PhysicsParticleDrawTest, ManyParticlesAreEachDrawnOnceInIndexOrder) {
    // Particle i sits at x = i; every third one has flags 1, so 1000 have flags 1 and 2000 have
    // flags 0.
    for (int i = 0; i < 3000; ++i) Particle(i % 3 == 0 ? 1 : 0, i, 10, 0xFFFFFF, 1, 0);
    // Flushes what is pending and totals the vertex count, argument 2, of every recorded
    // DrawArrays call, then clears the record so each total counts a single draw.
    auto drawnVertices = [] {
        Batch_Flush();
        int n = 0;
        for (const RecordedCall& c : Recorder().Named("DrawArrays")) n += static_cast<int>(c.args[2]);
        Recorder().ClearCalls();
        return n;
    };
    Recorder().ClearCalls();
    Call("physics_particle_draw", {2, 0, double(sprite_), 0});
    // Mask 2 shares no bit with flags 1, so 2000 quads of 6 vertices are drawn.
    EXPECT_EQ(drawnVertices(), 2000 * 6) << "particles with flags 1 are left out";
    // 3000 quads are more than one reservation of the batch's largest
    // count holds; each is still drawn once.
    for (auto& p : room_.physicsWorld->particles->particles) p.flags = 0;
    Call("physics_particle_draw", {0, 0, double(sprite_), 0});
    // 18000 vertices are more than the 3000 that the batch was given, so the draw has to be split
    // over several flushes.
    EXPECT_EQ(drawnVertices(), 3000 * 6);
    // In index order: what is pending ends with the last particle.
    Batch_Reset();
    Call("physics_particle_draw", {0, 0, double(sprite_), 0});
    const std::vector<int> lefts = QuadLefts();
    ASSERT_FALSE(lefts.empty());
    // The last particle is at x = 2999 and its left edge is 2999 + 2 - 8 = 2993; the left edges
    // rising by one show that the quads are in index order.
    EXPECT_EQ(lefts.back(), 2999 - 6);
    for (size_t i = 1; i < lefts.size(); ++i) ASSERT_EQ(lefts[i], lefts[i - 1] + 1) << i;
}

TEST_F(PhysicsParticleDrawTest, NothingIsDrawnWithoutASpriteFrameOrPageAndAnEmptyCropIsOnePixel) {
    Particle(0, 100, 50, 0xFFFFFF, 1, 0);
    CSprite empty{16, 16, 0, 0, 0};
    const int32_t noFrames = Sprite_Add(std::move(empty), "spr_empty");
    // Page 999 has not been made, so this frame has no texture to draw from.
    static TexturePageEntry lost{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 999};
    CSprite s{16, 16, 0, 0, 1};
    s.frames.push_back(&lost);
    const int32_t noPage = Sprite_Add(std::move(s), "spr_lost");
    // An id of -1, an id that is not in use, a sprite with no frames and a frame without a page:
    // each of these draws nothing in both variants.
    for (int32_t sprite : {-1, 12345, noFrames, noPage}) {
        Batch_Reset();
        Call("physics_particle_draw", {1, 0, double(sprite), 0});
        Call("physics_particle_draw_ext", {1, 0, double(sprite), 0, 1, 1, 0, 0xFFFFFF, 1});
        EXPECT_EQ(Batch_VertexCount(), 0) << sprite;
    }
    // Frame 1's trim is set to zero so that its width and height count as one pixel.
    entries_[1].cropWidth = 0;
    entries_[1].cropHeight = 0;
    Batch_Reset();
    Call("physics_particle_draw", {1, 0, double(sprite_), 5});  // frame 5 of 4 is frame 1
    ASSERT_EQ(Batch_VertexCount(), 6);
    EXPECT_NEAR(Vertices()[1].x - Vertices()[0].x, 1.0f, 1e-3);
    EXPECT_NEAR(Vertices()[2].y - Vertices()[1].y, 1.0f, 1e-3);
    // The draw writes the one-pixel size back into the page entry.
    EXPECT_EQ(entries_[1].cropWidth, 1);
    EXPECT_EQ(entries_[1].cropHeight, 1);

    // Without a world both report and draw nothing.
    CPhysicsWorld* w = room_.physicsWorld;
    room_.physicsWorld = nullptr;
    Batch_Reset();
    console_.text.clear();
    Call("physics_particle_draw", {1, 0, double(sprite_), 0});
    Call("physics_particle_draw_ext", {1, 0, double(sprite_), 0, 1, 1, 0, 0xFFFFFF, 1});
    room_.physicsWorld = w;
    EXPECT_EQ(Batch_VertexCount(), 0);
    const std::string message = "physics_particles_draw() The current room does not have a physics world representation";
    const size_t first = console_.text.find(message);
    ASSERT_NE(first, std::string::npos) << console_.text;
    // The message appears twice: the extended draw reports it under the same name as the plain
    // one.
    EXPECT_NE(console_.text.find(message, first + 1), std::string::npos);
}

}  // namespace

}  // namespace sim_physics_particle_draw_test
