// Particle systems in games whose rooms are made of layers: a system on a
// layer draws at that layer's depth in the layer walk, keeps to a layer of
// the same name across a room change (or is destroyed there when it is not
// persistent), moves with part_system_layer and part_system_depth, and the
// game's own shape images replace the built-in ones.
#include <cstring>

#include "engine/gfx/builtin_textures.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/room/draw_room.h"
#include "engine/room/layer.h"
#include "engine/sim/particle_effects.h"
#include "engine/sim/particles.h"
#include "engine/sim/simulation.h"
#include "tests/builtin_by_name.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/runner/step_fixture.h"

namespace sim_particle_placement_test {

using namespace step_test;
using test_support::CallNum;
using test_support::Str;

namespace {

ScriptValue R(double d) { return ScriptValue::Real(d); }

// What the layer walk's particle draws put into the batch: the system and
// the depth of its first vertex.
struct Drawn {
    int32_t system;
    float z;
    int vertices;
};
std::vector<Drawn> g_Drawn;

void RecordingDraw(int32_t system) {
    const int before = Batch_VertexCount();
    ParticleSystem_Draw(system);
    const int after = Batch_VertexCount();
    if (after > before) {
        const auto* v = reinterpret_cast<const BatchVertex*>(Batch_Memory()) + before;
        g_Drawn.push_back({system, v->z, after - before});
    }
}

// "RAW " image data of a white square.
std::vector<uint8_t> RawImage(uint32_t side) {
    std::vector<uint8_t> image(16 + side * side * 4, 0xFF);
    std::memcpy(image.data(), "RAW ", 4);
    for (int b = 0; b < 4; ++b) {
        image[4 + b] = static_cast<uint8_t>(side >> (8 * b));
        image[8 + b] = static_cast<uint8_t>(side >> (8 * b));
        image[12 + b] = 0;
    }
    return image;
}

class ParticlePlacementTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        RecordingDevice_Start(640, 480);
        Texture_InitBuiltins();
        ParticleShapes_CreateBuiltin();
        Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, sizeof(BatchVertex), 3000);
        Batch_Reset();
        saved_ = Room_ParticleHooks();
        RoomParticleHooks hooks = saved_;
        hooks.draw = RecordingDraw;
        Room_SetParticleHooks(hooks);
        g_Drawn.clear();
    }
    void TearDown() override {
        Room_SetParticleHooks(saved_);
        Batch_Reset();
        StepTest::TearDown();
        RecordingDevice_Stop();
    }

    // Two rooms of the layer format: room0 with "Effects" (depth 100) and
    // "Instances" (depth 200), room1 with "Other" (depth 50).
    static gamepack::GameDescription LayeredGame() {
        gamepack::GameDescription g = BaseGame();
        g.header.majorVersion = 2;
        g.header.roomOrder = {0, 1};
        gamepack::RoomDesc r0, r1;
        r0.name = "room0";
        r1.name = "room1";
        gamepack::RoomLayerDesc effects, instances, other;
        effects.name = "Effects";
        effects.id = 5;
        effects.type = 3;
        effects.depth = 100;
        instances.name = "Instances";
        instances.id = 6;
        instances.depth = 200;
        other.name = "Other";
        other.id = 7;
        other.depth = 50;
        r0.layers = {effects, instances};
        r1.layers = {other};
        g.rooms = {r0, r1};
        return g;
    }

    static double Call(const char* name, std::vector<ScriptValue> args) { return CallNum(name, std::move(args)); }

    int32_t DiskType() {
        const int32_t t = ParticleType_Create();
        ParticleType_SetShape(t, 1);
        return t;
    }

    void DrawLayers() {
        const int32_t rect[4] = {0, 0, 640, 480};
        g_Drawn.clear();
        Room_DrawLayers(rect);
    }

    RoomParticleHooks saved_;
};

