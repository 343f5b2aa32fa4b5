// The tilemap element builtins, the tile data builtins and the tileset
// getters the layer family registers.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/assets/background.h"
#include "engine/foundation/console.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"
#include "engine/room/layer.h"
#include "engine/room/layer_builtins.h"
#include "engine/room/room.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace {

// The largest map the builtins make: a cell array beyond it is refused
// (16M cells, 64 MiB).
constexpr int64_t kMaxTilemapCells = int64_t{1} << 24;

// Hands back a zero-filled array of count cells, or null when count is zero or negative, when it
// is above kMaxTilemapCells, or when MM_ALLOC fails. The caller owns the array and releases it
// with MM_FREE.
uint32_t* NewCells(int64_t count) {
    if (count <= 0 || count > kMaxTilemapCells) return nullptr;
    auto* cells = static_cast<uint32_t*>(MM_ALLOC(static_cast<size_t>(count) * sizeof(uint32_t)));
    if (cells != nullptr) std::memset(cells, 0, static_cast<size_t>(count) * sizeof(uint32_t));
    return cells;
}

// Cells read from the room data lie in the game file image and are never freed.
bool CellsInImage(const uint32_t* cells) { return GameFile_Contains(cells); }

}  // namespace

// Reallocates the cells to width by height and keeps the overlap of the old and new grids at the
// same column and row, so new cells start at zero. Example: a 4 by 3 map resized to 2 by 5 copies
// the first 2 cells of each of its 3 rows, and rows 3 and 4 stay zero.
void Tilemap_Resize(CLayerTilemapElement* map, int32_t width, int32_t height) {
    // The unchanged-size test compares the requested values before they are raised to 1, so asking
    // for 0 by 0 on a 1 by 1 map still reallocates.
    if (map == nullptr || (width == map->width && height == map->height)) return;
    // A side below 1 becomes 1, so a resized map keeps at least one cell.
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    uint32_t* cells = NewCells(static_cast<int64_t>(width) * height);
    if (cells == nullptr) return;  // too large: the map stays as it was
    if (map->cells != nullptr) {
        // The old sides are floored at 0, so a negative stored size copies nothing instead of a
        // negative count.
        const int32_t rows = std::min(std::max(map->height, 0), height);
        const int32_t columns = std::min(std::max(map->width, 0), width);
        // Rows are copied one at a time because the old stride (map->width) and the new stride
        // (width) differ whenever the width changes.
        for (int32_t row = 0; row < rows; ++row)
            std::memcpy(cells + static_cast<int64_t>(row) * width, map->cells + static_cast<int64_t>(row) * map->width,
                        static_cast<size_t>(columns) * sizeof(uint32_t));
        // Only a heap array is freed. An array that lies in the game image is dropped and left in
        // place.
        if (!CellsInImage(map->cells)) MM_FREE(map->cells);
    }
    // The new sides are stored only after the copy, because the copy read the old width as its
    // stride.
    map->cells = cells;
    map->width = width;
    map->height = height;
}

