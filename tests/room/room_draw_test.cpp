// Drawing a room through a view: the tilemap's culling and its tile words on
// the recording device, the order in which layers and their instances draw,
// and the Draw-event shortcut for an instance whose layer is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/assets/background.h"
#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/room/draw_room.h"
#include "engine/room/layer.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/runner/step_fixture.h"

namespace room_room_draw_test {

using namespace step_test;

namespace {

// A 64 x 64 tileset of 16 x 16 tiles, 4 columns, 16 tiles of one frame
// each; tile t shows image t.
class TilemapDrawTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RecordingDevice_Start();
        std::vector<uint8_t> pixels(64 * 64 * 4, 0xFF);
        CBackground b;
        b.width = b.height = 64;
        b.textureId = TexturePage_Create(64, 64, pixels.data(), static_cast<int32_t>(pixels.size()));
        b.tileWidth = b.tileHeight = 16;
        b.tileColumns = 4;
        b.framesPerTile = 1;
        b.tileCount = 16;
        for (uint32_t i = 0; i < 16; ++i) ids_[i] = i;
        b.tileIds = ids_;
        tileset_ = Background_Add(std::move(b));
        cells_.assign(100, 1);
        map_.tilesetIndex = tileset_;
        map_.width = map_.height = 10;
        map_.cells = cells_.data();
        Batch_Flush();
    }
    void TearDown() override {
        EngineTest::TearDown();
        RecordingDevice_Stop();
    }
    // Vertices the map puts into the batch through the rectangle.
    int Draw(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        Batch_Flush();
        const int32_t rect[4] = {left, top, right, bottom};
        Room_DrawTilemap(nullptr, &map_, 0.0f, 0.0f, 0.0f, rect);
        return Batch_VertexCount();
    }
    const BatchVertex* Vertices() const { return reinterpret_cast<const BatchVertex*>(Batch_Memory()); }

    uint32_t ids_[16];
    int32_t tileset_ = -1;
    std::vector<uint32_t> cells_;
    CLayerTilemapElement map_;
};

TEST_F(TilemapDrawTest, OnlyTheCellsInsideTheViewAreDrawn) {
    // Columns and rows 1 to 3 (pixels 16 to 63), then 1 to 4.
    EXPECT_EQ(Draw(20, 20, 60, 60), 9 * 6);
    EXPECT_EQ(Vertices()[0].x, 16.0f);
    EXPECT_EQ(Vertices()[0].y, 16.0f);
    EXPECT_EQ(Draw(20, 20, 64, 64), 16 * 6);
    // A view past the map's far corner draws nothing.
    EXPECT_EQ(Draw(200, 200, 300, 300), 0);
    // Empty cells reserve nothing that stays in the batch.
    std::fill(cells_.begin(), cells_.end(), 0u);
    EXPECT_EQ(Draw(0, 0, 640, 480), 0);
}

TEST_F(TilemapDrawTest, TileWordsOutsideTheTilesetDrawNothing) {
    struct Case {
        const char* what;
        uint32_t cell;
        int framesPerTile;
        int vertices;
    } cases[] = {
        {"tile 5", 5, 1, 6},
        {"tile index at the tile count", 16, 1, 0},
        {"tile index far past the table", 0x7FFFF, 1, 0},
        {"a tileset with no frames per tile", 5, 0, 0},
        {"mirror and rotate bits on a good tile", 5u | (1u << 28) | (1u << 30), 1, 6},
    };
    for (const Case& c : cases) {
        cells_.assign(100, 0);
        cells_[0] = c.cell;
        const_cast<CBackground*>(Background_Get(tileset_))->framesPerTile = c.framesPerTile;
        EXPECT_EQ(Draw(0, 0, 16, 16), c.vertices) << c.what;
    }
}

TEST_F(TilemapDrawTest, AnimationFramesThatAreNotNumbersOrBeyondTheIntRangeStillDraw) {
    // A script sets any frame; with one frame per tile every frame shows
    // the same tiles.
    const int shown = Draw(0, 0, 16, 16);
    ASSERT_GT(shown, 0);
    for (float frame : {NAN, INFINITY, 1e30f, -1e30f, 3e9f, -3e9f}) {
        map_.frame = frame;
        EXPECT_EQ(Draw(0, 0, 16, 16), shown) << frame;
    }
}

