// The layer, element, tilemap and tile builtins: their registrar and the
// program-wide state they own.
#pragma once

#include <cstdint>

class CRoom;
struct CLayer;
struct CLayerElement;
struct CLayerTilemapElement;
struct ScriptValue;

// InitLayerFunctions (layer.h) registers the family in its fixed order:
// layers, background and sprite elements, tilemaps and tile data, tilemap
// drawing, tile elements.

// Every layer drawn at one depth while forced (the depth stays within
// -16000..16000).
bool Layer_IsDrawDepthForced();
float Layer_GetForcedDrawDepth();
void Layer_SetForcedDrawDepth(bool forced, float depth);
// The older tile builtins (tile_get_x .. tile_layer_depth), for the
// drawing registrar.
void LegacyTileBuiltins_Register();

// Back to the start-up values (target room none, depth not forced).
void LayerBuiltins_Reset();

// Resizes a tilemap's cells to w x h (each at least 1), keeping the
// overlapping top-left cells; new cells are empty.
void Tilemap_Resize(CLayerTilemapElement* element, int32_t width, int32_t height);

namespace layer_builtins {

// Reports "<name>() - wrong number of arguments" unless argc is `want`.
bool CountIs(int argc, int want, const char* name);
// The same with a message of its own.
bool CountIsOr(int argc, int want, const char* message);
// A layer argument: a string names the layer (case ignored), anything else
// is its id.
CLayer* FindLayerArg(CRoom* room, ScriptValue* args, int index);
// An element argument of the wanted kind (0: any); null when missing or of
// another kind.
CLayerElement* FindElementArg(CRoom* room, ScriptValue* args, int index, uint32_t kind);
// The first element of the layer with that id (list order).
CLayerElement* FirstElementWithId(CLayer* layer, int32_t id);
// Makes result a new array of `count` reals read from values.
void MakeRealArray(ScriptValue& result, const double* values, int32_t count);

// Registration stretches, in the family's order.
void RegisterLayers();
void RegisterBackgroundsAndSprites();
void RegisterTilemaps();
// layer_tilemap_destroy (the element removal the other destroys share).
void RegisterTilemapDestroy();
void RegisterTilemapDrawing();
void RegisterTileElements();

}  // namespace layer_builtins
