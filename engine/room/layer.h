// Room layers and their elements. A layer is an ordered bucket of elements
// at one integer depth; a room keeps its layers in ascending depth (lower
// depths in front). Elements are of seven kinds. Layers, elements and tile
// blocks come from free-list pools that never shrink; layer and element ids
// come from counters that are never reset while the program runs.
#pragma once

#include <cstdint>

#include "engine/room/room_tile.h"

class CInstance;
class CRoom;
class IBuffer;

namespace LayerElementKind {
constexpr uint32_t Background = 1;
constexpr uint32_t Instance = 2;
constexpr uint32_t TileList = 3;
constexpr uint32_t Sprite = 4;
constexpr uint32_t Tilemap = 5;
constexpr uint32_t Particle = 6;
constexpr uint32_t Tile = 7;
}  // namespace LayerElementKind

// The kinds whose state the frame advances (image indices, tile frames).
inline bool Layer_IsAnimatedKind(uint32_t kind) {
    return kind == LayerElementKind::Background || kind == LayerElementKind::Sprite ||
           kind == LayerElementKind::Tilemap;
}

struct CLayer;

// The header every element kind shares.
struct CLayerElement {
    uint32_t kind = 0;
    int32_t id = -1;
    bool ready = false;
    const char* name = nullptr;  // in the game file image or owned by whoever set it
    CLayer* layer = nullptr;
    CLayerElement* next = nullptr;
    CLayerElement* previous = nullptr;
};

// The background record of a kind-1 element.
struct LayerBackground {
    bool visible = true;
    bool foreground = false;
    int32_t spriteIndex = -1;
    bool htiled = false;
    bool vtiled = false;
    float xscale = 1.0f, yscale = 1.0f;
    bool stretch = false;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
    float imageIndex = 0.0f;
    float imageSpeed = 0.0f;
    int32_t speedType = 0;
};

struct CLayerBackgroundElement : CLayerElement {
    LayerBackground* background = nullptr;  // owned
};

struct CLayerInstanceElement : CLayerElement {
    int32_t instanceId = -1;
    CInstance* instance = nullptr;  // bound when prepared
};

// 32 run-time tiles of a legacy tile list.
struct TileBlock {
    RoomTile tiles[32];
    int32_t count = 0;
    TileBlock* next = nullptr;
    TileBlock* previous = nullptr;
};

struct CLayerTileListElement : CLayerElement {
    RoomTileRecord* records = nullptr;  // owned
    int32_t recordCount = 0;
    int32_t tileCount = 0;
    TileBlock* blocksFirst = nullptr;
    TileBlock* blocksLast = nullptr;
    int32_t blockCount = 0;
};

struct CLayerSpriteElement : CLayerElement {
    int32_t spriteIndex = -1;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float xscale = 1.0f, yscale = 1.0f;
    float angle = 0.0f;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1.0f;
    float x = 0.0f, y = 0.0f;
};

// Cells: bits 0-18 the tile index (0 empty), bit 28 mirror, bit 29 flip,
// bit 30 rotate.
struct CLayerTilemapElement : CLayerElement {
    int32_t tilesetIndex = -1;
    float x = 0.0f, y = 0.0f;
    int32_t width = 0, height = 0;
    float frame = 0.0f;
    uint32_t* cells = nullptr;  // in the game file image (not freed) or owned
    uint32_t mask = 0x7FFFFFFF;
};

struct CLayerParticleElement : CLayerElement {
    int32_t systemId = -1;
};

struct CLayerTileElement : CLayerElement {
    bool visible = true;
    int32_t spriteIndex = -1;
    float x = 0.0f, y = 0.0f;
    int32_t width = 0, height = 0;
    float xscale = 1.0f, yscale = 1.0f;
    float extra = 0.0f;  // carried through copies and saved games
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1.0f;
    int32_t left = 0, top = 0;
};

struct CLayer {
    int32_t id = -1;
    int32_t depth = 0;
    float x = 0.0f, y = 0.0f;
    float hspeed = 0.0f, vspeed = 0.0f;
    bool visible = true;
    bool beingRemoved = false;  // set while Layer_Destroy releases its elements
    bool dynamic = false;       // made on demand for an instance depth
    const char* name = nullptr;  // in the game file image (never freed) or owned
    int32_t beginScript = -1, endScript = -1;
    int32_t shader = -1;
    CLayerElement* first = nullptr;
    CLayerElement* last = nullptr;
    int32_t count = 0;
    // Elements the frame animates (backgrounds, sprites, tilemaps): a layer
    // with none is not walked by the room's per-frame layer update.
    int32_t animatedCount = 0;
    CLayer* next = nullptr;
    CLayer* previous = nullptr;
};

// ---- Pools and ids ----

// Sets the pools up (once; later calls only delete the layer-script
// instance and reset the tilemap mask).
void Layer_InitPools();
// Every pooled item freed (process end and test resets).
void Layer_FreePools();
// Items waiting in a pool, and the number its next growth makes.
int32_t Layer_PoolFree(uint32_t kind);  // 0 for layers, 8 for tile blocks
int32_t Layer_PoolGrowth(uint32_t kind);

CLayerBackgroundElement* Layer_NewBackgroundElement();
CLayerInstanceElement* Layer_NewInstanceElement();
CLayerTileListElement* Layer_NewTileListElement();
CLayerSpriteElement* Layer_NewSpriteElement();
CLayerTilemapElement* Layer_NewTilemapElement();
CLayerParticleElement* Layer_NewParticleElement();
CLayerTileElement* Layer_NewTileElement();

