// Damaged layer and view fields of the ROOM chunk: a game file whose layer
// positions and speeds, tilemap sizes or view fields hold any bits loads or
// is refused, and a room that loads starts, steps and draws (views, ports,
// tilemap culling) without overflowing (the sanitizer build checks every
// access). ROOM_STATE_FUZZ_ITERATIONS sets the number of mutated files (the
// sanitizer step raises it).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/foundation/game_image.h"
#include "engine/gfx/surface.h"
#include "engine/room/draw_room.h"
#include "engine/room/layer.h"
#include "tests/capture_console.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/room/tileset_fixture.h"
#include "tests/runner/step_fixture.h"

namespace room_room_chunk_damage_test {

using namespace step_test;

namespace {

int Iterations() {
    const char* text = std::getenv("ROOM_STATE_FUZZ_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 300;
}

// One room in the layer format: two visible views, a background layer, an
// instance layer, an asset layer and a moving tilemap of the test tileset.
gamepack::GameDescription LayeredRoomGame() {
    gamepack::GameDescription g = BaseGame();
    g.header.majorVersion = 2;
    g.header.roomOrder = {0};
    gamepack::ObjectDesc a;
    a.name = "obj_a";
    g.objects = {a};
    gamepack::RoomDesc r;
    r.name = "room0";
    r.flags = 1;  // views enabled
    gamepack::RoomViewDesc left, right;
    left.visible = right.visible = true;
    left.wview = right.wview = 320;
    left.wport = right.wport = 320;
    right.xport = 320;
    right.xview = 100;
    r.views = {left, right};
    gamepack::RoomInstanceDesc p;
    p.object = 0;
    p.id = 100001;
    r.instances = {p};
    gamepack::RoomLayerDesc back;
    back.name = "Back";
    back.id = 1;
    back.type = 1;
    back.depth = 100;
    gamepack::RoomLayerDesc inst;
    inst.name = "Instances";
    inst.id = 2;
    inst.instances = {100001};
    gamepack::RoomLayerDesc assets;
    assets.name = "Assets";
    assets.id = 3;
    assets.type = 3;
    gamepack::RoomTileDesc tile;
    tile.x = 8;
    assets.tiles = {tile};
    gamepack::LayerSpriteDesc sprite;
    sprite.name = "s";
    assets.sprites = {sprite};
    gamepack::RoomLayerDesc map;
    map.name = "Map";
    map.id = 4;
    map.type = 4;
    map.depth = 20;
    map.x = 8.0f;
    map.hspeed = 0.5f;
    map.tileset = 0;
    map.tilemapWidth = 4;
    map.tilemapHeight = 4;
    map.cells.assign(16, 1);
    r.layers = {back, inst, assets, map};
    g.rooms = {r};
    return g;
}

uint32_t U32At(const std::vector<uint8_t>& f, size_t at) {
    uint32_t v = 0;
    if (at + 4 <= f.size()) std::memcpy(&v, &f[at], 4);
    return v;
}

// The offsets in the file of every layer field (depth, position, speeds,
// visibility, and a tilemap's tileset and size) and every view field of the
// rooms, found through the chunk's own offsets.
std::vector<size_t> LayerAndViewFields(const std::vector<uint8_t>& f) {
    std::vector<size_t> fields;
    size_t chunk = 8;
    while (chunk + 8 <= f.size() && std::memcmp(&f[chunk], "ROOM", 4) != 0) chunk += 8 + U32At(f, chunk + 4);
    if (chunk + 8 > f.size()) return fields;
    const size_t data = chunk + 8;
    for (uint32_t i = 0, n = U32At(f, data); i < n; ++i) {
        const size_t entry = U32At(f, data + 4 + 4 * i);
        if (entry == 0) continue;
        const size_t views = U32At(f, entry + 44);
        for (uint32_t v = 0, nv = views ? U32At(f, views) : 0; v < nv; ++v) {
            const size_t view = U32At(f, views + 4 + 4 * v);
            for (size_t field = 0; field < 56; field += 4) fields.push_back(view + field);
        }
        const size_t layers = U32At(f, entry + 88);
        for (uint32_t l = 0, nl = layers ? U32At(f, layers) : 0; l < nl; ++l) {
            const size_t layer = U32At(f, layers + 4 + 4 * l);
            for (size_t field = 12; field <= 32; field += 4) fields.push_back(layer + field);
            if (U32At(f, layer + 8) == 4) {
                for (size_t field = 36; field <= 44; field += 4) fields.push_back(layer + field);
            }
        }
    }
    return fields;
}

class RoomChunkDamageTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        RecordingDevice_Start(640, 480);
    }
    void TearDown() override {
        EndGame();
        RecordingDevice_Stop();
        StepTest::TearDown();
    }
    // Loads the file image and starts its first room; false when the loader
    // refuses the file.
    bool StartImage(const std::vector<uint8_t>& image) {
        file_ = image;
        GameFile_SetDescriptor(desc_.d);
        Code_Load(file_.data(), static_cast<uint32_t>(file_.size()));
        if (!LoadGameData()) return false;
        g_RunState.running = true;
        Run_GameStart();
        tileset_ = test_support::AddTestTileset();
        return true;
    }
    // Draws two frames with a step between (the tilemap layer moves).
    static void Run() {
        DrawRoom();
        DoAStep();
        DrawRoom();
    }
    static void EndGame() {
        Run_GameEnd();
        AppSurface_Free();
        Background_Free();
    }
    // The tilemap layer of the running room.
    static CLayer* MapLayer() { return Room_Current() ? Layer_Find(Room_Current(), 4) : nullptr; }