TEST_F(TilemapDrawTest, MirrorIsAppliedBeforeTheQuarterTurn) {
    cells_.assign(100, 0);
    cells_[0] = 5u | (1u << 28) | (1u << 30);
    ASSERT_EQ(Draw(0, 0, 16, 16), 6);
    // Tile 5: column 1, row 1 of the 64 x 64 image: u 0.25 .. 0.5, v 0.25 .. 0.5.
    // Mirrored: uA = 0.5, uB = 0.25; turned: top-left (uA, vB), top-right
    // (uA, vA), bottom-left (uB, vB).
    const BatchVertex* v = Vertices();
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[0].v, 0.5f);
    EXPECT_FLOAT_EQ(v[1].u, 0.5f);
    EXPECT_FLOAT_EQ(v[1].v, 0.25f);
    EXPECT_FLOAT_EQ(v[2].u, 0.25f);
    EXPECT_FLOAT_EQ(v[2].v, 0.5f);
}

// A tileset that lies on a shared page as an entry: its tiles' coordinates
// are measured on the page, in the page's pixels.
TEST_F(TilemapDrawTest, ATilesetOnASharedPageMapsItsTilesOntoThePage) {
    std::vector<uint8_t> pixels(256 * 128 * 4, 0xFF);
    const int32_t page = TexturePage_Create(256, 128, pixels.data(), static_cast<int32_t>(pixels.size()));
    TexturePageEntry entry{128, 64, 64, 64, 0, 0, 64, 64, 64, 64, static_cast<int16_t>(page)};
    CBackground* tileset = Background_Get(tileset_);
    tileset->entry = &entry;
    cells_.assign(100, 0);
    cells_[0] = 5;  // column 1, row 1 of the tileset image
    ASSERT_EQ(Draw(0, 0, 16, 16), 6);
    const BatchVertex* v = Vertices();
    // The image starts at (128, 64) of the 256 x 128 page; tile 5 at (16, 16) in it.
    EXPECT_FLOAT_EQ(v[0].u, (128.0f + 16.0f) / 256.0f);
    EXPECT_FLOAT_EQ(v[0].v, (64.0f + 16.0f) / 128.0f);
    EXPECT_FLOAT_EQ(v[5].u, (128.0f + 32.0f) / 256.0f);
    EXPECT_FLOAT_EQ(v[5].v, (64.0f + 32.0f) / 128.0f);
    tileset->entry = nullptr;
}

// Layers and the draw events on a real game of the layer format.
class RoomDrawTest : public StepTest {
protected:
    gamepack::GameDescription LayeredGame() {
        gamepack::GameDescription g = BaseGame();
        g.header.majorVersion = 2;
        g.header.roomOrder = {0};
        for (const char* name : {"obj_back", "obj_mid", "obj_front"}) {
            gamepack::ObjectDesc o;
            o.name = name;
            o.events = {Ev(8, 0)};
            g.objects.push_back(o);
        }
        gamepack::RoomDesc r;
        r.name = "room0";
        const int32_t depths[3] = {100, 0, -100};
        for (int i = 0; i < 3; ++i) {
            gamepack::RoomInstanceDesc p;
            p.object = i;
            p.id = 100001 + i;
            r.instances.push_back(p);
            gamepack::RoomLayerDesc l;
            l.name = "layer" + std::to_string(i);
            l.id = i + 1;
            l.type = 2;
            l.depth = depths[i];
            l.instances = {100001 + i};
            r.layers.push_back(l);
        }
        g.rooms = {r};
        return g;
    }
    static void DrawOnce() {
        g_Log.clear();
        const int32_t rect[4] = {0, 0, 640, 480};
        DrawTheRoom(rect);
    }
    // A white 16 x 16 background on a page of its own (the device started).
    static int32_t AddWhiteBackground() {
        std::vector<uint8_t> pixels(16 * 16 * 4, 0xFF);
        CBackground b;
        b.width = b.height = 16;
        b.textureId = TexturePage_Create(16, 16, pixels.data(), static_cast<int32_t>(pixels.size()));
        return Background_Add(std::move(b));
    }
};

