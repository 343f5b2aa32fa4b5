// The older tile builtins: the current room's flat list of tiles, each a
// rectangle of a background placed at a position and depth.
#include <vector>

#include "engine/assets/background.h"
#include "engine/room/layer_builtins.h"
#include "engine/room/room.h"
#include "engine/room/room_tile.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace {

// The current room's tile with the id of the first argument; reports and
// answers null when there is none.
RoomTile* TileBuiltinsLegacyTileArg(ScriptValue* args) {
    // FindTile answers an index into the current room's tiles, or a negative value when the id is
    // absent. Having no room counts as absent too.
    const int32_t index = Room_Current() ? Room_Current()->FindTile(DVGI32(args, 0)) : -1;
    if (index < 0) {
        Error_Report("Tile does not exist.", false);
        return nullptr;
    }
    // Returns the tile itself, not a copy, so the setters write straight into the room's list.
    return &Room_Current()->tiles[index];
}

// One getter row holds a script name and a reader that turns one tile field into a real.
struct TileBuiltinsLegacyGetRow {
    const char* name;
    double (*read)(const RoomTile&);
};

// F_LegacyTileGet<N> indexes this table by position, so the registration below must pair each name
// with the row of that name.
const TileBuiltinsLegacyGetRow kLegacyGetters[] = {
    {"tile_get_x", [](const RoomTile& t) { return double(t.x); }},
    {"tile_get_y", [](const RoomTile& t) { return double(t.y); }},
    {"tile_get_left", [](const RoomTile& t) { return double(t.left); }},
    {"tile_get_top", [](const RoomTile& t) { return double(t.top); }},
    {"tile_get_width", [](const RoomTile& t) { return double(t.width); }},
    {"tile_get_height", [](const RoomTile& t) { return double(t.height); }},
    {"tile_get_depth", [](const RoomTile& t) { return double(t.depth); }},
    {"tile_get_visible", [](const RoomTile& t) { return t.visible ? 1.0 : 0.0; }},
    {"tile_get_xscale", [](const RoomTile& t) { return double(t.xscale); }},
    {"tile_get_yscale", [](const RoomTile& t) { return double(t.yscale); }},
    {"tile_get_blend", [](const RoomTile& t) { return double(t.blend); }},
    {"tile_get_alpha", [](const RoomTile& t) { return double(t.alpha); }},
    {"tile_get_background", [](const RoomTile& t) { return double(t.backgroundIndex); }},
};

template <int kRow>
BUILTIN_FUNCTION(F_LegacyTileGet) {
    ScriptValue_Free(&result);
    // The default answer is 0 and not -1, so a missing tile reads as 0 after it is reported.
    result.setReal(0.0);
    if (const RoomTile* t = TileBuiltinsLegacyTileArg(args)) result.setReal(kLegacyGetters[kRow].read(*t));
}

// One setter row holds a script name, its argument count and a writer that copies arguments into
// the tile.
struct SetRow {
    const char* name;
    int count;
    void (*write)(RoomTile&, ScriptValue*);
};

// The registration loop walks the first 8 rows in order, one per F_LegacyTileSet instance, so a
// new row needs a matching instance there.
const SetRow kSetters[] = {
    {"tile_set_visible", 2, [](RoomTile& t, ScriptValue* a) { t.visible = DVGB(a, 1); }},
    {"tile_set_background", 2, [](RoomTile& t, ScriptValue* a) { t.backgroundIndex = DVGI32(a, 1); }},
    {"tile_set_region", 5,
     [](RoomTile& t, ScriptValue* a) {
         t.left = DVGI32(a, 1);
         t.top = DVGI32(a, 2);
         t.width = DVGI32(a, 3);
         t.height = DVGI32(a, 4);
     }},
    {"tile_set_position", 3,
     [](RoomTile& t, ScriptValue* a) {
         t.x = DVGF(a, 1);
         t.y = DVGF(a, 2);
     }},
    {"tile_set_depth", 2, [](RoomTile& t, ScriptValue* a) { t.depth = DVGF(a, 1); }},
    {"tile_set_scale", 3,
     [](RoomTile& t, ScriptValue* a) {
         t.xscale = DVGF(a, 1);
         t.yscale = DVGF(a, 2);
     }},
    {"tile_set_blend", 2, [](RoomTile& t, ScriptValue* a) { t.blend = static_cast<uint32_t>(DVGI32(a, 1)); }},
    {"tile_set_alpha", 2, [](RoomTile& t, ScriptValue* a) { t.alpha = DVGF(a, 1); }},
};

