// Layers and layer elements: the pools, the id counters, the depth order of
// a room's layers, the order of elements inside a layer, and creating,
// finding, moving, copying and releasing both.
#include "engine/room/layer.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_commands.h"
#include "engine/instance/object.h"
#include "engine/room/layer_links.h"
#include "engine/room/room.h"
#include "engine/script/robin_hood_map.h"
#include "engine/script/script_value.h"

namespace {

uint32_t g_TilemapGlobalMask = 0x7FFFFFFF;
// Index of the room that Layer_GetTargetRoom resolves; when Room_Get finds no room for it, the
// current room is used instead.
int32_t g_LayerTargetRoom = -1;

// A free list of pooled items linked through their `next` field: taken from
// and returned to the head; an empty pool first makes `growth` items, then
// doubles the growth.
template <typename T>
struct Pool {
    // The first growth and the current growth start at the same count; only `growth` changes
    // afterwards.
    explicit Pool(int32_t first) : firstGrowth(first), growth(first) {}
    // Deletes only the items currently on the free list; items handed out by Take and never pushed
    // back are not reached here.
    ~Pool() {
        while (head) {
            T* item = head;
            head = static_cast<T*>(item->next);
            delete item;
        }
    }
    // Pushes `growth` new items, then doubles it: a pool built with 32 gets 32 items on its first
    // grow, 64 on the next, then 128.
    void Grow() {
        for (int32_t i = 0; i < growth; ++i) Push(new T());
        growth *= 2;
    }
    // Pops the head, growing first when the list is empty, so it never returns null; the item's
    // link is cleared so it no longer points into the free list.
    T* Take() {
        if (!head) Grow();
        T* item = head;
        head = static_cast<T*>(item->next);
        item->next = nullptr;
        --freeCount;
        return item;
    }
    // The item is overwritten with a default-constructed value before it is linked, so anything it
    // still points to (names, buffers, blocks) is forgotten; callers must release such resources
    // before pushing.
    void Push(T* item) {
        *item = T{};
        item->next = head;
        head = item;
        ++freeCount;
    }
    // Singly linked free list threaded through the items' own `next` fields.
    T* head = nullptr;
    // Number of items on the free list, as reported by Layer_PoolFree.
    int32_t freeCount = 0;
    int32_t firstGrowth;
    int32_t growth;
};

// One pool for layers, one for tile blocks and one for each element kind; the numbers are each
// pool's first growth.
struct Pools {
    Pool<CLayer> layers{32};
    Pool<CLayerBackgroundElement> backgrounds{32};
    Pool<CLayerInstanceElement> instances{256};
    Pool<CLayerTileListElement> tileLists{32};
    Pool<CLayerSpriteElement> sprites{64};
    Pool<CLayerTilemapElement> tilemaps{32};
    Pool<CLayerParticleElement> particles{32};
    Pool<CLayerTileElement> tiles{1024};
    Pool<TileBlock> blocks{32};
};

// Points at the static pools once ThePools has built them; null before the first call.
Pools* g_Pools = nullptr;
// Highest layer id handed out or seen; Layer_Create starts above both this and g_LayerIdFloor.
int32_t g_LastLayerId = 0;
int32_t g_LayerIdFloor = 0;
// The id that the next added element receives.
int32_t g_NextElementId = 0;
// Shared instance, created on demand for layers that have a begin or end script.
CInstance* g_ScriptInstance = nullptr;

// Builds the pools on first use and grows each one once, so the first Take of any kind finds items
// ready; later calls only return the cached pointer.
Pools& ThePools() {
    if (!g_Pools) {
        static Pools pools;
        pools.layers.Grow();
        pools.backgrounds.Grow();
        pools.instances.Grow();
        pools.tileLists.Grow();
        pools.sprites.Grow();
        pools.tilemaps.Grow();
        pools.particles.Grow();
        pools.tiles.Grow();
        pools.blocks.Grow();
        g_Pools = &pools;
    }
    return *g_Pools;
}

// True only for a non-null pointer that GameFile_Contains places inside the loaded game data; such
// memory is not heap owned and must not be freed.
bool InImage(const void* p) { return p != nullptr && GameFile_Contains(p); }

// Frees a name only when it was heap allocated; a name inside the game data is just dropped. The
// pointer is nulled in both cases.
void FreeOwnedName(const char*& name) {
    if (name && !InImage(name)) MM_FREE(const_cast<char*>(name));
    name = nullptr;
}

// ---- The room's layer list ----

void UnlinkLayer(CRoom* room, CLayer* layer) {
    // Head and tail are moved only when the layer really sits at that end of the list. The count
    // is decremented unconditionally, so the layer must be linked into this room.
    if (layer->previous) {
        layer->previous->next = layer->next;
    } else if (room->layerFirst == layer) {
        room->layerFirst = layer->next;
    }
    if (layer->next) {
        layer->next->previous = layer->previous;
    } else if (room->layerLast == layer) {
        room->layerLast = layer->previous;
    }
    // Clearing the links lets the layer be linked again, or pushed to the pool, without stale
    // neighbours.
    layer->next = layer->previous = nullptr;
    --room->layerCount;
}

// Links `layer` before `before` (null: at the end).
void LinkLayerBefore(CRoom* room, CLayer* layer, CLayer* before) {
    // With `before` null, the layer's predecessor is the current last layer, so the layer is
    // appended.
    layer->next = before;
    layer->previous = before ? before->previous : room->layerLast;
    if (layer->previous) {
        layer->previous->next = layer;
    } else {
        room->layerFirst = layer;
    }
    if (before) {
        before->previous = layer;
    } else {
        room->layerLast = layer;
    }
    ++room->layerCount;
}

// ---- A layer's element list ----

void UnlinkElement(CLayer* layer, CLayerElement* e) {
    // Follows the same pattern as UnlinkLayer; the element's `layer` field keeps its old value,
    // and only the links and counts change.
    if (e->previous) {
        e->previous->next = e->next;
    } else if (layer->first == e) {
        layer->first = e->next;
    }
    if (e->next) {
        e->next->previous = e->previous;
    } else if (layer->last == e) {
        layer->last = e->previous;
    }
    e->next = e->previous = nullptr;
    --layer->count;
    // animatedCount tracks how many listed elements are of a kind that Layer_IsAnimatedKind
    // accepts; link and unlink must both adjust it.
    if (Layer_IsAnimatedKind(e->kind)) --layer->animatedCount;
}

// Links `e` before `before`, or at the end when `before` is null, and records the owning layer in
// the element.
void LinkElementBefore(CLayer* layer, CLayerElement* e, CLayerElement* before) {
    e->next = before;
    e->previous = before ? before->previous : layer->last;
    if (e->previous) {
        e->previous->next = e;
    } else {
        layer->first = e;
    }
    if (before) {
        before->previous = e;
    } else {
        layer->last = e;
    }
    e->layer = layer;
    ++layer->count;
    if (Layer_IsAnimatedKind(e->kind)) ++layer->animatedCount;
}

// An instance element whose instance is bound and not deactivated; these form the leading run that
// Layer_InsertElement skips over.
bool IsBoundActiveInstance(const CLayerElement* e) {
    if (e->kind != LayerElementKind::Instance) return false;
    const CInstance* inst = static_cast<const CLayerInstanceElement*>(e)->instance;
    return inst && !(inst->flags & InstanceFlag::Deactivated);
}

// An instance element whose bound instance carries the Deactivated flag; an unbound instance
// element counts as neither active nor deactivated.
bool IsDeactivatedInstance(const CLayerElement* e) {
    if (e->kind != LayerElementKind::Instance) return false;
    const CInstance* inst = static_cast<const CLayerInstanceElement*>(e)->instance;
    return inst && (inst->flags & InstanceFlag::Deactivated);
}

// Walking back from the last element, every element of a deactivated
// instance goes to the end.
void DeactivatedToEnd(CLayer* layer) {
    // The predecessor is saved before `e` moves, because moving resets its links to the tail.
    // Example: A(deactivated) B C(deactivated) becomes B C A: C is already last and stays, B is
    // skipped, and A moves behind C.
    CLayerElement* e = layer->last;
    while (e) {
        CLayerElement* previous = e->previous;
        if (IsDeactivatedInstance(e) && e != layer->last) {
            UnlinkElement(layer, e);
            LinkElementBefore(layer, e, nullptr);
        }
        e = previous;
    }
}

// The Destroy event runs before the instance is marked deleted. An instance that is missing, or
// already marked deleted, is skipped, so its Destroy event does not run twice.
void DestroyInstanceOfElement(int32_t id) {
    if (id == -14) return;
    CInstance* inst = Instance_FindById(id);
    if (!inst || (inst->flags & InstanceFlag::Deleted)) return;
    Event_PerformInstance(inst, inst, EventType::Destroy, 0);
    Instance_MarkDeleted(inst);
}

// Returns every block of the element to the block pool, then resets the block list and its count.
void ReleaseTileBlocks(CLayerTileListElement* t) {
    while (t->blocksFirst) {
        TileBlock* b = t->blocksFirst;
        t->blocksFirst = b->next;
        ThePools().blocks.Push(b);
    }
    t->blocksLast = nullptr;
    t->blockCount = 0;
}

// Each known kind goes back to its own pool; an element of any other kind is not touched.
void ReturnToPool(CLayerElement* e) {
    Pools& p = ThePools();
    switch (e->kind) {
        case LayerElementKind::Background: p.backgrounds.Push(static_cast<CLayerBackgroundElement*>(e)); break;
        case LayerElementKind::Instance: p.instances.Push(static_cast<CLayerInstanceElement*>(e)); break;
        case LayerElementKind::TileList: p.tileLists.Push(static_cast<CLayerTileListElement*>(e)); break;
        case LayerElementKind::Sprite: p.sprites.Push(static_cast<CLayerSpriteElement*>(e)); break;
        case LayerElementKind::Tilemap: p.tilemaps.Push(static_cast<CLayerTilemapElement*>(e)); break;
        case LayerElementKind::Particle: p.particles.Push(static_cast<CLayerParticleElement*>(e)); break;
        case LayerElementKind::Tile: p.tiles.Push(static_cast<CLayerTileElement*>(e)); break;
        default: break;
    }
}

// Returns a layer without elements to the pool.
void ReturnLayer(CLayer* layer) {
    // The name is freed before the push below, because Push overwrites the layer and would lose
    // the pointer.
    FreeOwnedName(layer->name);
    // Nodes still listed (of a kind no pool knows) are deleted as objects.
    while (layer->first) {
        CLayerElement* e = layer->first;
        UnlinkElement(layer, e);
        delete e;
    }
    ThePools().layers.Push(layer);
}

// The shared script instance is created when either script field differs from -1.
void EnsureScriptInstanceFor(const CLayer* layer) {
    if (layer->beginScript != -1 || layer->endScript != -1) Layer_EnsureScriptInstance();
}

}  // namespace