// The id counters: the last layer id made at run time, the largest id of a
// layer built from the game file, and the id the next element takes.
int32_t Layer_LastLayerId();
int32_t Layer_LayerIdFloor();
int32_t Layer_NextElementId();
// Raises the counters past restored ids (after a saved game is loaded).
void Layer_RaiseIdCounters(int32_t layerId, int32_t elementId);
// Raises the layer id floor to at least `id` (layers of the game file).
void Layer_RaiseLayerIdFloor(int32_t id);
// A stable copy of an element name read from a saved game (kept for the
// rest of the run, as names in the game file image are).
const char* Layer_InternName(const char* name);
// Counters back to 0 (test resets only).
void Layer_ResetIdCounters();

// The mask the tilemap builtins read and set.
uint32_t Tilemap_GlobalMask();
void Tilemap_SetGlobalMask(uint32_t mask);
// The self and other of layer begin and end scripts (id 0, object -1).
CInstance* Layer_ScriptInstance();
void Layer_EnsureScriptInstance();
void Layer_DeleteScriptInstance();

// ---- Layers ----

CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name);
CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth);
void Layer_Destroy(CRoom* room, int32_t id);
CLayer* Layer_Find(CRoom* room, int32_t id);
CLayer* Layer_FindByName(CRoom* room, const char* name);
CLayer* Layer_FindAtDepth(CRoom* room, int32_t depth, bool dynamicOnly);
int32_t Layer_GetDepth(CRoom* room, int32_t id);
int32_t Layer_Count(CRoom* room);
CLayer* Layer_GetNth(CRoom* room, int32_t n);
void Layer_SetName(CLayer* layer, const char* name);
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool mergeDynamic);
void Layer_SetDepthById(CRoom* room, int32_t id, int32_t depth, bool mergeDynamic);
// Puts a pooled layer into the room's list by depth (after equal depths)
// and into its layer map.
void Layer_InsertIntoRoom(CRoom* room, CLayer* layer);
// The room the layer builtins act on: the target room when it names a
// room, else the current room.
CRoom* Layer_GetTargetRoom();
// The target room's index; -1 for the current room.
int32_t Layer_TargetRoomIndex();
void Layer_SetTargetRoomIndex(int32_t room);

// The room's layer with that id; null when none.

CLayer* Room_GetLayer(CRoom* room, int32_t id);

// ---- Elements ----

int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool prepare);
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool prepare,
                                bool dynamicOnlyAndCreate);
void Layer_InsertElement(CRoom* room, CLayer* layer, CLayerElement* element, bool append);
CLayerElement* Layer_FindElement(CRoom* room, int32_t id, CLayer** layerOut);
CLayerElement* Layer_FindElementByName(CRoom* room, const char* name, CLayer** layerOut);
CLayerElement* Layer_FindElementByNameInLayer(CLayer* layer, const char* name);
CLayerElement* Layer_FindElementByIdInLayer(CLayer* layer, int32_t id);
void Layer_RemoveElement(CRoom* room, int32_t id, bool destroyEmptyDynamic, bool destroyInstance);
void Layer_ReleaseElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance);
void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* newLayer);
void Layer_PrepareElement(CRoom* room, CLayer* layer, CLayerElement* element);
void Layer_ClearElementRuntime(CLayerElement* element);
void Layer_ClearRoomRuntime(CRoom* room);
void Layer_FreeRoomLayers(CRoom* room);
void Layer_CopyRoomLayers(CRoom* destination, const CRoom* source);
void Layer_BuildTileBlocks(CLayerTileListElement* element);

// ---- Building layers and keeping instances on them ----

// Builds a room's layers from the layer list of its ROOM entry (the list's
// offset in the game file image). False when a record lies outside the file.
bool Layer_BuildRoomLayers(CRoom* room, uint32_t listOffset);
// The saved-game layer record.
void Layer_Serialise(const CLayer* layer, IBuffer* buffer);
void Layer_Deserialise(CRoom* room, IBuffer* buffer);
class SaveCheck;
// Reads a saved layer record as Layer_Deserialise would, keeping nothing:
// false when it is cut short or holds counts its bytes cannot.
bool Layer_CheckSaved(SaveCheck& check);
// Positions and speeds of layers and their elements as a game file or a
// saved game gives them: a value that is not a number reads as 0, and none
// lies further out than kLayerPositionLimit (values of valid files are kept
// as they are), so that drawing can turn them into whole pixels.
constexpr float kLayerPositionLimit = 1.0e9f;
float Layer_ClampPosition(float value);
void Layer_DeserialiseBackground(LayerBackground* record, IBuffer* buffer);
void Layer_PrepareRoom(CRoom* room);
void Layer_AssignInstance(CRoom* room, CInstance* instance);
void Layer_AddInstance(CRoom* room, CLayer* layer, CInstance* instance);
void Layer_BindInstanceElement(CRoom* room, CLayer* layer, CLayerInstanceElement* element);
void Layer_SortInstanceElement(CRoom* room, CInstance* instance);
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance);
void Layer_RemoveInstanceById(CRoom* room, CLayer* layer, int32_t instanceId);
void Layer_UpdateInstanceDepth(CRoom* room, CInstance* instance);
// The depth of the layer an instance of `depth` goes on: truncated, a depth
// beyond the int range at its nearer end (not a number: INT32_MIN).
int32_t Layer_DepthForInstance(float depth);
int32_t Layer_GetInstanceLayerId(CRoom* room, int32_t instanceId);

// The layer builtins.
void InitLayerFunctions();