template <int kRow>
BUILTIN_FUNCTION(F_LegacyTileSet) {
    // Writes the tile in place and never touches result. A missing tile is reported and nothing is
    // written.
    if (RoomTile* t = TileBuiltinsLegacyTileArg(args)) kSetters[kRow].write(*t, args);
}

BUILTIN_FUNCTION(F_TileGetCount) {
    ScriptValue_Free(&result);
    // With no current room the count is 0.
    result.setReal(Room_Current() ? Room_Current()->tileCount : 0);
}

BUILTIN_FUNCTION(F_TileGetId) {
    ScriptValue_Free(&result);
    // The argument is a position in the tile list, not an id. The answer is the id at that
    // position, or -1 outside 0 to count minus 1.
    const int32_t index = DVGI32(args, 0);
    const bool inside = Room_Current() && index >= 0 && index < Room_Current()->tileCount;
    result.setReal(inside ? Room_Current()->tiles[index].id : -1);
}

// The ids of the tiles that pass the test, as a new array; with no tiles in
// the room the result is left as it was.
template <typename Test>
void IdsArray(ScriptValue& result, Test test, bool zeroWhenNone) {
    // With no room or no tiles, result is left as it was and no array is made.
    if (Room_Current() == nullptr || Room_Current()->tileCount == 0) return;
    std::vector<double> ids;
    for (int32_t i = 0; i < Room_Current()->tileCount; ++i)
        if (test(Room_Current()->tiles[i])) ids.push_back(Room_Current()->tiles[i].id);
    // A depth query that matches nothing answers a one-element array holding 0. tile_get_ids with
    // no match would answer an empty array.
    if (ids.empty() && zeroWhenNone) ids.push_back(0.0);
    layer_builtins::MakeRealArray(result, ids.data(), static_cast<int32_t>(ids.size()));
}

BUILTIN_FUNCTION(F_TileGetIds) {
    if (argc != 0) {
        Error_Runtime("Incorrect argument count");
        return;
    }
    IdsArray(result, [](const RoomTile&) { return true; }, false);
}

BUILTIN_FUNCTION(F_TileGetIdsAtDepth) {
    const float depth = DVGF(args, 0);
    // Depths are compared as exact floats, so 10 and 10.0001 are different layers.
    IdsArray(result, [depth](const RoomTile& t) { return t.depth == depth; }, true);
}

// The arguments are background, then left, top, width and height of the source rectangle, then x,
// y and depth.
BUILTIN_FUNCTION(F_TileAdd) {
    ScriptValue_Free(&result);
    result.setReal(-1.0);
    const int32_t background = DVGI32(args, 0);
    if (!Background_Exists(background)) {
        Error_Report("Background does not exist.", false);
        return;
    }
    if (Room_Current() == nullptr) return;
    RoomTile tile;
    tile.backgroundIndex = background;
    tile.left = DVGI32(args, 1);
    tile.top = DVGI32(args, 2);
    tile.width = DVGI32(args, 3);
    tile.height = DVGI32(args, 4);
    tile.x = DVGF(args, 5);
    tile.y = DVGF(args, 6);
    tile.depth = DVGF(args, 7);
    // A new tile starts unscaled, with a white blend, fully opaque and visible.
    tile.xscale = tile.yscale = 1.0f;
    tile.blend = 0xFFFFFF;
    tile.alpha = 1.0f;
    tile.visible = true;
    const int32_t index = Room_Current()->AddRuntimeTile(tile);
    // Answers the new tile's id, or -1 when AddRuntimeTile gives a negative index.
    if (index >= 0) result.setReal(Room_Current()->tiles[index].id);
}