// ---- Shared primitives ----

CLayer* ThePoolLayer() { return ThePools().layers.Take(); }
// Thin wrappers over the list primitives; they keep the element and animated counts up to date but
// do not touch the room's element or instance maps.
void Layer_Unlink(CLayer* layer, CLayerElement* element) { UnlinkElement(layer, element); }
void Layer_Link(CLayer* layer, CLayerElement* element, CLayerElement* before) {
    LinkElementBefore(layer, element, before);
}
// Unlinks and relinks at the tail, so the element ends up last even when it already was last.
void Layer_MoveToEnd(CLayer* layer, CLayerElement* element) {
    UnlinkElement(layer, element);
    LinkElementBefore(layer, element, nullptr);
}
// Pushes the element to its kind's pool without releasing what it owns; Layer_ReleaseElement is
// the path that frees owned data first.
void Layer_ReturnElement(CLayerElement* element) { ReturnToPool(element); }

// ---- Pools and ids ----

void Layer_InitPools() {
    // Builds the pools if needed, drops any shared script instance and resets the tilemap mask to
    // its starting value.
    ThePools();
    Layer_DeleteScriptInstance();
    g_TilemapGlobalMask = 0x7FFFFFFF;
}

// Kind 0 selects the layer pool, kind 8 the tile block pool, and each element kind its own pool;
// any other value gives 0.
int32_t Layer_PoolFree(uint32_t kind) {
    Pools& p = ThePools();
    switch (kind) {
        case 0: return p.layers.freeCount;
        case LayerElementKind::Background: return p.backgrounds.freeCount;
        case LayerElementKind::Instance: return p.instances.freeCount;
        case LayerElementKind::TileList: return p.tileLists.freeCount;
        case LayerElementKind::Sprite: return p.sprites.freeCount;
        case LayerElementKind::Tilemap: return p.tilemaps.freeCount;
        case LayerElementKind::Particle: return p.particles.freeCount;
        case LayerElementKind::Tile: return p.tiles.freeCount;
        case 8: return p.blocks.freeCount;
        default: return 0;
    }
}