TEST_F(ParticlePlacementTest, ASystemOnALayerDrawsAtItsDepthAndKeepsToItsNameInTheNextRoom) {
    Start(LayeredGame());
    const int32_t kept = static_cast<int32_t>(Call("part_system_create_layer", {Str("effects"), R(1)}));
    const int32_t dropped = static_cast<int32_t>(Call("part_system_create_layer", {Str("Effects")}));
    const int32_t plain = static_cast<int32_t>(Call("part_system_create", {}));
    ASSERT_GE(kept, 0);
    EXPECT_EQ(Call("part_system_get_layer", {R(kept)}), 5);
    EXPECT_EQ(ParticleSystem_Get(kept)->depth, 100.0f);
    const CLayer* dynamic = Layer_Find(Room_Current(), static_cast<int32_t>(Call("part_system_get_layer", {R(plain)})));
    ASSERT_NE(dynamic, nullptr);
    EXPECT_TRUE(dynamic->dynamic);
    EXPECT_EQ(dynamic->depth, 0);

    const int32_t t = DiskType();
    Particles_Create(kept, t, 2, 50, 50);
    Particles_Create(plain, t, 1, 50, 50);
    DrawLayers();
    // The deepest layer first: Effects at 100, then the dynamic layer at 0.
    ASSERT_EQ(g_Drawn.size(), 2u);
    EXPECT_EQ(g_Drawn[0].system, kept);
    EXPECT_EQ(g_Drawn[0].z, 100.0f);
    EXPECT_EQ(g_Drawn[0].vertices, 12);
    EXPECT_EQ(g_Drawn[1].system, plain);
    EXPECT_EQ(g_Drawn[1].z, 0.0f);

    Room_Switch(1);
    EXPECT_FALSE(ParticleSystem_Exists(dropped)) << "made without its persistent argument";
    EXPECT_EQ(Particles_Count(kept), 2);
    const CLayer* effects = Layer_FindByName(Room_Current(), "Effects");
    ASSERT_NE(effects, nullptr) << "made in the new room at the system's depth";
    EXPECT_FALSE(effects->dynamic);
    EXPECT_EQ(effects->depth, 100);
    EXPECT_EQ(Call("part_system_get_layer", {R(kept)}), effects->id);
    const CLayer* again = Layer_Find(Room_Current(), static_cast<int32_t>(Call("part_system_get_layer", {R(plain)})));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->dynamic);
    DrawLayers();
    ASSERT_EQ(g_Drawn.size(), 2u);
    EXPECT_EQ(g_Drawn[0].system, kept);
    EXPECT_EQ(g_Drawn[0].z, 100.0f);

    // Back in room0 the system finds its layer there again.
    Room_Switch(0);
    EXPECT_EQ(Call("part_system_get_layer", {R(kept)}), Layer_FindByName(Room_Current(), "Effects")->id);
}

TEST_F(ParticlePlacementTest, LayersAndDepthsMoveSystemsAndClearingTakesThemOff) {
    Start(LayeredGame());
    const int32_t before = ParticleSystem_CountUsed();
    EXPECT_EQ(Call("part_system_create_layer", {Str("Nowhere"), R(1)}), -1);
    EXPECT_EQ(Call("part_system_create_layer", {R(99), R(1)}), -1);
    EXPECT_EQ(ParticleSystem_CountUsed(), before) << "nothing made";

    const int32_t sys = static_cast<int32_t>(Call("part_system_create", {}));
    EXPECT_EQ(Call("part_system_layer", {R(sys), Str("Instances")}), -1) << "even when the system moved";
    EXPECT_EQ(Call("part_system_get_layer", {R(sys)}), 6);
    EXPECT_EQ(ParticleSystem_Get(sys)->depth, 200.0f);
    // A layer the room lacks leaves the system off every layer.
    Call("part_system_layer", {R(sys), R(42)});
    EXPECT_EQ(Call("part_system_get_layer", {R(sys)}), 6) << "not found: nothing happens";

    // A depth applies when the pending lists are worked through.
    Call("part_system_depth", {R(sys), R(300.7)});
    Call("part_system_depth", {R(sys), R(300.7)});
    EXPECT_EQ(InstanceLists_ParticleDepthCount(), 1);
    EXPECT_EQ(Call("part_system_get_layer", {R(sys)}), 6);
    UpdateActiveLists();
    const CLayer* deep = Layer_Find(Room_Current(), static_cast<int32_t>(Call("part_system_get_layer", {R(sys)})));
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(deep->dynamic);
    EXPECT_EQ(deep->depth, 300);

    // Cleared, the system is on no layer (and draws nowhere) until the next room.
    const int32_t t = DiskType();
    Particles_Create(sys, t, 1, 10, 10);
    Call("part_system_clear", {R(sys)});
    EXPECT_EQ(Call("part_system_get_layer", {R(sys)}), -1);
    EXPECT_EQ(Layer_Find(Room_Current(), deep->id), nullptr) << "the empty dynamic layer went too";
    Particles_Create(sys, t, 1, 10, 10);
    DrawLayers();
    EXPECT_TRUE(g_Drawn.empty());
    Room_Switch(1);
    EXPECT_NE(Call("part_system_get_layer", {R(sys)}), -1);
    DrawLayers();
    EXPECT_EQ(g_Drawn.size(), 1u);
}

