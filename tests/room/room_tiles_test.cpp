// The run-time legacy tiles of a room.
#include <gtest/gtest.h>

#include <vector>

#include "engine/room/room.h"
#include "engine/runner/lifecycle.h"
#include "tests/engine_fixture.h"

namespace room_room_tiles_test {

namespace {

// Default tiles are 10 by 10 at the origin with xscale 1; a negative xscale mirrors the tile,
// which the point lookup takes into account.
RoomTile Tile(float depth, float x = 0, float y = 0, int32_t w = 10, int32_t h = 10, float xscale = 1) {
    RoomTile t;
    t.depth = depth;
    t.x = x;
    t.y = y;
    t.width = w;
    t.height = h;
    t.xscale = xscale;
    return t;
}

// Works on a bare CRoom member; Depths and Ids read the tiles in array order for comparisons.
class RoomTilesTest : public EngineTest {
protected:
    std::vector<float> Depths() const {
        std::vector<float> out;
        for (int32_t i = 0; i < room_.tileCount; ++i) out.push_back(room_.tiles[i].depth);
        return out;
    }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < room_.tileCount; ++i) out.push_back(room_.tiles[i].id);
        return out;
    }
    CRoom room_;
};

TEST_F(RoomTilesTest, SortingIsGreatestDepthFirstAndKeepsTheOrderOfEqualDepths) {
    for (float d : {10.0f, 20.0f, 10.0f, 30.0f}) room_.AddRuntimeTile(Tile(d));
    const std::vector<int32_t> ids = Ids();
    room_.SortTiles();
    EXPECT_EQ(Depths(), (std::vector<float>{30, 20, 10, 10}));
    // The tiles were added with depths 10, 20, 10, 30 as ids[0] to ids[3]; sorting gives ids[3],
    // ids[1], then the two depth-10 tiles in their added order, ids[0] before ids[2].
    EXPECT_EQ(Ids(), (std::vector<int32_t>{ids[3], ids[1], ids[0], ids[2]}));
}

TEST_F(RoomTilesTest, LookupCachesAndTheArrayIsFreedWhenEmptied) {
    // With the last tile id at 500 the next added tile takes 501, and the add also caches its
    // index as the last found tile.
    Room_SetLastTileId(500);
    const int32_t index = room_.AddRuntimeTile(Tile(1));
    EXPECT_EQ(room_.tiles[index].id, 501);
    EXPECT_EQ(room_.lastFoundTile, index);
    EXPECT_EQ(room_.FindTile(501), index);
    EXPECT_EQ(room_.FindTile(999), -1);
    // The first allocation holds 10 tiles; removing the only tile frees the array and zeroes the
    // capacity, and a later add allocates 10 again.
    EXPECT_EQ(room_.tileCapacity, 10);
    room_.DeleteTileAt(0);
    EXPECT_EQ(room_.tiles, nullptr);
    EXPECT_EQ(room_.tileCapacity, 0);
    room_.DeleteTileAt(0);  // out of range: ignored
    room_.AddRuntimeTile(Tile(1));
    EXPECT_EQ(room_.tileCapacity, 10);
}

TEST_F(RoomTilesTest, DepthWideOperationsTouchOnlyThatDepth) {
    room_.AddRuntimeTile(Tile(5, 0, 0));
    room_.AddRuntimeTile(Tile(6, 0, 0));
    room_.AddRuntimeTile(Tile(5, 100, 0));
    room_.HideTilesAtDepth(5);
    EXPECT_FALSE(room_.tiles[0].visible);
    EXPECT_TRUE(room_.tiles[1].visible);
    room_.ShowTilesAtDepth(5);
    EXPECT_TRUE(room_.tiles[2].visible);
    // The shift by (3, 4) moves only the depth-5 tiles, so the one at x 100 goes to 103 and the
    // depth-6 tile stays at 0.
    room_.ShiftTilesAtDepth(5, 3, 4);
    EXPECT_EQ(room_.tiles[2].x, 103);
    EXPECT_EQ(room_.tiles[1].x, 0);
    room_.SetTilesDepth(6, 7);
    EXPECT_EQ(Depths(), (std::vector<float>{5, 7, 5}));
    room_.DeleteTilesAtDepth(5);
    EXPECT_EQ(Depths(), (std::vector<float>{7}));
}

TEST_F(RoomTilesTest, FindAtAPointTakesTheNearestCentreAndHandlesMirroredTiles) {
    room_.AddRuntimeTile(Tile(1, 0, 0, 20, 20));     // centre (10, 10)
    room_.AddRuntimeTile(Tile(1, 4, 4, 10, 10));     // centre (9, 9)
    room_.AddRuntimeTile(Tile(1, 30, 0, 10, 10, -1));  // x from 20 to 30
    room_.AddRuntimeTile(Tile(2, 8, 8, 4, 4));       // another depth
    // The point (9, 9) lies in tiles 0 and 1; tile 1's centre (9, 9) is nearer than tile 0's (10,
    // 10).
    EXPECT_EQ(room_.FindTileAtDepth(1, 9, 9), 1);
    EXPECT_EQ(room_.FindTileAtDepth(1, 1, 1), 0);
    EXPECT_EQ(room_.FindTileAtDepth(1, 25, 5), 2);
    EXPECT_EQ(room_.FindTileAtDepth(1, 30, 5), -1) << "the greater end is outside";
    // Both depth-1 tiles covering (9, 9), tiles 0 and 1, are removed, leaving the mirrored tile
    // and the depth-2 tile.
    room_.DeleteTilesAtDepthAt(1, 9, 9);
    EXPECT_EQ(Depths(), (std::vector<float>{1, 2}));
}

}  // namespace

}  // namespace room_room_tiles_test