// Uses the same selection as Layer_PoolFree, but returns the size of each pool's next grow instead
// of its free count.
int32_t Layer_PoolGrowth(uint32_t kind) {
    Pools& p = ThePools();
    switch (kind) {
        case 0: return p.layers.growth;
        case LayerElementKind::Background: return p.backgrounds.growth;
        case LayerElementKind::Instance: return p.instances.growth;
        case LayerElementKind::TileList: return p.tileLists.growth;
        case LayerElementKind::Sprite: return p.sprites.growth;
        case LayerElementKind::Tilemap: return p.tilemaps.growth;
        case LayerElementKind::Particle: return p.particles.growth;
        case LayerElementKind::Tile: return p.tiles.growth;
        case 8: return p.blocks.growth;
        default: return 0;
    }
}

// Pool items come back default-initialised, so each of these sets the kind that ReturnToPool and
// the release switch dispatch on.
CLayerBackgroundElement* Layer_NewBackgroundElement() {
    CLayerBackgroundElement* e = ThePools().backgrounds.Take();
    e->kind = LayerElementKind::Background;
    return e;
}
CLayerInstanceElement* Layer_NewInstanceElement() {
    CLayerInstanceElement* e = ThePools().instances.Take();
    e->kind = LayerElementKind::Instance;
    return e;
}
CLayerTileListElement* Layer_NewTileListElement() {
    CLayerTileListElement* e = ThePools().tileLists.Take();
    e->kind = LayerElementKind::TileList;
    return e;
}
CLayerSpriteElement* Layer_NewSpriteElement() {
    CLayerSpriteElement* e = ThePools().sprites.Take();
    e->kind = LayerElementKind::Sprite;
    return e;
}
CLayerTilemapElement* Layer_NewTilemapElement() {
    CLayerTilemapElement* e = ThePools().tilemaps.Take();
    e->kind = LayerElementKind::Tilemap;
    return e;
}
CLayerParticleElement* Layer_NewParticleElement() {
    CLayerParticleElement* e = ThePools().particles.Take();
    e->kind = LayerElementKind::Particle;
    return e;
}
CLayerTileElement* Layer_NewTileElement() {
    CLayerTileElement* e = ThePools().tiles.Take();
    e->kind = LayerElementKind::Tile;
    return e;
}

int32_t Layer_LastLayerId() { return g_LastLayerId; }
int32_t Layer_LayerIdFloor() { return g_LayerIdFloor; }
int32_t Layer_NextElementId() { return g_NextElementId; }

// Both counters only rise. Example: with g_NextElementId at 3, an element id of 7 sets it to 8,
// while an id of 2 leaves it at 3.
void Layer_RaiseIdCounters(int32_t layerId, int32_t elementId) {
    g_LastLayerId = std::max(g_LastLayerId, layerId);
    if (elementId >= g_NextElementId) g_NextElementId = elementId + 1;
}