namespace {

using namespace layer_builtins;

// Selects the tile index bits of a cell word, its low 19 bits. The flag bits kMirror, kFlip and
// kRotate lie above them.
constexpr uint32_t kIndexMask = 0x7FFFF;

// Frees whatever the result held and then sets -1. Most builtins here keep -1 as their answer when
// they stop early.
void TileBuiltinsSetMinusOne(ScriptValue& result) {
    ScriptValue_Free(&result);
    result.setReal(-1.0);
}

// Returns the tilemap element named by the first argument in the target room, or null when
// FindElementArg finds no element of that kind.
CLayerTilemapElement* TilemapArg(ScriptValue* args) {
    return static_cast<CLayerTilemapElement*>(
        FindElementArg(Layer_GetTargetRoom(), args, 0, LayerElementKind::Tilemap));
}

// The number of cells of a map that has them; 0 otherwise.
int64_t CellCount(const CLayerTilemapElement* map) {
    // A null array or a side of zero or less counts as no cells. The cell builtins then refuse to
    // read or write.
    if (map->cells == nullptr || map->width <= 0 || map->height <= 0) return 0;
    return static_cast<int64_t>(map->width) * map->height;
}

// Shows "name() - what" as an error with false as its second argument; snprintf cuts the text to
// fit 160 bytes.
void Report(const char* builtin, const char* what) {
    char message[160];
    std::snprintf(message, sizeof message, "%s() - %s", builtin, what);
    Error_Show(message, false);
}

// Walks the layer's elements in order and stops at the first one whose name matches the layer's
// own name, ignoring case. Only a tilemap there sets its id as the result; any other kind, or no
// match, leaves -1.
BUILTIN_FUNCTION(F_TilemapGetId) {
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 1, "layer_tilemap_get_id")) return;
    CLayer* layer = FindLayerArg(Layer_GetTargetRoom(), args, 0);
    // A layer with no name can never match, so it is reported the same way as a missing layer.
    if (layer == nullptr || layer->name == nullptr) {
        MainConsole->Output("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        if (e->name != nullptr && strcasecmp(e->name, layer->name) == 0) {
            if (e->kind == LayerElementKind::Tilemap) result.setReal(e->id);
            return;
        }
    }
}

// Answers 1 when the layer's first element with the given id is a tilemap. It answers 0 when that
// element is another kind, when there is no such id, or when the layer is missing.
BUILTIN_FUNCTION(F_TilemapExists) {
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 2, "layer_tilemap_exists")) return;
    // Once the count passes, 0 replaces -1, so a missing layer answers 0 and not -1.
    result.setReal(0.0);
    CLayer* layer = FindLayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) {
        MainConsole->Output("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    CLayerElement* e = FirstElementWithId(layer, DVGI32(args, 1));
    result.setReal(e != nullptr && e->kind == LayerElementKind::Tilemap ? 1.0 : 0.0);
}

// The arguments are layer, x, y, tileset, width and height. The answer is whatever
// Layer_AddElement returns, or -1 when any step fails.
BUILTIN_FUNCTION(F_TilemapCreate) {
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 6, "layer_tilemap_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (layer == nullptr) {
        MainConsole->Output("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    const int32_t width = DVGI32(args, 4);
    const int32_t height = DVGI32(args, 5);
    // The product is taken in 64 bits so two large int32 sides cannot overflow before the limit
    // test. Example: 5000 by 4000 is 20M cells, above the 16M limit, so it is refused.
    const int64_t cellCount = static_cast<int64_t>(width) * height;
    // A negative size or one beyond the largest map is refused; so is a
    // cell array that cannot be had.
    if (width < 0 || height < 0 || cellCount > kMaxTilemapCells) {
        Error_Show("layer_tilemap_create() - tilemap size out of range", false);
        return;
    }
    uint32_t* cells = nullptr;
    // A zero side leaves cells null and still creates an empty map. Only a nonzero count whose
    // allocation fails stops here, and it stops with no message.
    if (cellCount > 0 && (cells = NewCells(cellCount)) == nullptr) return;
    CLayerTilemapElement* map = Layer_NewTilemapElement();
    map->tilesetIndex = DVGI32(args, 3);
    map->x = DVGF(args, 1);
    map->y = DVGF(args, 2);
    map->width = width;
    map->height = height;
    map->cells = cells;
    // The last argument tells Layer_AddElement whether the target room is the room now running.
    result.setReal(Layer_AddElement(room, layer, map, room == Room_Current()));
}

BUILTIN_FUNCTION(F_TilemapTileset) {
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 2, "tilemap_tileset")) return;
    // The tileset index is stored unchecked, and the result stays -1 either way.
    if (CLayerTilemapElement* map = TilemapArg(args)) map->tilesetIndex = DVGI32(args, 1);
}