// Mended: a system made with its fields zeroed named element 0 as its own,
// and its first clearing took that element (another layer's) out of the room.
TEST_F(ParticlePlacementTest, MakingASystemTakesNoOtherElementAway) {
    gamepack::GameDescription g = LayeredGame();
    g.rooms[0].layers[0].sprites = {gamepack::LayerSpriteDesc{}};
    Start(g);
    const CLayerElement* first = Layer_FindByName(Room_Current(), "Effects")->first;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->id, 0);
    const int32_t sys = ParticleSystem_Create(-1, true);
    ParticleSystem_Clear(sys);
    ParticleSystem_Destroy(sys);
    EXPECT_NE(Layer_FindElement(Room_Current(), 0, nullptr), nullptr);
}

TEST_F(ParticlePlacementTest, ADestroyedSystemsPendingDepthDoesNotMoveTheNextInItsSlot) {
    Start(LayeredGame());
    const int32_t sys = static_cast<int32_t>(Call("part_system_create", {}));
    Call("part_system_depth", {R(sys), R(40)});
    Call("part_system_destroy", {R(sys)});
    EXPECT_EQ(Call("part_system_create_layer", {Str("Effects"), R(1)}), sys);
    UpdateActiveLists();
    EXPECT_EQ(Call("part_system_get_layer", {R(sys)}), 5);
}

TEST_F(ParticlePlacementTest, TheGamesOwnShapeImageReplacesTheBuiltInOne) {
    gamepack::GameDescription g = LayeredGame();
    gamepack::TexturePageEntryDesc e;
    e.width = e.cropWidth = e.fullWidth = 8;
    e.height = e.cropHeight = e.fullHeight = 8;
    g.textures.entries = {e};
    g.textures.textures = {{0, 0, RawImage(8)}};
    g.textures.embedded = {{"my_pt_shape_disk_image", 0}};
    Start(g);
    const int32_t sys = ParticleSystem_Create(-1, true);
    const int32_t disk = DiskType(), star = ParticleType_Create();
    ParticleType_SetShape(star, 4);
    ASSERT_NE(ParticleShapes_GameImage(1), nullptr);
    EXPECT_EQ(ParticleShapes_GameImage(4), nullptr);
    Particles_Create(sys, disk, 1, 50, 50);
    Batch_Reset();
    ParticleSystem_DrawIt(sys);
    ASSERT_EQ(Batch_VertexCount(), 6);
    EXPECT_EQ(Batch_Texture(), TexturePage_GetTexture(ParticleShapes_GameImage(1)->texturePage));
    EXPECT_NE(Batch_Texture(), ParticleShapes_Texture(1));
    Particles_Clear(sys);
    Particles_Create(sys, star, 1, 50, 50);
    Batch_Reset();
    ParticleSystem_DrawIt(sys);
    EXPECT_EQ(Batch_Texture(), ParticleShapes_Texture(4));
}

}  // namespace

}  // namespace sim_particle_placement_test