// Raises the floor that Layer_Create uses; a lower id leaves it unchanged.
void Layer_RaiseLayerIdFloor(int32_t id) { g_LayerIdFloor = std::max(g_LayerIdFloor, id); }

// Returns a pointer into a static set of strings, so equal names share one pointer. Set elements
// keep their address when the set rehashes, so earlier pointers stay valid. A null name gives
// null.
const char* Layer_InternName(const char* name) {
    if (!name) return nullptr;
    static std::unordered_set<std::string> names;
    return names.insert(name).first->c_str();
}

// Resets all three counters to zero; the next layer created then gets id 1, and the next element
// gets id 0.
void Layer_ResetIdCounters() {
    g_LastLayerId = 0;
    g_LayerIdFloor = 0;
    g_NextElementId = 0;
}

CInstance* Layer_ScriptInstance() { return g_ScriptInstance; }

void Layer_EnsureScriptInstance() {
    // Created lazily, with at most one at a time; Layer_DeleteScriptInstance frees it and lets the
    // next call make a new one.
    if (!g_ScriptInstance) g_ScriptInstance = new CInstance(0, -1, false, 0.0f, 0.0f);
}

void Layer_DeleteScriptInstance() {
    delete g_ScriptInstance;
    g_ScriptInstance = nullptr;
}

// ---- Layers ----

void Layer_InsertIntoRoom(CRoom* room, CLayer* layer) {
    // The list is kept in ascending depth, and a layer of equal depth goes after the existing
    // ones.
    if (!room || !layer) return;
    // The list is in ascending depth: a layer at least as deep as the last
    // one goes to the end without a walk.
    CLayer* before = room->layerLast && room->layerLast->depth <= layer->depth ? nullptr : room->layerFirst;
    while (before && before->depth <= layer->depth) before = before->next;
    // Example: with depths 0, 10, 10, 20 and a new layer at 10, the walk stops at 20, so the new
    // layer follows both layers at 10.
    LinkLayerBefore(room, layer, before);
    // The map is keyed by id, so the layer must have its id before this call.
    room->layerMap->Insert(layer->id, layer);
}

// Example: with g_LastLayerId at 5 and the floor at 10, the layer gets id 11 and the counter
// becomes 11. The name is duplicated, so the caller keeps its own string.
CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name) {
    CLayer* layer = ThePools().layers.Take();
    layer->id = std::max(g_LastLayerId, g_LayerIdFloor) + 1;
    g_LastLayerId = layer->id;
    layer->depth = depth;
    layer->dynamic = false;
    layer->name = name ? String_Duplicate(name) : nullptr;
    Layer_InsertIntoRoom(room, layer);
    return layer;
}

// Dynamic layers are the only ones that Layer_SetDepth merges and that Layer_RemoveElement may
// destroy once emptied.
CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth) {
    CLayer* layer = Layer_Create(room, depth, nullptr);
    layer->dynamic = true;
    return layer;
}

// beingRemoved makes a second call for this layer, made while its elements are being released,
// return at once.
void Layer_Destroy(CRoom* room, int32_t id) {
    CLayer* layer = Layer_Find(room, id);
    if (!layer || layer->beingRemoved) return;
    layer->beingRemoved = true;
    // Walk by the saved link: an element the release leaves in place (a
    // kind it does not know) must not stop the walk.
    for (CLayerElement* e = layer->first; e != nullptr;) {
        CLayerElement* next = e->next;
        // Instance elements are released with their instances destroyed, so their Destroy events
        // run during this walk.
        Layer_ReleaseElement(room, layer, e, true);
        e = next;
    }
    // Anything still listed here was left in place by the release; its map entries and the find
    // cache are cleared before ReturnLayer deletes those nodes.
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        room->elementMap->Remove(e->id);
        if (room->lastFoundElement == e) room->lastFoundElement = nullptr;
    }
    UnlinkLayer(room, layer);
    room->layerMap->Remove(layer->id);
    ReturnLayer(layer);
}

// Looks the id up in the room's layer map; returns null when the room or its map is missing, or
// when no layer has the id.
CLayer* Layer_Find(CRoom* room, int32_t id) {
    if (!room || !room->layerMap) return nullptr;
    CLayer** found = room->layerMap->Find(id);
    return found ? *found : nullptr;
}

CLayer* Room_GetLayer(CRoom* room, int32_t id) { return Layer_Find(room, id); }

// Uses a case-insensitive comparison and walks in depth order, so among layers with the same name
// the one with the lowest depth is returned.
CLayer* Layer_FindByName(CRoom* room, const char* name) {
    if (!room || !name) return nullptr;
    for (CLayer* l = room->layerFirst; l != nullptr; l = l->next) {
        if (l->name && strcasecmp(l->name, name) == 0) return l;
    }
    return nullptr;
}

// The ascending order allows early exits: if the last layer's depth is below `depth`, no layer can
// match, and the walk ends at the first layer with a greater depth. With dynamicOnly set, a static
// layer at that depth is passed over.
CLayer* Layer_FindAtDepth(CRoom* room, int32_t depth, bool dynamicOnly) {
    if (!room || !room->layerLast || room->layerLast->depth < depth) return nullptr;
    for (CLayer* l = room->layerFirst; l != nullptr && l->depth <= depth; l = l->next) {
        if (l->depth == depth && (!dynamicOnly || l->dynamic)) return l;
    }
    return nullptr;
}