// kY chooses which coordinate the conditional expression assigns, so both script builtins share
// one body.
template <bool kY>
BUILTIN_FUNCTION(F_TilemapPosition) {
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 2, kY ? "tilemap_y" : "tilemap_x")) return;
    if (CLayerTilemapElement* map = TilemapArg(args)) (kY ? map->y : map->x) = DVGF(args, 1);
}

BUILTIN_FUNCTION(F_TilemapGetTileset) {
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 1, "tilemap_get_tileset")) return;
    if (CLayerTilemapElement* map = TilemapArg(args)) result.setReal(map->tilesetIndex);
}

template <bool kHeight>
BUILTIN_FUNCTION(F_TilemapGetTileSize) {
    const char* name = kHeight ? "tilemap_get_tile_height" : "tilemap_get_tile_width";
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 1, name)) return;
    CLayerTilemapElement* map = TilemapArg(args);
    if (map == nullptr) return;
    // The tile size comes from the map's tileset, not from the map. A tileset that cannot be found
    // is reported and leaves -1.
    const CBackground* tileset = Background_Get(map->tilesetIndex);
    if (tileset == nullptr) return Report(name, "could not find tileset for this map");
    result.setReal(kHeight ? tileset->tileHeight : tileset->tileWidth);
}

template <int kField>  // 0 width, 1 height, 2 x, 3 y
BUILTIN_FUNCTION(F_TilemapGetField) {
    static constexpr const char* kNames[] = {"tilemap_get_width", "tilemap_get_height", "tilemap_get_x",
                                             "tilemap_get_y"};
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 1, kNames[kField])) return;
    CLayerTilemapElement* map = TilemapArg(args);
    if (map == nullptr) return;
    // All four values are built and kField picks one. Each registration passes a constant from 0
    // to 3, so kNames and values stay in range.
    const double values[] = {double(map->width), double(map->height), double(map->x), double(map->y)};
    result.setReal(values[kField]);
}

template <bool kHeight>
BUILTIN_FUNCTION(F_TilemapSetSize) {
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 2, kHeight ? "tilemap_set_height" : "tilemap_set_width")) return;
    CLayerTilemapElement* map = TilemapArg(args);
    if (map == nullptr) return;
    const int32_t value = DVGI32(args, 1);
    // Changes one axis and passes the other through unchanged, so Tilemap_Resize applies its
    // rules: a minimum of 1, the cell limit, and the cells that are kept.
    Tilemap_Resize(map, kHeight ? map->width : value, kHeight ? value : map->height);
}

// The set index test of tilemap_set and tilemap_set_at_pixel.
bool IndexFits(const CLayerTilemapElement* map, const CBackground* tileset, uint32_t data) {
    // Only the index bits that survive both the global mask and the map's mask are compared with
    // the tileset's tile count, so flag bits never count. Example: with both masks all ones,
    // 0x20000005 has index 5, which fits a 10-tile set but not a 5-tile one.
    return (Tilemap_GlobalMask() & map->mask & data & kIndexMask) < static_cast<uint32_t>(std::max(tileset->tileCount, 0));
}