TEST_F(RoomDrawTest, LayersDrawFromTheBackAndADeactivatedFirstElementEndsItsLayer) {
    Start(LayeredGame());
    DrawOnce();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"8.0:obj_back#100001", "8.0:obj_mid#100002", "8.0:obj_front#100003"}));
    Instance_FindById(100002)->flags |= InstanceFlag::Deactivated;
    DrawOnce();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"8.0:obj_back#100001", "8.0:obj_front#100003"}));
}

TEST_F(RoomDrawTest, AnInstanceWhoseLayerIsGoneStillGetsItsDrawEventOnce) {
    gamepack::GameDescription g = LayeredGame();
    g.objects.resize(1);
    g.objects[0].events = {Ev(8, 64)};  // Draw GUI: one object, one instance
    g.rooms[0].instances.resize(1);
    g.rooms[0].layers.resize(1);
    Start(g);
    CInstance* inst = Instance_FindById(100001);
    ASSERT_NE(inst, nullptr);
    const int32_t rect[4] = {0, 0, 640, 480};
    inst->layerId = 9999;  // names no layer of the room
    g_Log.clear();
    Room_PerformDrawEvent(rect, 8, 64);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"8.64:obj_back#100001"}));
    inst->flags &= ~InstanceFlag::Visible;
    g_Log.clear();
    Room_PerformDrawEvent(rect, 8, 64);
    EXPECT_TRUE(g_Log.empty()) << "an invisible instance gets no draw event";
}

// Rooms without layers merge instances, tiles and the particle systems that
// draw themselves by depth: on a tie the instance goes first, then the
// particles, then the tile.
namespace particles {
std::vector<float> g_Depths;  // the self-drawing systems' depths, greatest first
float Max() { return g_Depths.empty() ? -1e9f : g_Depths.front(); }
float Below(float depth) {
    for (float d : g_Depths)
        if (d < depth) return d;
    return -1e9f;
}
void DrawAt(float depth) {
    g_Log.push_back("particles " + std::to_string(static_cast<int>(depth)) + ", batch " +
                    std::to_string(Batch_VertexCount()));
}
}  // namespace particles

TEST_F(RoomDrawTest, ParticleSystemsDrawBetweenInstancesAndTilesByDepth) {
    RecordingDevice_Start();
    const int32_t background = AddWhiteBackground();
    gamepack::GameDescription g = OneObjectOneRoom({Ev(8, 0)});
    g.rooms[0].instances[0].x = 8;
    g.rooms[0].instances[0].y = 8;
    Start(g);
    Instance_FindById(100001)->depth = 5.0f;
    RoomTile tile;
    tile.backgroundIndex = background;
    tile.width = tile.height = 16;
    tile.depth = 5.0f;
    Room_Current()->AddRuntimeTile(tile);
    const RoomParticleHooks saved = Room_ParticleHooks();
    RoomParticleHooks hooks = saved;
    hooks.maxDepth = particles::Max;
    hooks.nextDepthBelow = particles::Below;
    hooks.drawAtDepth = particles::DrawAt;
    Room_SetParticleHooks(hooks);
    particles::g_Depths = {10.0f, 5.0f, 2.0f};
    g_Log.clear();
    Batch_Flush();
    const int32_t rect[4] = {0, 0, 640, 480};
    Room_DrawLegacy(rect);
    // The tile (six vertices in the batch) comes after the particles at its depth.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"particles 10, batch 0", "8.0:obj_a#100001", "particles 5, batch 0",
                                               "particles 2, batch 6"}));
    Room_SetParticleHooks(saved);
    particles::g_Depths.clear();
    Batch_Reset();
    Background_Free();
    RecordingDevice_Stop();
}