// Returns -1 when no layer has the id.
int32_t Layer_GetDepth(CRoom* room, int32_t id) {
    const CLayer* l = Layer_Find(room, id);
    return l ? l->depth : -1;
}

int32_t Layer_Count(CRoom* room) { return room ? room->layerCount : 0; }

// Counts from the first layer in depth order; returns null when n is negative or not below the
// layer count.
CLayer* Layer_GetNth(CRoom* room, int32_t n) {
    if (!room || n < 0) return nullptr;
    CLayer* l = room->layerFirst;
    for (int32_t i = 0; l != nullptr && i < n; ++i) l = l->next;
    return l;
}

// The old name is released only when it is heap owned; the new name is copied.
void Layer_SetName(CLayer* layer, const char* name) {
    if (!layer) return;
    FreeOwnedName(layer->name);
    layer->name = name ? String_Duplicate(name) : nullptr;
}

// Moving to a greater depth walks forward and moving to a smaller depth walks back, so only the
// layers between the old and new places are visited. Example: with depths 0, 10, 20 and the layer
// at 0 set to 15, the walk passes 10, stops at 20, and the layer is relinked before 20.
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool mergeDynamic) {
    if (!room || !layer || depth == layer->depth) return;
    const int32_t old = layer->depth;
    layer->depth = depth;
    if (depth > old) {
        CLayer* before = layer->next;
        while (before && before->depth <= depth) {
            // A merge happens only when the flag is set, both layers are dynamic, and the other
            // layer is at exactly the new depth; otherwise the walk passes layers of equal depth,
            // so the moved layer lands after them.
            if (mergeDynamic && layer->dynamic && before->dynamic && before->depth == depth) {
                // Merge: the elements go to the end of the other layer.
                CLayer* into = before;
                while (layer->first) {
                    CLayerElement* e = layer->first;
                    UnlinkElement(layer, e);
                    LinkElementBefore(into, e, nullptr);
                    // Each moved instance records the id of the layer that now holds it.
                    if (e->kind == LayerElementKind::Instance) {
                        if (CInstance* inst = static_cast<CLayerInstanceElement*>(e)->instance) inst->layerId = into->id;
                    }
                }
                // Keeps deactivated instance elements behind the others in the merged list.
                DeactivatedToEnd(into);
                // The emptied layer leaves the room list and the map and returns to the pool; no
                // element is released.
                UnlinkLayer(room, layer);
                room->layerMap->Remove(layer->id);
                ReturnLayer(layer);
                return;
            }
            before = before->next;
        }
        // When the walk stops at the layer's own successor, its place already fits the new depth,
        // so nothing is relinked.
        if (before == layer->next) return;
        UnlinkLayer(room, layer);
        LinkLayerBefore(room, layer, before);
    } else {
        // Walks back past every layer whose depth is greater than or equal to the new one, so the
        // layer lands before layers of equal depth; if the walk runs out, the layer becomes first.
        CLayer* after = layer->previous;
        while (after && after->depth >= depth) after = after->previous;
        // A stop at the current predecessor means the order already holds.
        if (after == layer->previous) return;
        UnlinkLayer(room, layer);
        LinkLayerBefore(room, layer, after ? after->next : room->layerFirst);
    }
}

void Layer_SetDepthById(CRoom* room, int32_t id, int32_t depth, bool mergeDynamic) {
    Layer_SetDepth(room, Layer_Find(room, id), depth, mergeDynamic);
}

int32_t Layer_TargetRoomIndex() { return g_LayerTargetRoom; }
void Layer_SetTargetRoomIndex(int32_t room) { g_LayerTargetRoom = room; }

uint32_t Tilemap_GlobalMask() { return g_TilemapGlobalMask; }
void Tilemap_SetGlobalMask(uint32_t mask) { g_TilemapGlobalMask = mask; }

// When Room_Get finds no room for the stored index, the current room is used.
CRoom* Layer_GetTargetRoom() {
    if (CRoom* target = Room_Get(g_LayerTargetRoom)) return target;
    return Room_Current();
}

// ---- Elements ----

int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool prepare) {
    // The element takes the next id from the global counter, and it is inserted in the default
    // position. With `prepare` set, it is also bound or built unless it is already ready.
    if (!room || !layer || !element) return -1;
    element->id = g_NextElementId++;
    Layer_InsertElement(room, layer, element, false);
    if (prepare && !element->ready) Layer_PrepareElement(room, layer, element);
    return element->id;
}

// The last flag does two things: the search accepts only dynamic layers, and a missing layer is
// created as a dynamic one. Without the flag, any layer at the depth serves, and a missing layer
// gives -1.
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool prepare,
                                bool dynamicOnlyAndCreate) {
    if (!room || !element) return -1;
    CLayer* layer = Layer_FindAtDepth(room, depth, dynamicOnlyAndCreate);
    if (!layer) {
        if (!dynamicOnlyAndCreate) return -1;
        layer = Layer_CreateDynamic(room, depth);
    }
    return Layer_AddElement(room, layer, element, prepare);
}