// The arguments are map, data, column and row. The answer is true only when the word is stored.
BUILTIN_FUNCTION(F_TilemapSet) {
    ScriptValue_Free(&result);
    result.setBool(false);
    if (argc != 4) return Error_Show("tilemap_set() - wrong number of arguments\n", false);
    CLayerTilemapElement* map = TilemapArg(args);
    if (map == nullptr) {
        MainConsole->Output("tilemap_set() - couldn't find specified tilemap\n");
        return;
    }
    if (CellCount(map) == 0) {
        MainConsole->Output("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    const int32_t cx = DVGI32(args, 2), cy = DVGI32(args, 3);
    // A cell outside the grid is ignored with no message, and the answer stays false.
    if (cx < 0 || cy < 0 || cx >= map->width || cy >= map->height) return;
    const uint32_t data = static_cast<uint32_t>(DVGI32(args, 1));
    // When the map's tileset cannot be found, the index test is skipped and the word is stored
    // anyway.
    if (const CBackground* tileset = Background_Get(map->tilesetIndex); tileset && !IndexFits(map, tileset, data)) {
        MainConsole->Output("tilemap_set() - tile index outside tile set size\n");
        return;
    }
    result.setBool(true);
    // Cells are stored row by row. Column 3, row 2 of a map 10 cells wide is cell 23.
    map->cells[cx + static_cast<int64_t>(cy) * map->width] = data;
}

// The cell under a room position. False when the builtin stops (its
// default result stays).
bool PixelToCell(const char* name, bool lineFeeds, ScriptValue* args, int xIndex, CLayerTilemapElement** mapOut,
                 const CBackground** tilesetOut, int32_t* column, int32_t* row) {
    // Finds the cell under a room position. The position is made relative to the map's origin plus
    // its layer's offset, then divided by the tile size. Example: 16-pixel tiles, map x 5, layer x
    // 0 and a position x of 37 give px 32, which is column 2.
    CLayerTilemapElement* map = TilemapArg(args);
    // The layer's offset is needed below, so a map with no layer is reported as not found.
    if (map == nullptr || map->layer == nullptr) {
        MainConsole->Output("%s() - couldn't find specified tilemap\n", name);
        return false;
    }
    char message[160];
    if (CellCount(map) == 0) {
        // lineFeeds only decides whether a newline ends the message shown.
        std::snprintf(message, sizeof message, "%s() - tilemap element corrupted%s", name, lineFeeds ? "\n" : "");
        Error_Show(message, false);
        return false;
    }
    const CBackground* tileset = Background_Get(map->tilesetIndex);
    if (tileset == nullptr) {
        std::snprintf(message, sizeof message, "%s() - could not find tileset for this map%s", name,
                      lineFeeds ? "\n" : "");
        Error_Show(message, false);
        return false;
    }
    // Room positions are floats, so the offset and the relative point are computed in float.
    const float ox = map->x + map->layer->x, oy = map->y + map->layer->y;
    const float px = DVGF(args, xIndex) - ox, py = DVGF(args, xIndex + 1) - oy;
    const int64_t pixelWidth = static_cast<int64_t>(tileset->tileWidth) * map->width;
    const int64_t pixelHeight = static_cast<int64_t>(tileset->tileHeight) * map->height;
    // The test is written as !(p >= 0) so a NaN position is rejected along with negative ones. A
    // point on or past the far edge is outside too, and these rejects return false with no
    // message.
    if (!(px >= 0.0f) || !(py >= 0.0f) || px >= static_cast<float>(pixelWidth) || py >= static_cast<float>(pixelHeight))
        return false;
    // This guard keeps the reciprocals below from dividing by a zero or negative tile size.
    if (tileset->tileWidth <= 0 || tileset->tileHeight <= 0) return false;
    *column = static_cast<int32_t>(std::floor(px * (1.0f / static_cast<float>(tileset->tileWidth))));
    *row = static_cast<int32_t>(std::floor(py * (1.0f / static_cast<float>(tileset->tileHeight))));
    *mapOut = map;
    *tilesetOut = tileset;
    return true;
}

// Column and row are clamped into the grid before indexing, so the index stays inside the array
// whatever the float division produced.
uint32_t& ClampedCell(CLayerTilemapElement* map, int32_t column, int32_t row) {
    column = std::clamp(column, 0, map->width - 1);
    row = std::clamp(row, 0, map->height - 1);
    return map->cells[column + static_cast<int64_t>(row) * map->width];
}

// The arguments are map, data, x and y. It works like tilemap_set, but a missing tileset stops the
// call inside PixelToCell instead of skipping the index test.
BUILTIN_FUNCTION(F_TilemapSetAtPixel) {
    ScriptValue_Free(&result);
    result.setBool(false);
    if (!CountIs(argc, 4, "tilemap_set_at_pixel")) return;
    CLayerTilemapElement* map = nullptr;
    const CBackground* tileset = nullptr;
    int32_t column = 0, row = 0;
    if (!PixelToCell("tilemap_set_at_pixel", true, args, 2, &map, &tileset, &column, &row)) return;
    const uint32_t data = static_cast<uint32_t>(DVGI32(args, 1));
    if (!IndexFits(map, tileset, data)) {
        MainConsole->Output("tilemap_set_at_pixel() - tile index outside tile set count\n");
        return;
    }
    result.setBool(true);
    ClampedCell(map, column, row) = data;
}

// Answers the stored word for a column and row, flags included. It answers -1 for a map with no
// cells or a cell outside the grid.
BUILTIN_FUNCTION(F_TilemapGet) {
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 3, "tilemap_get")) return;
    CLayerTilemapElement* map = TilemapArg(args);
    if (map == nullptr) {
        MainConsole->Output("tilemap_get() - couldn't find specified tilemap\n");
        return;
    }
    if (CellCount(map) == 0) return Report("tilemap_get", "tilemap element corrupted");
    const int32_t cx = DVGI32(args, 1), cy = DVGI32(args, 2);
    if (cx < 0 || cy < 0 || cx >= map->width || cy >= map->height) return;
    result.setReal(map->cells[cx + static_cast<int64_t>(cy) * map->width]);
}

