// The ROOM reader on a hand-written byte fixture (checked against the byte
// layout, not against the writer), and the room table's operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/room/camera_manager.h"
#include "engine/room/layer.h"
#include "engine/room/room.h"
#include "engine/runner/lifecycle.h"
#include "engine/script/code.h"
#include "tests/engine_fixture.h"

namespace room_room_load_test {

namespace {

// A little-endian image built word by word at fixed offsets.
struct Image {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(1024, 0);
    void U32(uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void I32(uint32_t at, int32_t v) { U32(at, static_cast<uint32_t>(v)); }
    void F32(uint32_t at, float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(at, v);
    }
    void Text(uint32_t at, const char* s) { std::memcpy(&bytes[at], s, std::strlen(s) + 1); }
    // Words from `at` on.
    void Words(uint32_t at, std::initializer_list<uint32_t> words) {
        for (uint32_t w : words) {
            U32(at, w);
            at += 4;
        }
    }
};

constexpr uint32_t kChunk = 8;  // the chunk data follows "ROOM" and its length

// Two room slots: room 0 at 20 (layer format, physics), slot 1 empty.
Image HandWrittenRoomChunk() {
    Image m;
    m.bytes[0] = 'R';
    m.bytes[1] = 'O';
    m.bytes[2] = 'O';
    m.bytes[3] = 'M';
    m.Words(8, {2, 20, 0});
    // Entry (92 bytes).
    m.Words(20, {900, 910, 640, 480, 30, 1, 0x112233, 1, 0xFFFFFFFF, 0x20003, 200, 300, 400, 500, 1, 0, 0, 0, 0});
    m.F32(96, 0.5f);
    m.F32(100, 9.8f);
    m.F32(104, 0.1f);
    m.U32(108, 600);
    // Background list: 9 records; the ninth offset points nowhere.
    m.U32(200, 9);
    for (uint32_t i = 0; i < 8; ++i) m.U32(204 + 4 * i, 760);
    m.U32(236, 0xFFFFFF00);
    m.Words(760, {1, 0, 4, 10, 20, 1, 0, 2, 3, 0});
    // View list: one view.
    m.Words(300, {1, 310});
    m.Words(310, {1, 10, 20, 320, 240, 0, 0, 640, 480, 16, 8, 4, -1u, static_cast<uint32_t>(-1)});
    // Instance list: one record, colour alpha 128 and blue.
    m.Words(400, {1, 410});
    m.Words(410, {5, 6, 3, 100007, static_cast<uint32_t>(-1)});
    m.F32(430, 1.0f);
    m.F32(434, 1.0f);
    m.F32(438, 1.0f);
    m.Words(442, {2, 0x80FF0000});
    m.F32(450, 0.0f);
    m.I32(454, -1);
    // Tile list: one record.
    m.Words(500, {1, 510});
    m.Words(510, {32, 48, 1, 0, 0, 16, 16, 1000, 10000005});
    m.F32(546, 2.0f);
    m.F32(550, 1.0f);
    m.U32(554, 0xFFFFFFFF);
    // Layer list: id 3 of an unknown type 5, id 12 a background layer.
    m.Words(600, {2, 620, 660});
    m.Words(620, {0, 3, 5, 50, 0, 0, 0, 0, 1});
    m.Words(660, {920, 12, 1, 100});
    m.F32(676, 4.0f);
    m.Words(680, {0, 0, 0, 1});
    m.Words(696, {1, 0, 7, 1, 0, 0, 0x40C0C0C0});
    m.F32(724, 0.0f);
    m.F32(728, 0.5f);
    m.I32(732, 1);
    m.Text(900, "room_hand");
    m.Text(910, "Hand");
    m.Text(920, "Back");
    m.U32(4, static_cast<uint32_t>(m.bytes.size() - kChunk));
    return m;
}

class RoomLoadTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Header_StateForLoad().header.version = 15;
        Header_StateForLoad().header.majorVersion = 2;
        Header_StateForLoad().format2 = true;
        Room_HeaderLoaded(Header_State().header);  // the default camera comes first
        image_ = HandWrittenRoomChunk();
        GameFile_SetImage(image_.bytes.data(), static_cast<uint32_t>(image_.bytes.size()));
    }
    void TearDown() override {
        EngineTest::TearDown();
        GameFile_SetImage(nullptr, 0);
        Header_StateForLoad() = HeaderState{};
    }
    bool Load() {
        return Room_Load(image_.bytes.data() + kChunk, static_cast<uint32_t>(image_.bytes.size() - kChunk),
                         image_.bytes.data());
    }
    Image image_;
};

TEST_F(RoomLoadTest, HandWrittenChunkLoadsEveryPartOfTheEntry) {
    const std::vector<uint8_t> before = image_.bytes;
    const int32_t slotsBefore = Code_TableCount();
    ASSERT_TRUE(Load());
    EXPECT_EQ(image_.bytes, before) << "the reader leaves the file image as it was";
    ASSERT_EQ(Room_Count(), 2);
    EXPECT_FALSE(Room_Exists(1));
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    const CRoom* r = Room_Get(0);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "room_hand");
    EXPECT_STREQ(r->caption, "Hand");
    EXPECT_TRUE(r->persistent);
    EXPECT_EQ(r->colour, 0x112233u);
    EXPECT_TRUE(r->viewsEnabled);
    EXPECT_TRUE(r->clearViews);
    EXPECT_TRUE(r->clearDisplay);
    // Physics: gravity truncated towards zero; no world without a simulation.
    EXPECT_TRUE(r->physicsEnabled);
    EXPECT_EQ(r->gravityX, 0);
    EXPECT_EQ(r->gravityY, 9);
    // Eight slots of nine records; the ninth's bad offset is never read.
    for (const RoomBackground& b : r->backgrounds) {
        EXPECT_TRUE(b.visible);
        EXPECT_EQ(b.index, 4);
        EXPECT_FALSE(b.tileY);
        EXPECT_EQ(b.hspeed, 2.0f);
    }
    const RoomView& v = r->views[0];
    EXPECT_EQ(v.xview, 10.0f);
    EXPECT_EQ(v.wview, 320.0f);
    EXPECT_EQ(v.hborder, 16);
    EXPECT_EQ(v.hspeed, 4);
    // The default camera is 0; the view's camera was made from the record.
    CCamera* camera = Camera_Manager().GetCamera(v.camera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(v.camera, 1);
    EXPECT_EQ(camera->viewWidth, 320.0f);
    EXPECT_EQ(camera->speedX, 4.0f);
    EXPECT_EQ(camera->borderY, 8.0f);
    // The instance record, with a code slot for each of its two code fields.
    ASSERT_NE(r->InstanceRecords(), nullptr);
    const RoomInstanceRecord& p = r->InstanceRecords()->at(0);
    EXPECT_EQ(p.objectIndex, 3);
    EXPECT_EQ(p.id, 100007);
    EXPECT_EQ(p.colour, 0x80FF0000u);
    EXPECT_EQ(p.creationCodeSlot, slotsBefore);
    EXPECT_EQ(p.preCreationCodeSlot, slotsBefore + 1);
    ASSERT_EQ(r->TileRecords()->size(), 1u);
    EXPECT_EQ(r->TileRecords()->at(0).depth, 1000);
    EXPECT_EQ(r->TileRecords()->at(0).xscale, 2.0f);
    // Layers in depth order; the unknown type has no elements.
    ASSERT_EQ(r->layerCount, 2);
    EXPECT_EQ(r->layerFirst->id, 3);
    EXPECT_EQ(r->layerFirst->count, 0);
    const CLayer* back = r->layerLast;
    EXPECT_STREQ(back->name, "Back");
    EXPECT_EQ(back->x, 4.0f);
    ASSERT_EQ(back->count, 1);
    const LayerBackground* bg = static_cast<CLayerBackgroundElement*>(back->first)->background;
    EXPECT_EQ(bg->spriteIndex, 7);
    EXPECT_EQ(bg->blend, 0xC0C0C0u);
    EXPECT_FLOAT_EQ(bg->alpha, 64.0f / 255.0f);
    EXPECT_EQ(bg->imageSpeed, 0.5f);
    EXPECT_EQ(Layer_LayerIdFloor(), 12);

    // Read again: the same rooms.
    ASSERT_TRUE(Load());
    EXPECT_EQ(Room_Get(0)->InstanceRecords()->at(0).id, 100007);
    EXPECT_EQ(Room_Get(0)->layerCount, 2);
}

TEST_F(RoomLoadTest, HeaderFormatFiveReadsNoPhysicsFields) {
    Header_StateForLoad().header.version = 5;
    Header_StateForLoad().header.majorVersion = 1;
    Header_StateForLoad().format2 = false;
    image_.U32(20 + 36, 0x3);  // flags without a room format: no layer list
    ASSERT_TRUE(Load());
    EXPECT_FALSE(Room_Get(0)->physicsEnabled) << "offset 56 holds 1, but the header is too old for it";
    EXPECT_EQ(Room_Get(0)->layerCount, 0);
    EXPECT_EQ(Room_Get(0)->views[0].camera, -1);
}

// Mended: the game speed of the header, a float of the file, was converted
// with undefined behaviour beyond the int range; it reads as 0 there, as the
// room's gravity does.
TEST_F(RoomLoadTest, AGameSpeedBeyondTheIntRangeGivesThePhysicsWorldNoSteps) {
    static int32_t updateSpeed = -1;
    const RoomPhysicsHooks saved = Room_PhysicsHooks();
    RoomPhysicsHooks hooks;
    hooks.create = [](int32_t speed, float, float, float) -> CPhysicsWorld* {
        updateSpeed = speed;
        return nullptr;
    };
    Room_SetPhysicsHooks(hooks);
    const struct {
        float gameSpeed;
        int32_t updateSpeed;
    } cases[] = {{60.9f, 60}, {1e30f, 0}, {-3e9f, 0}, {NAN, 0}, {INFINITY, 0}};
    for (const auto& c : cases) {
        Header_StateForLoad().header.gameSpeed = c.gameSpeed;
        updateSpeed = -1;
        ASSERT_TRUE(Load());
        EXPECT_EQ(updateSpeed, c.updateSpeed) << c.gameSpeed;
    }
    Room_SetPhysicsHooks(saved);
}

TEST_F(RoomLoadTest, OffsetsOutsideTheFileFailTheLoad) {
    const uint32_t bad = static_cast<uint32_t>(image_.bytes.size() - 2);
    for (uint32_t at : {20u + 48u, 20u + 88u, 500u + 4u, 600u + 8u}) {
        image_ = HandWrittenRoomChunk();
        GameFile_SetImage(image_.bytes.data(), static_cast<uint32_t>(image_.bytes.size()));
        image_.U32(at, bad);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Load()) << "word at " << at;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(Room_Count(), 0);
    }
}