// With `append` set, the element goes last. Otherwise an instance element goes first, and any
// other kind goes after the leading run of bound, active instance elements. Example: in [I1, I2,
// S] with I1 and I2 active, a new sprite is linked before S and a new instance before I1.
void Layer_InsertElement(CRoom* room, CLayer* layer, CLayerElement* element, bool append) {
    if (!room || !layer || !element) return;
    CLayerElement* before = nullptr;
    if (append) {
        before = nullptr;
    } else if (element->kind == LayerElementKind::Instance) {
        before = layer->first;
    } else {
        before = layer->first;
        while (before && IsBoundActiveInstance(before)) before = before->next;
    }
    LinkElementBefore(layer, element, before);
    // Both maps are keyed by ids already stored on the element, so the id and instanceId must be
    // set before the call.
    room->elementMap->Insert(element->id, element);
    if (element->kind == LayerElementKind::Instance) {
        CLayerInstanceElement* ie = static_cast<CLayerInstanceElement*>(element);
        room->instanceMap->Insert(ie->instanceId, ie);
    }
}

// A one-entry cache in the room skips the map lookup when the same id is found again; every
// release clears it, so it never points at a pooled element.
CLayerElement* Layer_FindElement(CRoom* room, int32_t id, CLayer** layerOut) {
    if (!room) return nullptr;
    CLayerElement* found = nullptr;
    if (room->lastFoundElement && room->lastFoundElement->id == id) {
        found = room->lastFoundElement;
    } else if (CLayerElement** e = room->elementMap->Find(id)) {
        found = *e;
        room->lastFoundElement = found;
    }
    // The layer comes from the element's own back-pointer.
    if (layerOut) *layerOut = found ? found->layer : nullptr;
    return found;
}

// Uses a case-insensitive comparison and returns the first match in list order.
CLayerElement* Layer_FindElementByNameInLayer(CLayer* layer, const char* name) {
    if (!layer || !name) return nullptr;
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        if (e->name && strcasecmp(e->name, name) == 0) return e;
    }
    return nullptr;
}

// Layers are searched in depth order, so a name used on several layers gives the element on the
// layer with the lowest depth.
CLayerElement* Layer_FindElementByName(CRoom* room, const char* name, CLayer** layerOut) {
    if (!room || !name) return nullptr;
    for (CLayer* l = room->layerFirst; l != nullptr; l = l->next) {
        if (CLayerElement* e = Layer_FindElementByNameInLayer(l, name)) {
            if (layerOut) *layerOut = l;
            return e;
        }
    }
    if (layerOut) *layerOut = nullptr;
    return nullptr;
}

// A linear walk of one layer, unlike the map lookup in Layer_FindElement.
CLayerElement* Layer_FindElementByIdInLayer(CLayer* layer, int32_t id) {
    if (!layer) return nullptr;
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        if (e->id == id) return e;
    }
    return nullptr;
}

// The element is found through the room's map, so its own layer is used. When asked, a dynamic
// layer left with no elements is destroyed.
void Layer_RemoveElement(CRoom* room, int32_t id, bool destroyEmptyDynamic, bool destroyInstance) {
    CLayer* layer = nullptr;
    CLayerElement* e = Layer_FindElement(room, id, &layer);
    if (!e || !layer) return;
    Layer_ReleaseElement(room, layer, e, destroyInstance);
    if (destroyEmptyDynamic && layer->dynamic && layer->count == 0) Layer_Destroy(room, layer->id);
}

void Layer_ReleaseElement(CRoom* room, CLayer* layer, CLayerElement* e, bool destroyInstance) {
    if (!room || !e) return;
    // The map entry and the cache go first, so no lookup can reach the element while it is being
    // torn down.
    room->elementMap->Remove(e->id);
    if (room->lastFoundElement == e) room->lastFoundElement = nullptr;
    // Drops runtime state: tile blocks, the instance's layer flag and layer id, and the ready
    // flag.
    Layer_ClearElementRuntime(e);
    switch (e->kind) {
        case LayerElementKind::Background: {
            CLayerBackgroundElement* b = static_cast<CLayerBackgroundElement*>(e);
            delete b->background;
            b->background = nullptr;
            break;
        }
        case LayerElementKind::Instance: {
            CLayerInstanceElement* ie = static_cast<CLayerInstanceElement*>(e);
            CLayerInstanceElement** mapped = room->instanceMap->Find(ie->instanceId);
            // The instance map entry is removed only while it still points at this element, since
            // another element for the same instance id may have replaced it.
            if (mapped && *mapped == ie) room->instanceMap->Remove(ie->instanceId);
            if (destroyInstance) DestroyInstanceOfElement(ie->instanceId);
            break;
        }
        case LayerElementKind::TileList: {
            CLayerTileListElement* t = static_cast<CLayerTileListElement*>(e);
            if (t->records) MM_FREE(t->records);
            t->records = nullptr;
            t->recordCount = 0;
            ReleaseTileBlocks(t);
            break;
        }
        case LayerElementKind::Tilemap: {
            CLayerTilemapElement* t = static_cast<CLayerTilemapElement*>(e);
            // Cells inside the game data are not heap owned and are only dropped.
            if (t->cells && !InImage(t->cells)) MM_FREE(t->cells);
            t->cells = nullptr;
            break;
        }
        case LayerElementKind::Sprite:
        case LayerElementKind::Particle:
        case LayerElementKind::Tile: break;
        // An element of an unlisted kind stays linked and is not pooled; Layer_Destroy and
        // ReturnLayer handle such nodes.
        default: return;  // unknown kind: left where it is
    }
    // The unlink uses the element's own back-pointer.
    if (e->layer) UnlinkElement(e->layer, e);
    (void)layer;
    ReturnToPool(e);
}