BUILTIN_FUNCTION(F_TilemapGetAtPixel) {
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 3, "tilemap_get_at_pixel")) return;
    CLayerTilemapElement* map = nullptr;
    const CBackground* tileset = nullptr;
    int32_t column = 0, row = 0;
    // A position off the map leaves -1. A position on the map reads the cell unmasked, so flags
    // come back too.
    if (!PixelToCell("tilemap_get_at_pixel", false, args, 1, &map, &tileset, &column, &row)) return;
    result.setReal(ClampedCell(map, column, row));
}

// Answers the column or the row under a room position, chosen by kRow, or -1 when the position
// lies off the map.
template <bool kRow>
BUILTIN_FUNCTION(F_TilemapGetCellAtPixel) {
    const char* name = kRow ? "tilemap_get_cell_y_at_pixel" : "tilemap_get_cell_x_at_pixel";
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 3, name)) return;
    CLayerTilemapElement* map = nullptr;
    const CBackground* tileset = nullptr;
    int32_t column = 0, row = 0;
    if (!PixelToCell(name, false, args, 1, &map, &tileset, &column, &row)) return;
    result.setReal(kRow ? row : column);
}

// Writes one word, flags included, into every cell. A map with no layer is skipped with no
// message.
BUILTIN_FUNCTION(F_TilemapClear) {
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 2, "tilemap_clear")) return;
    CLayerTilemapElement* map = TilemapArg(args);
    if (map == nullptr || map->layer == nullptr) return;
    const int64_t count = CellCount(map);
    if (count == 0) return Report("tilemap_clear", "tilemap element corrupted");
    const uint32_t data = static_cast<uint32_t>(DVGI32(args, 1));
    std::fill(map->cells, map->cells + count, data);
}

BUILTIN_FUNCTION(F_TilemapSetGlobalMask) {
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 1, "tilemap_set_global_mask")) return;
    // The global mask is shared by all maps and is ANDed with each map's own mask in IndexFits.
    Tilemap_SetGlobalMask(DVGU32(args, 0));
}

// This builtin does no argument count check.
BUILTIN_FUNCTION(F_TilemapGetGlobalMask) {
    ScriptValue_Free(&result);
    result.setReal(Tilemap_GlobalMask());
}

BUILTIN_FUNCTION(F_TilemapSetMask) {
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 2, "tilemap_set_mask")) return;
    CLayerTilemapElement* map = TilemapArg(args);
    if (map == nullptr) {
        MainConsole->Output("tilemap_set_mask() - couldn't find specified tilemap\n");
        return;
    }
    // Each map's mask is used by IndexFits when tilemap_set and tilemap_set_at_pixel test an
    // index.
    map->mask = DVGU32(args, 1);
}