// Mended: the width of a view rectangle wider than the int range (a view
// beyond it reads as INT32_MIN) overflowed before the background tiled it.
TEST_F(RoomDrawTest, ABackgroundTilesAViewRectangleWiderThanTheIntRange) {
    RecordingDevice_Start();
    const int32_t background = AddWhiteBackground();
    Start(OneObjectOneRoom({}));
    RoomBackground& slot = Room_Current()->backgrounds[0];
    slot.visible = true;
    slot.index = background;
    const uint64_t before = Recorder().drawCalls;
    const int32_t rect[4] = {INT32_MIN, 0, 16, 16};
    Room_DrawLegacy(rect);
    Batch_Flush();
    EXPECT_GT(Recorder().drawCalls, before);
    Background_Free();
    RecordingDevice_Stop();
}

// Without any Draw event only instances with a sprite draw: whatever the
// pass leaves out when no instance has one, an instance that gains a sprite
// (its object has none), wherever it sits in the list, draws again at its
// depth, and an invisible one does not.
TEST_F(RoomDrawTest, WithoutDrawEventsOnlyInstancesWithASpriteDrawAtTheirDepth) {
    RecordingDevice_Start();
    const int32_t page = TexturePage_CreateBlank(16, 16, false, 0, 0);
    TexturePageEntry entry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, static_cast<int16_t>(page)};
    TexturePageEntry_Register(&entry);
    CSprite s{16, 16, 0, 0, 1};
    s.frames.push_back(&entry);
    const int32_t sprite = Sprite_Add(std::move(s), "spr_square");
    Start(OneObjectOneRoom({Ev(3, 0)}));  // a Step event only
    CInstance* first = Instance_FindById(100001);  // depth 0
    ASSERT_NE(first, nullptr);
    for (int k = 0; k < 3; ++k) {
        auto* inst = new CInstance(200001 + k, 0, true, 0, 0);
        inst->depth = 6.0f;
        Room_Current()->InsertByDepth(inst);
        Instance_AddToIdMap(inst);
    }
    ASSERT_EQ(Room_Current()->activeFirst, first);
    CInstance* last = Room_Current()->activeLast;  // drawn first
    const RoomParticleHooks saved = Room_ParticleHooks();
    RoomParticleHooks hooks = saved;
    hooks.maxDepth = particles::Max;
    hooks.nextDepthBelow = particles::Below;
    hooks.drawAtDepth = particles::DrawAt;
    Room_SetParticleHooks(hooks);
    particles::g_Depths = {10.0f, 4.0f, -2.0f};
    const int32_t rect[4] = {0, 0, 640, 480};
    auto draw = [&] {
        g_Log.clear();
        Batch_Flush();
        Room_DrawLegacy(rect);
        return g_Log;
    };
    struct Case {
        const char* what;
        CInstance* withSprite;
        bool visible;
        std::vector<std::string> log;
    } cases[] = {
        {"no sprite anywhere", nullptr, true, {"particles 10, batch 0", "particles 4, batch 0", "particles -2, batch 0"}},
        {"the last listed instance", last, true,
         {"particles 10, batch 0", "particles 4, batch 6", "particles -2, batch 6"}},
        {"the first listed instance", first, true,
         {"particles 10, batch 0", "particles 4, batch 0", "particles -2, batch 6"}},
        {"an invisible one", last, false, {"particles 10, batch 0", "particles 4, batch 0", "particles -2, batch 0"}},
    };
    for (const Case& c : cases) {
        for (CInstance* i = Room_Current()->activeFirst; i; i = i->next) {
            i->SetSpriteIndex(i == c.withSprite ? sprite : -1);
            i->flags |= InstanceFlag::Visible;
        }
        if (!c.visible) c.withSprite->flags &= ~InstanceFlag::Visible;
        EXPECT_EQ(draw(), c.log) << c.what;
    }
    Room_SetParticleHooks(saved);
    particles::g_Depths.clear();
    Batch_Reset();
    Sprite_FreeAll();
    TexturePageEntry_Unregister(&entry);
    TexturePage_Free(page);
    RecordingDevice_Stop();
}

}  // namespace

}  // namespace room_room_draw_test
