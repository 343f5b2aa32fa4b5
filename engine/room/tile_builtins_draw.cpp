// draw_tilemap and draw_tile: a tilemap or one tile drawn by a script at a
// position of its choice, outside the layer pass.
#include "engine/assets/background.h"
#include "engine/foundation/console.h"
#include "engine/instance/instance.h"
#include "engine/room/draw_room.h"
#include "engine/room/layer.h"
#include "engine/room/layer_builtins.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace {

using namespace layer_builtins;

// No culling beyond what the int ranges of the draw allow.
constexpr int32_t kWhole[4] = {-(1 << 28), -(1 << 28), 1 << 28, 1 << 28};

float SelfDepth(const CInstance* self) { return self != nullptr ? self->depth : 0.0f; }

void F_DrawTilemap(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ScriptValue_Free(&result);
    result.setReal(-1.0);
    if (!CountIs(argc, 3, "draw_tilemap")) return;
    auto* map = static_cast<CLayerTilemapElement*>(
        FindElementArg(Layer_GetTargetRoom(), args, 0, LayerElementKind::Tilemap));
    if (map == nullptr) {
        MainConsole->Output("draw_tilemap() - couldn't find specified tilemap\n");
        return;
    }
    if (map->cells == nullptr || map->width <= 0 || map->height <= 0) {
        Error_Show("draw_tilemap() - tilemap element corrupted", false);
        return;
    }
    Room_DrawTilemap(nullptr, map, DVGF(args, 1), DVGF(args, 2), SelfDepth(self), kWhole);
}

void F_DrawTile(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ScriptValue_Free(&result);
    result.setReal(-1.0);
    if (!CountIs(argc, 5, "draw_tile")) return;
    const CBackground* tileset = Background_Get(DVGI32(args, 0));
    if (tileset == nullptr) {
        MainConsole->Output("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    uint32_t data = static_cast<uint32_t>(DVGI32(args, 1));
    if (static_cast<int64_t>(data & 0x7FFFF) >= tileset->tileCount) {
        MainConsole->Output("draw_tile() - tile index outside tile set count\n");
        return;
    }
    // One cell drawn by the tilemap draw: the same masks, frame table
    // bounds and texture ways as the layer pass.
    CLayerTilemapElement one;
    one.tilesetIndex = DVGI32(args, 0);
    one.width = one.height = 1;
    one.cells = &data;
    one.frame = static_cast<float>(DVGI32(args, 2));
    Room_DrawTilemap(nullptr, &one, DVGF(args, 3), DVGF(args, 4), SelfDepth(self), kWhole);
    one.cells = nullptr;
}

}  // namespace

void layer_builtins::RegisterTilemapDrawing() {
    Function_Register("draw_tilemap", F_DrawTilemap, 3);
    Function_Register("draw_tile", F_DrawTile, 5);
}