BUILTIN_FUNCTION(F_TilemapGetMask) {
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 1, "tilemap_get_mask")) return;
    CLayerTilemapElement* map = TilemapArg(args);
    if (map == nullptr) {
        MainConsole->Output("tilemap_get_mask() - couldn't find specified tilemap\n");
        return;
    }
    result.setReal(map->mask);
}

BUILTIN_FUNCTION(F_TilemapGetFrame) {
    TileBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 1, "tilemap_get_frame")) return;
    CLayerTilemapElement* map = TilemapArg(args);
    if (map == nullptr) {
        MainConsole->Output("tilemap_get_frame() - couldn't find specified tilemap\n");
        return;
    }
    result.setReal(map->frame);
}

// ---- Tile data words ----

enum class TileOp { SetEmpty, SetIndex, SetFlip, SetMirror, SetRotate, GetEmpty, GetIndex, GetFlip, GetMirror, GetRotate };

// Each row holds the message for a wrong argument count and the count expected for one TileOp.
struct TileOpRow {
    const char* message;
    int count;
};

// The table is indexed by the TileOp value, so its rows must stay in the enum's order.
constexpr TileOpRow kTileOps[] = {
    {"tile_set_empty() - wrong number of arguments", 1},
    {"tile_set_index() - wrong number of arguments", 2},
    {"tile_set_flip() - wrong number of arguments", 2},
    {"tile_set_mirror() - wrong number of arguments", 2},
    {"tile_set_rotate() - wrong number of arguments", 2},
    {"tilemap_tile_get_empty() - wrong number of arguments", 1},
    {"tilemap_tile_get_index() - wrong number of arguments", 1},
    {"tilemap_tile_get_flip() - wrong number of arguments", 1},
    {"tilemap_tile_get_mirror() - wrong number of arguments", 1},
    {"tilemap_tile_get_rotate() - wrong number of arguments", 1},
};

constexpr uint32_t kMirror = 0x10000000u, kFlip = 0x20000000u, kRotate = 0x40000000u;

// Sets the bit when the second argument is above 0.5 and clears it otherwise; all other bits are
// kept.
uint32_t WithBit(uint32_t data, uint32_t bit, ScriptValue* args) {
    return DVGF(args, 1) > 0.5f ? (data | bit) : (data & ~bit);
}

template <TileOp kOp>
BUILTIN_FUNCTION(F_TileData) {
    const TileOpRow& row = kTileOps[static_cast<int>(kOp)];
    TileBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, row.count, row.message)) return;
    const uint32_t data = static_cast<uint32_t>(DVGI32(args, 0));
    uint32_t word = 0;
    switch (kOp) {
        case TileOp::SetEmpty: word = data & ~kIndexMask; break;
        // The flag bits of data are kept, and the second argument is ORed in as it is. Example:
        // 0x20000005 with index 7 gives 0x20000007.
        case TileOp::SetIndex: word = (data & ~kIndexMask) | static_cast<uint32_t>(DVGI32(args, 1)); break;
        case TileOp::SetFlip: word = WithBit(data, kFlip, args); break;
        case TileOp::SetMirror: word = WithBit(data, kMirror, args); break;
        case TileOp::SetRotate: word = WithBit(data, kRotate, args); break;
        // A word whose index bits are all zero counts as empty, whatever flags it carries.
        case TileOp::GetEmpty: word = (data & kIndexMask) == 0 ? 1 : 0; break;
        case TileOp::GetIndex: word = data & kIndexMask; break;
        case TileOp::GetFlip: word = (data & kFlip) ? 1 : 0; break;
        case TileOp::GetMirror: word = (data & kMirror) ? 1 : 0; break;
        case TileOp::GetRotate: word = (data & kRotate) ? 1 : 0; break;
    }
    // The word is cast back to int32, so a word with bit 31 set comes out negative, the same
    // integer that DVGI32 would have read for it.
    result.setReal(static_cast<int32_t>(word));
}

}  // namespace