// The element keeps its id. For an instance element, the instance's layer id and OnLayer flag are
// updated, and Layer_SortInstanceElement then positions it.
void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* newLayer) {
    if (!room || !element || !newLayer || element->layer == newLayer) return;
    if (element->layer) UnlinkElement(element->layer, element);
    CInstance* inst = nullptr;
    if (element->kind == LayerElementKind::Instance) {
        inst = static_cast<CLayerInstanceElement*>(element)->instance;
        if (inst) {
            inst->layerId = newLayer->id;
            inst->flags |= InstanceFlag::OnLayer;
        }
    }
    // Re-inserts with the default placement; for an instance element that is the front of the new
    // layer until the sort below runs.
    Layer_InsertElement(room, newLayer, element, false);
    if (inst) Layer_SortInstanceElement(room, inst);
}

// Binding and building set the ready flag themselves; other kinds need no work and are simply
// marked ready. An element that is already ready is left alone.
void Layer_PrepareElement(CRoom* room, CLayer* layer, CLayerElement* element) {
    if (!element || element->ready) return;
    switch (element->kind) {
        case LayerElementKind::Instance:
            Layer_BindInstanceElement(room, layer, static_cast<CLayerInstanceElement*>(element));
            break;
        case LayerElementKind::TileList: Layer_BuildTileBlocks(static_cast<CLayerTileListElement*>(element)); break;
        default: element->ready = true; break;
    }
}

// Leaves the element linked and mapped but undoes what binding or building did, so
// Layer_PrepareElement will redo it.
void Layer_ClearElementRuntime(CLayerElement* element) {
    if (!element) return;
    if (element->kind == LayerElementKind::TileList) {
        CLayerTileListElement* t = static_cast<CLayerTileListElement*>(element);
        ReleaseTileBlocks(t);
    } else if (element->kind == LayerElementKind::Instance) {
        CLayerInstanceElement* ie = static_cast<CLayerInstanceElement*>(element);
        // A negative instance id has no instance to look up; the element's pointer is still
        // cleared below.
        if (ie->instanceId >= 0) {
            if (CInstance* inst = Instance_FindById(ie->instanceId)) {
                inst->flags &= ~InstanceFlag::OnLayer;
                inst->layerId = -1;
            }
        }
        ie->instance = nullptr;
    }
    element->ready = false;
}

// Keeps every layer and element in place and clears only runtime state, then drops the shared
// script instance.
void Layer_ClearRoomRuntime(CRoom* room) {
    if (!room) return;
    for (CLayer* l = room->layerFirst; l != nullptr; l = l->next) {
        for (CLayerElement* e = l->first; e != nullptr; e = e->next) Layer_ClearElementRuntime(e);
    }
    Layer_DeleteScriptInstance();
}

// Releases elements without destroying their instances and returns each layer to the pool, then
// clears the maps and the cache all at once.
void Layer_FreeRoomLayers(CRoom* room) {
    if (!room) return;
    while (CLayer* layer = room->layerFirst) {
        // The next link is saved before each release, because a released element loses its links.
        for (CLayerElement* e = layer->first; e != nullptr;) {
            CLayerElement* next = e->next;
            Layer_ReleaseElement(room, layer, e, false);
            e = next;
        }
        UnlinkLayer(room, layer);
        ReturnLayer(layer);
    }
    room->layerCount = 0;
    if (room->layerMap) room->layerMap->Clear();
    if (room->elementMap) room->elementMap->Clear();
    if (room->instanceMap) room->instanceMap->Clear();
    room->lastFoundElement = nullptr;
}

// Rebuilds from the records: the old blocks go back to the pool, then the records are split into
// blocks of 32. Example: 70 records make (70+31)/32 = 3 blocks holding 32, 32 and 6 tiles; record
// i lands in block i/32, slot i%32.
void Layer_BuildTileBlocks(CLayerTileListElement* t) {
    if (!t) return;
    ReleaseTileBlocks(t);
    t->tileCount = t->recordCount;
    const int32_t blocks = (t->tileCount + 31) / 32;
    for (int32_t i = 0; i < blocks; ++i) {
        TileBlock* b = ThePools().blocks.Take();
        b->previous = t->blocksLast;
        b->next = nullptr;
        if (t->blocksLast) {
            t->blocksLast->next = b;
        } else {
            t->blocksFirst = b;
        }
        t->blocksLast = b;
        ++t->blockCount;
    }
    TileBlock* b = t->blocksFirst;
    for (int32_t i = 0; i < t->tileCount; ++i) {
        // The block advances each time the slot index wraps back to 0 after the first tile.
        if (i > 0 && i % 32 == 0) b = b->next;
        b->tiles[i % 32] = RoomTile_FromRecord(t->records[i]);
        ++b->count;
    }
    t->ready = true;
}