class RoomTableTest : public EngineTest {
protected:
    // A table of n rooms "r<i>".
    static void Fill(int32_t n) {
        RoomArray_SetLength(n);
        for (int32_t i = 0; i < n; ++i) {
            CRoom* room = new CRoom();
            room->name = String_Duplicate(("r" + std::to_string(i)).c_str());
            room->InitEmpty();
            Room_SetSlot(i, room);
        }
    }
    static void Order(std::vector<int32_t> order) {
        std::vector<uint8_t> bytes(order.size() * 4);
        if (!bytes.empty()) std::memcpy(bytes.data(), order.data(), bytes.size());
        GameHeader h;
        h.roomOrder = bytes.data();
        h.roomOrderCount = static_cast<int32_t>(order.size());
        Room_LoadOrder(h);
    }
};

TEST_F(RoomTableTest, NextAndPreviousFollowTheRoomOrder) {
    Order({3, 5, 7});
    struct Case {
        int32_t room, next, previous;
    };
    for (const Case& c : {Case{5, 7, 3}, Case{3, 5, 5}, Case{7, 5, 5}, Case{9, 5, 5}}) {
        EXPECT_EQ(Room_Next(c.room), c.next) << c.room;
        EXPECT_EQ(Room_Previous(c.room), c.previous) << c.room;
    }
    EXPECT_EQ(Room_First(), 3);
    EXPECT_EQ(Room_Last(), 7);
    Order({4});
    EXPECT_EQ(Room_Next(4), -1);
    EXPECT_EQ(Room_Previous(4), -1);
    Order({});
    EXPECT_EQ(Room_First(), -1);
}