// Registers the tilemap, tile word and tileset builtins under their script names and argument
// counts. RegisterTilemapDestroy adds its own builtin among them.
void layer_builtins::RegisterTilemaps() {
    Function_Register("layer_tilemap_get_id", F_TilemapGetId, 1);
    Function_Register("layer_tilemap_exists", F_TilemapExists, 2);
    Function_Register("layer_tilemap_create", F_TilemapCreate, 6);
    RegisterTilemapDestroy();
    Function_Register("tilemap_tileset", F_TilemapTileset, 2);
    Function_Register("tilemap_x", F_TilemapPosition<false>, 2);
    Function_Register("tilemap_y", F_TilemapPosition<true>, 2);
    Function_Register("tilemap_get_tileset", F_TilemapGetTileset, 1);
    Function_Register("tilemap_get_tile_width", F_TilemapGetTileSize<false>, 1);
    Function_Register("tilemap_get_tile_height", F_TilemapGetTileSize<true>, 1);
    Function_Register("tilemap_get_width", F_TilemapGetField<0>, 1);
    Function_Register("tilemap_get_height", F_TilemapGetField<1>, 1);
    Function_Register("tilemap_set_width", F_TilemapSetSize<false>, 1);
    Function_Register("tilemap_set_height", F_TilemapSetSize<true>, 1);
    Function_Register("tilemap_get_x", F_TilemapGetField<2>, 1);
    Function_Register("tilemap_get_y", F_TilemapGetField<3>, 1);
    Function_Register("tilemap_set", F_TilemapSet, 4);
    Function_Register("tilemap_set_at_pixel", F_TilemapSetAtPixel, 4);
    Function_Register("tilemap_get", F_TilemapGet, 3);
    Function_Register("tilemap_get_at_pixel", F_TilemapGetAtPixel, 3);
    Function_Register("tilemap_get_cell_x_at_pixel", F_TilemapGetCellAtPixel<false>, 3);
    Function_Register("tilemap_get_cell_y_at_pixel", F_TilemapGetCellAtPixel<true>, 3);
    Function_Register("tilemap_clear", F_TilemapClear, 2);
    Function_Register("tilemap_set_global_mask", F_TilemapSetGlobalMask, 1);
    Function_Register("tilemap_get_global_mask", F_TilemapGetGlobalMask, 0);
    Function_Register("tilemap_set_mask", F_TilemapSetMask, 2);
    Function_Register("tilemap_get_mask", F_TilemapGetMask, 1);
    Function_Register("tilemap_get_frame", F_TilemapGetFrame, 1);
    Function_Register("tile_set_empty", F_TileData<TileOp::SetEmpty>, 1);
    Function_Register("tile_set_index", F_TileData<TileOp::SetIndex>, 2);
    Function_Register("tile_set_flip", F_TileData<TileOp::SetFlip>, 2);
    Function_Register("tile_set_mirror", F_TileData<TileOp::SetMirror>, 2);
    Function_Register("tile_set_rotate", F_TileData<TileOp::SetRotate>, 2);
    Function_Register("tile_get_empty", F_TileData<TileOp::GetEmpty>, 1);
    Function_Register("tile_get_index", F_TileData<TileOp::GetIndex>, 1);
    Function_Register("tile_get_flip", F_TileData<TileOp::GetFlip>, 1);
    Function_Register("tile_get_mirror", F_TileData<TileOp::GetMirror>, 1);
    Function_Register("tile_get_rotate", F_TileData<TileOp::GetRotate>, 1);
    // The tileset getters reuse the background builtins under tileset names.
    Function_Register("tileset_get_texture", F_BackgroundGetTexture, 1);
    Function_Register("tileset_get_uvs", F_BackgroundGetUVs, 1);
    Function_Register("tileset_get_name", F_BackgroundGetName, 1);
}