// Replaces the destination's layers with copies of the source's, keeping layer and element ids.
// Layers are appended in source order, which is already ascending depth.
void Layer_CopyRoomLayers(CRoom* destination, const CRoom* source) {
    if (!destination || !source) return;
    Layer_FreeRoomLayers(destination);
    for (const CLayer* s = source->layerFirst; s != nullptr; s = s->next) {
        CLayer* layer = ThePools().layers.Take();
        layer->id = s->id;
        layer->depth = s->depth;
        layer->x = s->x;
        layer->y = s->y;
        layer->hspeed = s->hspeed;
        layer->vspeed = s->vspeed;
        layer->visible = s->visible;
        layer->beginScript = s->beginScript;
        layer->endScript = s->endScript;
        layer->shader = s->shader;
        // A name inside the game data is shared; any other name is duplicated, so each room frees
        // its own.
        layer->name = !s->name || InImage(s->name) ? s->name : String_Duplicate(s->name);
        // Copies are always static, even when the source layer was dynamic.
        layer->dynamic = false;
        EnsureScriptInstanceFor(layer);
        for (const CLayerElement* se = s->first; se != nullptr; se = se->next) {
            CLayerElement* copy = nullptr;
            switch (se->kind) {
                case LayerElementKind::Background: {
                    const auto* b = static_cast<const CLayerBackgroundElement*>(se);
                    if (!b->background) break;
                    CLayerBackgroundElement* c = Layer_NewBackgroundElement();
                    // A deep copy through LayerBackground's copy constructor; a source without a
                    // background produces no copy.
                    c->background = new LayerBackground(*b->background);
                    copy = c;
                    break;
                }
                case LayerElementKind::Instance: {
                    CLayerInstanceElement* c = Layer_NewInstanceElement();
                    // Only the instance id is copied; Layer_PrepareElement binds the element to
                    // its instance later.
                    c->instanceId = static_cast<const CLayerInstanceElement*>(se)->instanceId;
                    copy = c;
                    break;
                }
                case LayerElementKind::TileList: {
                    const auto* t = static_cast<const CLayerTileListElement*>(se);
                    // A tile list with neither records nor blocks produces no copy.
                    if (!t->records && !t->blocksFirst) break;
                    CLayerTileListElement* c = Layer_NewTileListElement();
                    if (t->records && t->recordCount > 0) {
                        c->records = static_cast<RoomTileRecord*>(
                            MM_ALLOC(sizeof(RoomTileRecord) * static_cast<size_t>(t->recordCount)));
                        std::memcpy(c->records, t->records, sizeof(RoomTileRecord) * static_cast<size_t>(t->recordCount));
                        c->recordCount = t->recordCount;
                    }
                    c->tileCount = t->tileCount;
                    // Blocks are copied one by one, so the copy owns its own blocks; it counts as
                    // ready only when at least one block was copied.
                    for (const TileBlock* sb = t->blocksFirst; sb != nullptr; sb = sb->next) {
                        TileBlock* b = ThePools().blocks.Take();
                        std::copy(std::begin(sb->tiles), std::end(sb->tiles), std::begin(b->tiles));
                        b->count = sb->count;
                        b->previous = c->blocksLast;
                        if (c->blocksLast) {
                            c->blocksLast->next = b;
                        } else {
                            c->blocksFirst = b;
                        }
                        c->blocksLast = b;
                        ++c->blockCount;
                    }
                    c->ready = c->blocksFirst != nullptr;
                    copy = c;
                    break;
                }
                case LayerElementKind::Sprite: {
                    CLayerSpriteElement* c = Layer_NewSpriteElement();
                    *c = *static_cast<const CLayerSpriteElement*>(se);
                    copy = c;
                    break;
                }
                case LayerElementKind::Tilemap: {
                    const auto* t = static_cast<const CLayerTilemapElement*>(se);
                    CLayerTilemapElement* c = Layer_NewTilemapElement();
                    *c = *t;
                    // The struct copy also took the source's cell pointer; it is cleared so the
                    // copy never frees the source's cells.
                    c->cells = nullptr;
                    // The cell count is computed in 64 bits, with negative sizes clamped to 0.
                    // Example: width 100 and height -3 give 0 cells, so the copy has no cells.
                    const uint64_t n = static_cast<uint64_t>(std::max(t->width, 0)) * std::max(t->height, 0);
                    if (t->cells && n > 0) {
                        c->cells = static_cast<uint32_t*>(MM_ALLOC(sizeof(uint32_t) * n));
                        std::memcpy(c->cells, t->cells, sizeof(uint32_t) * n);
                    }
                    copy = c;
                    break;
                }
                case LayerElementKind::Particle: {
                    CLayerParticleElement* c = Layer_NewParticleElement();
                    c->systemId = static_cast<const CLayerParticleElement*>(se)->systemId;
                    copy = c;
                    break;
                }
                case LayerElementKind::Tile: {
                    CLayerTileElement* c = Layer_NewTileElement();
                    *c = *static_cast<const CLayerTileElement*>(se);
                    copy = c;
                    break;
                }
                default: break;
            }
            if (!copy) continue;
            copy->id = se->id;
            // Element names are shared by pointer, not duplicated; instance elements get no name.
            if (se->kind != LayerElementKind::Instance) copy->name = se->name;
            // Every element except a tile list must be prepared again in the new room.
            copy->ready = copy->kind == LayerElementKind::TileList ? copy->ready : false;
            // Links taken over by the struct copies still point into the source room, so they are
            // cleared before insertion.
            copy->layer = nullptr;
            copy->next = copy->previous = nullptr;
            Layer_InsertElement(destination, layer, copy, false);
        }
        // The layer is linked only after its elements are inserted, and then entered in the layer
        // map.
        LinkLayerBefore(destination, layer, nullptr);
        destination->layerMap->Insert(layer->id, layer);
    }
}