    int32_t tileset_ = -1;
};

TEST_F(RoomChunkDamageTest, TheUndamagedRoomDrawsItsTilemapThroughBothViews) {
    ASSERT_TRUE(StartImage(gamepack::WriteGame(LayeredRoomGame())));
    ASSERT_EQ(tileset_, 0) << "the tilemap's tileset";
    ASSERT_NE(MapLayer(), nullptr);
    EXPECT_EQ(MapLayer()->x, 8.0f);
    Recorder().ClearCalls();
    DrawRoom();
    int draws = 0;
    for (const RecordedCall& c : Recorder().calls) draws += c.name == "DrawArrays" || c.name == "DrawRangeElements";
    EXPECT_GT(draws, 0);
}

// A layer's x or y that is not a number came into the tilemap drawing as the
// smallest int, and the culling's subtraction overflowed.
TEST_F(RoomChunkDamageTest, LayerPositionsAndSpeedsThatAreNotNumbersReadAsZeroAndFarOnesAreClamped) {
    struct Case {
        float x, y, hspeed;
        float wantX, wantY, wantHspeed;
    } cases[] = {
        {std::nanf(""), -std::nanf(""), std::nanf(""), 0.0f, 0.0f, 0.0f},
        {INFINITY, -INFINITY, 3e38f, kLayerPositionLimit, -kLayerPositionLimit, kLayerPositionLimit},
        {-2.5e9f, 2.2e9f, -1.0f, -kLayerPositionLimit, kLayerPositionLimit, -1.0f},
        // Valid positions stay exactly as written.
        {12.75f, -3.5f, 0.25f, 12.75f, -3.5f, 0.25f},
        {-1.0e9f, 1.0e9f, 0.0f, -1.0e9f, 1.0e9f, 0.0f},
    };
    for (const Case& c : cases) {
        gamepack::GameDescription g = LayeredRoomGame();
        g.rooms[0].layers[3].x = c.x;
        g.rooms[0].layers[3].y = c.y;
        g.rooms[0].layers[3].hspeed = c.hspeed;
        ASSERT_TRUE(StartImage(gamepack::WriteGame(g)));
        CLayer* map = MapLayer();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->x, c.wantX) << c.x;
        EXPECT_EQ(map->y, c.wantY) << c.y;
        EXPECT_EQ(map->hspeed, c.wantHspeed) << c.hspeed;
        Run();
        EndGame();
        StepTest::TearDown();
        StepTest::SetUp();
    }
}

// Ports were unbounded 32-bit numbers: 0x7FFFFFF0 plus a width of 640
// overflowed where the frame sizes the ports.
TEST_F(RoomChunkDamageTest, ViewPortsFarPastAnyWindowAreClampedAndValidOnesKept) {
    struct Case {
        int32_t xport, yport, wport, hport;
        int32_t want[4];
    } cases[] = {
        {0x7FFFFFF0, 0, 640, 480, {kViewPortLimit, 0, 640, 480}},
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN,
         {-kViewPortLimit, kViewPortLimit, kViewPortLimit, -kViewPortLimit}},
        {-20, 30, 1920, 1080, {-20, 30, 1920, 1080}},
    };
    for (const Case& c : cases) {
        gamepack::GameDescription g = LayeredRoomGame();
        gamepack::RoomViewDesc& v = g.rooms[0].views[0];
        v.xport = c.xport;
        v.yport = c.yport;
        v.wport = c.wport;
        v.hport = c.hport;
        ASSERT_TRUE(StartImage(gamepack::WriteGame(g)));
        const RoomView& view = Room_Current()->views[0];
        const int32_t got[4] = {view.xport, view.yport, view.wport, view.hport};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(got[k], c.want[k]) << c.xport << " field " << k;
        Run();
        Room_FitWindowToViews();
        EndGame();
        StepTest::TearDown();
        StepTest::SetUp();
    }
}

TEST_F(RoomChunkDamageTest, MutatedLayerAndViewFieldsLoadOrFailAndDrawCleanly) {
    const std::vector<uint8_t> base = gamepack::WriteGame(LayeredRoomGame());
    const std::vector<size_t> fields = LayerAndViewFields(base);
    // 2 views of 14 words, 4 layers of 6 and the tilemap's 3.
    ASSERT_EQ(fields.size(), 2u * 14u + 4u * 6u + 3u);
    const uint32_t special[] = {0x7FC00000u, 0xFFC00000u, 0x7F800000u, 0xFF800000u, 0x7F7FFFFFu, 0xFF7FFFFFu,
                                0x4F000000u /* 2^31 */, 0xCF000001u, 0x7FFFFFF0u, 0x7FFFFFFFu, 0x80000000u,
                                0xFFFFFFFFu, 0u, 1u, 0x10001u, 0xFFFF0000u};
    test_support::CaptureConsole quiet;
    tagIConsole* console = MainConsole;
    MainConsole = &quiet;
    std::mt19937 rng(0x200A0001u);
    const int n = Iterations();
    int refused = 0;
    for (int i = 0; i < n; ++i) {
        std::vector<uint8_t> file = base;
        const int edits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            const size_t at = fields[rng() % fields.size()];
            const uint32_t v = rng() % 4 != 0 ? special[rng() % (sizeof special / sizeof special[0])]
                                              : static_cast<uint32_t>(rng());
            std::memcpy(&file[at], &v, 4);
        }
        if (StartImage(file)) {
            Run();
            Room_FitWindowToViews();
        } else {
            ++refused;
        }
        EndGame();
        StepTest::TearDown();
        StepTest::SetUp();
        quiet.text.clear();
    }
    MainConsole = console;
    // A tilemap size past the file is refused; every other value loads.
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, n);
}

}  // namespace

}  // namespace room_room_chunk_damage_test
