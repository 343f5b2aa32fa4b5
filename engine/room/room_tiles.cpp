// The room tile store: the instance and tile records of a room's stored form
// and the run-time legacy tiles of a live room.
#include <algorithm>

#include "engine/foundation/memory_manager.h"
#include "engine/room/room.h"

namespace {

// The rectangle of a tile, each axis from its smaller to its greater end.
struct TileRect {
    // RectOf orders the edges, so left <= right and top <= bottom even under negative scales.
    float left, top, right, bottom;
};

// Spans width*xscale and height*yscale from the tile's position. A negative scale flips the span,
// so x 100, width 32, xscale -1 gives left 68 and right 100.
TileRect RectOf(const RoomTile& t) {
    const float x2 = t.x + static_cast<float>(t.width) * t.xscale;
    const float y2 = t.y + static_cast<float>(t.height) * t.yscale;
    return {std::min(t.x, x2), std::min(t.y, y2), std::max(t.x, x2), std::max(t.y, y2)};
}

// Left and top edges are inside, right and bottom are not. Two abutting tiles never both hold a
// point on their shared edge, and a zero-size tile holds nothing.
bool Contains(const TileRect& r, float x, float y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

}  // namespace

// Adds a placed instance to the stored form and returns its id from the game-wide instance
// counter, which it advances; with the counter at 100, the record gets 101. The position is cut
// toward zero.
int32_t CRoom::AddInstanceRecord(int32_t objectIndex, float x, float y) {
    RoomStoredForm* form = WritableStoredForm();
    const int32_t id = Room_GetLastInstanceId() + 1;
    Room_SetLastInstanceId(id);
    RoomInstanceRecord r;
    r.x = static_cast<int32_t>(x);
    r.y = static_cast<int32_t>(y);
    r.objectIndex = objectIndex;
    r.id = id;
    r.xscale = 1.0f;
    r.yscale = 1.0f;
    r.imageSpeed = 1.0f;
    r.imageIndex = 0;
    r.colour = 0xFFFFFFFF;
    r.angle = 0.0f;
    // No code: a slot number here would run the creation code of whichever
    // placed instance the code table gave that slot.
    r.creationCodeSlot = -1;
    r.preCreationCodeSlot = -1;
    form->instances.push_back(r);
    return id;
}

// Adds a tile record to the stored form with the next id from the game-wide tile counter. The
// position is cut toward zero, and the colour is stored whole, alpha in its top byte.
int32_t CRoom::AddTile(int32_t background, int32_t left, int32_t top, int32_t w, int32_t h, float xscale,
                       float yscale, float x, float y, int32_t depth, uint32_t tileColour) {
    RoomStoredForm* form = WritableStoredForm();
    const int32_t id = Room_GetLastTileId() + 1;
    Room_SetLastTileId(id);
    RoomTileRecord r;
    r.x = static_cast<int32_t>(x);
    r.y = static_cast<int32_t>(y);
    r.backgroundIndex = background;
    r.left = left;
    r.top = top;
    r.width = w;
    r.height = h;
    r.depth = depth;
    r.id = id;
    r.xscale = xscale;
    r.yscale = yscale;
    r.colour = tileColour;
    form->tiles.push_back(r);
    return id;
}

// Swapping with an empty vector releases the capacity as well as the records.
void CRoom::ClearTileRecords() {
    RoomStoredForm* form = WritableStoredForm();
    std::vector<RoomTileRecord>().swap(form->tiles);
}

// Grows the array ten entries at a time and returns the new tile's index. It assigns no id, so the
// caller's id is kept.
int32_t CRoom::AppendTile(const RoomTile& tile) {
    if (tileCount >= tileCapacity) {
        tileCapacity += 10;
        tiles = static_cast<RoomTile*>(MM_REALLOC(tiles, sizeof(RoomTile) * static_cast<size_t>(tileCapacity)));
    }
    tiles[tileCount] = tile;
    return tileCount++;
}

// Gives the copy a fresh id from the tile counter, appends it and remembers its index for
// FindTile.
int32_t CRoom::AddRuntimeTile(const RoomTile& tile) {
    RoomTile copy = tile;
    copy.id = Room_GetLastTileId() + 1;
    Room_SetLastTileId(copy.id);
    const int32_t index = AppendTile(copy);
    lastFoundTile = index;
    return index;
}

// Tries the remembered index first, checked against the bounds and the id, then scans; a hit
// updates the memory. Returns -1 when no tile has the id.
int32_t CRoom::FindTile(int32_t id) {
    if (lastFoundTile >= 0 && lastFoundTile < tileCount && tiles[lastFoundTile].id == id) return lastFoundTile;
    for (int32_t i = 0; i < tileCount; ++i) {
        if (tiles[i].id == id) {
            lastFoundTile = i;
            return i;
        }
    }
    return -1;
}

// Shifts later tiles down to keep their order, and frees the array once the last tile is gone.
void CRoom::DeleteTileAt(int32_t index) {
    if (index < 0 || index >= tileCount) return;
    for (int32_t i = index; i + 1 < tileCount; ++i) tiles[i] = tiles[i + 1];
    --tileCount;
    if (tileCount == 0) {
        MM_FREE(tiles);
        tiles = nullptr;
        tileCapacity = 0;
    }
}

// Insertion sort from highest to lowest depth, stable among equal depths: depths 0, 10, 5 become
// 10, 5, 0. lastFoundTile may then name another tile, which FindTile's id check tolerates.
void CRoom::SortTiles() {
    for (int32_t i = 1; i < tileCount; ++i) {
        const RoomTile t = tiles[i];
        int32_t j = i;
        while (j > 0 && tiles[j - 1].depth < t.depth) {
            tiles[j] = tiles[j - 1];
            --j;
        }
        tiles[j] = t;
    }
}

// Depths are compared with exact float equality, here and in the other depth methods.
void CRoom::HideTilesAtDepth(float depth) {
    for (int32_t i = 0; i < tileCount; ++i) {
        if (tiles[i].depth == depth) tiles[i].visible = false;
    }
}

void CRoom::ShowTilesAtDepth(float depth) {
    for (int32_t i = 0; i < tileCount; ++i) {
        if (tiles[i].depth == depth) tiles[i].visible = true;
    }
}

// Compacts the kept tiles in place in their original order, freeing the array if none remain.
void CRoom::DeleteTilesAtDepth(float depth) {
    int32_t kept = 0;
    for (int32_t i = 0; i < tileCount; ++i) {
        if (tiles[i].depth != depth) tiles[kept++] = tiles[i];
    }
    tileCount = kept;
    if (tileCount == 0 && tiles) {
        MM_FREE(tiles);
        tiles = nullptr;
        tileCapacity = 0;
    }
}

void CRoom::ShiftTilesAtDepth(float depth, float dx, float dy) {
    for (int32_t i = 0; i < tileCount; ++i) {
        if (tiles[i].depth != depth) continue;
        tiles[i].x += dx;
        tiles[i].y += dy;
    }
}

// Among the tiles at the depth that hold the point, picks the one whose centre is nearest by
// squared distance. On a tie the earlier index wins, and the result is -1 if none holds the point.
int32_t CRoom::FindTileAtDepth(float depth, float x, float y) const {
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < tileCount; ++i) {
        if (tiles[i].depth != depth) continue;
        const TileRect r = RectOf(tiles[i]);
        if (!Contains(r, x, y)) continue;
        const float cx = (r.left + r.right) / 2.0f - x;
        const float cy = (r.top + r.bottom) / 2.0f - y;
        const float d = cx * cx + cy * cy;
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Removes every tile at the depth that holds the point, not only the nearest, and keeps the rest
// in order.
void CRoom::DeleteTilesAtDepthAt(float depth, float x, float y) {
    int32_t kept = 0;
    for (int32_t i = 0; i < tileCount; ++i) {
        if (tiles[i].depth == depth && Contains(RectOf(tiles[i]), x, y)) continue;
        tiles[kept++] = tiles[i];
    }
    tileCount = kept;
    if (tileCount == 0 && tiles) {
        MM_FREE(tiles);
        tiles = nullptr;
        tileCapacity = 0;
    }
}

// Moves every tile from one depth to another without re-sorting the array.
void CRoom::SetTilesDepth(float depth, float newDepth) {
    for (int32_t i = 0; i < tileCount; ++i) {
        if (tiles[i].depth == depth) tiles[i].depth = newDepth;
    }
}