TEST_F(RoomTableTest, AddAndDuplicateAppendNamedRooms) {
    Fill(10);
    EXPECT_EQ(Room_Add(), 10);
    EXPECT_EQ(Room_Add(), 11);
    EXPECT_STREQ(Room_GetName(10), "__newroom10");
    EXPECT_STREQ(Room_GetName(11), "__newroom11");
    EXPECT_EQ(Room_Get(10)->speed, 30);
    EXPECT_EQ(Room_Duplicate(-1), -1);
    RoomArray_SetLength(13);  // slot 12 empty
    EXPECT_EQ(Room_Duplicate(12), -1);
    EXPECT_EQ(Room_Count(), 13);
    Room_Get(2)->width = 999;
    Room_Get(2)->AddInstanceRecord(0, 1.5f, 2.5f);
    const int32_t copy = Room_Duplicate(2);
    EXPECT_EQ(copy, 13);
    EXPECT_EQ(Room_Get(copy)->width, 999);
    EXPECT_EQ(Room_Get(copy)->InstanceRecords()->size(), 1u);
    EXPECT_EQ(Room_Find("r2"), 2);
    EXPECT_EQ(Room_Find("R2"), -1);
}

TEST_F(RoomTableTest, AssignGivesAnOwnedCopyAlsoOntoItself) {
    Fill(3);
    Room_Get(1)->width = 321;
    Room_Get(1)->AddInstanceRecord(0, 0, 0);
    ASSERT_TRUE(Room_Assign(0, 1));
    EXPECT_EQ(Room_Get(0)->width, 321);
    EXPECT_STREQ(Room_GetName(0), "r0") << "the slot keeps its name";
    // The copy is its own: records added to the source later stay there.
    Room_Get(1)->AddInstanceRecord(0, 0, 0);
    EXPECT_EQ(Room_Get(0)->InstanceRecords()->size(), 1u);
    EXPECT_EQ(Room_Get(1)->InstanceRecords()->size(), 2u);
    // Onto itself the room stays what it was.
    ASSERT_TRUE(Room_Assign(1, 1));
    EXPECT_EQ(Room_Get(1)->width, 321);
    EXPECT_EQ(Room_Get(1)->InstanceRecords()->size(), 2u);
    EXPECT_FALSE(Room_Assign(0, 7));
    EXPECT_FALSE(Room_Assign(-1, 0));
}

TEST_F(RoomTableTest, CountersAdvanceForRecordsAddedAtRunTime) {
    Fill(1);
    Room_SetLastInstanceId(100010);
    Room_SetLastTileId(10000020);
    CRoom* r = Room_Get(0);
    EXPECT_EQ(r->AddInstanceRecord(2, 7.9f, -3.2f), 100011);
    const RoomInstanceRecord& rec = r->InstanceRecords()->back();
    EXPECT_EQ(rec.x, 7);
    EXPECT_EQ(rec.y, -3);
    EXPECT_EQ(rec.colour, 0xFFFFFFFFu);
    EXPECT_EQ(rec.creationCodeSlot, -1);
    EXPECT_EQ(r->AddTile(1, 0, 0, 16, 16, 1, 1, 0, 0, 5, 0xFFFFFFFF), 10000021);
    EXPECT_EQ(Room_GetLastTileId(), 10000021);
    r->ClearTileRecords();
    EXPECT_TRUE(r->TileRecords()->empty());
}

}  // namespace

}  // namespace room_room_load_test