BUILTIN_FUNCTION(F_LegacyTileExists) {
    ScriptValue_Free(&result);
    result.setReal(Room_Current() && Room_Current()->FindTile(DVGI32(args, 0)) >= 0 ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(F_TileDelete) {
    const int32_t index = Room_Current() ? Room_Current()->FindTile(DVGI32(args, 0)) : -1;
    if (index < 0) {
        Error_Report("Tile does not exist.", false);
        return;
    }
    Room_Current()->DeleteTileAt(index);
}

// The tile_layer builtins act on the tiles at one depth, and do nothing when there is no current
// room.
BUILTIN_FUNCTION(F_TileLayerHide) {
    if (Room_Current()) Room_Current()->HideTilesAtDepth(DVGF(args, 0));
}
BUILTIN_FUNCTION(F_TileLayerShow) {
    if (Room_Current()) Room_Current()->ShowTilesAtDepth(DVGF(args, 0));
}
BUILTIN_FUNCTION(F_TileLayerDelete) {
    if (Room_Current()) Room_Current()->DeleteTilesAtDepth(DVGF(args, 0));
}
BUILTIN_FUNCTION(F_TileLayerShift) {
    if (Room_Current()) Room_Current()->ShiftTilesAtDepth(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2));
}
BUILTIN_FUNCTION(F_TileLayerFind) {
    ScriptValue_Free(&result);
    const int32_t index =
        Room_Current() ? Room_Current()->FindTileAtDepth(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2)) : -1;
    // The index is checked against the tile count before use. When no tile is found the answer is
    // -1.
    result.setReal(index >= 0 && index < Room_Current()->tileCount ? Room_Current()->tiles[index].id : -1);
}
BUILTIN_FUNCTION(F_TileLayerDeleteAt) {
    if (Room_Current()) Room_Current()->DeleteTilesAtDepthAt(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2));
}
BUILTIN_FUNCTION(F_TileLayerDepth) {
    if (Room_Current()) Room_Current()->SetTilesDepth(DVGF(args, 0), DVGF(args, 1));
}

}  // namespace

// Getters are registered by explicit table position; setters are registered through the kSetters
// loop.
void LegacyTileBuiltins_Register() {
    Function_Register("tile_get_x", F_LegacyTileGet<0>, 1);
    Function_Register("tile_get_y", F_LegacyTileGet<1>, 1);
    Function_Register("tile_get_left", F_LegacyTileGet<2>, 1);
    Function_Register("tile_get_top", F_LegacyTileGet<3>, 1);
    Function_Register("tile_get_width", F_LegacyTileGet<4>, 1);
    Function_Register("tile_get_height", F_LegacyTileGet<5>, 1);
    Function_Register("tile_get_depth", F_LegacyTileGet<6>, 1);
    Function_Register("tile_get_visible", F_LegacyTileGet<7>, 1);
    Function_Register("tile_get_xscale", F_LegacyTileGet<8>, 1);
    Function_Register("tile_get_yscale", F_LegacyTileGet<9>, 1);
    Function_Register("tile_get_blend", F_LegacyTileGet<10>, 1);
    Function_Register("tile_get_alpha", F_LegacyTileGet<11>, 1);
    Function_Register("tile_get_background", F_LegacyTileGet<12>, 1);
    // The 8 matches the rows of kSetters and the entries of kFunctions, which pair up by position.
    for (int i = 0; i < 8; ++i) {
        static constexpr BuiltinFunction kFunctions[] = {F_LegacyTileSet<0>, F_LegacyTileSet<1>, F_LegacyTileSet<2>, F_LegacyTileSet<3>,
                                                         F_LegacyTileSet<4>, F_LegacyTileSet<5>, F_LegacyTileSet<6>, F_LegacyTileSet<7>};
        Function_Register(kSetters[i].name, kFunctions[i], kSetters[i].count);
    }
    Function_Register("tile_get_count", F_TileGetCount, 0);
    Function_Register("tile_get_id", F_TileGetId, 1);
    Function_Register("tile_get_ids", F_TileGetIds, 0);
    Function_Register("tile_get_ids_at_depth", F_TileGetIdsAtDepth, 1);
    Function_Register("tile_add", F_TileAdd, 8);
    Function_Register("tile_exists", F_LegacyTileExists, 1);
    Function_Register("tile_delete", F_TileDelete, 1);
    Function_Register("tile_layer_hide", F_TileLayerHide, 1);
    Function_Register("tile_layer_show", F_TileLayerShow, 1);
    Function_Register("tile_layer_delete", F_TileLayerDelete, 1);
    Function_Register("tile_layer_shift", F_TileLayerShift, 3);
    Function_Register("tile_layer_find", F_TileLayerFind, 3);
    Function_Register("tile_layer_delete_at", F_TileLayerDeleteAt, 3);
    Function_Register("tile_layer_depth", F_TileLayerDepth, 2);
}
