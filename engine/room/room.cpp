// CRoom: construction, reset, the copy that starts a room, the live
// instance lists, per-step updates and the teardown.
#include "engine/room/room.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/background.h"
#include "engine/assets/sprite.h"
#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/timing.h"
#include "engine/instance/collision.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_commands.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/instance/collision_options.h"
#include "engine/room/camera_manager.h"
#include "engine/room/layer.h"
#include "engine/script/code.h"
#include "engine/script/current_event.h"
#include "engine/script/robin_hood_map.h"

namespace {

// The physics hooks are shared by every room. DestroyWorld and CopyFrom skip any hook that is not
// set.
RoomPhysicsHooks g_RoomPhysicsHooks;

}  // namespace

// Replaces the whole hook set at once by copying it.
void Room_SetPhysicsHooks(const RoomPhysicsHooks& hooks) { g_RoomPhysicsHooks = hooks; }
const RoomPhysicsHooks& Room_PhysicsHooks() { return g_RoomPhysicsHooks; }

namespace {

// Frees the old text before storing a duplicate of the new one. A null source leaves the field
// null.
void ReplaceText(char** field, const char* text) {
    if (*field) MM_FREE(*field);
    *field = text ? String_Duplicate(text) : nullptr;
}

void DestroyWorld(CPhysicsWorld*& world) {
    // The pointer is cleared even when no destroy hook is set, so the room never keeps a world it
    // no longer tracks.
    if (world && g_RoomPhysicsHooks.destroy) g_RoomPhysicsHooks.destroy(world);
    world = nullptr;
}

// Deletes an instance of a room being emptied: off its layer, out of the id
// map, the collision index and the pending lists.
void DropInstance(CRoom* room, CInstance* inst) {
    // Unlike DeleteInstance, this also takes the instance off the object-changed, depth-changed
    // and activation-changed lists before deleting it. The instance must come off its layer before
    // the layers are freed.
    Layer_RemoveInstance(room, inst);
    Instance_RemoveFromIdMap(inst);
    Collision_RemoveInstance(inst);
    room->UnlinkInstance(inst);
    InstanceLists_ObjectChanged().Remove(inst);
    InstanceLists_DepthChanged().Remove(inst);
    InstanceLists_ActivationChanged().Remove(inst);
    delete inst;
}

}  // namespace

CRoom::CRoom() {
    // The maps are made before Reset runs, because Reset frees the room's layers.
    MakeMaps();
    Reset();
}

CRoom::~CRoom() {
    // Instances go first because dropping each one removes it from its layer, so the layers must
    // still exist. The maps are freed last.
    ClearInstances();
    Layer_FreeRoomLayers(this);
    FreeMaps();
    if (tiles) MM_FREE(tiles);
    tiles = nullptr;
    if (name) MM_FREE(name);
    if (caption) MM_FREE(caption);
    if (creationCodeText) MM_FREE(creationCodeText);
    DestroyWorld(physicsWorld);
}

void CRoom::MakeMaps() {
    // Each map starts with a capacity of 128 and is made only when absent, so calling this again
    // keeps existing maps.
    if (!layerMap) layerMap = new LayerIdMap(128);
    if (!elementMap) elementMap = new ElementIdMap(128);
    if (!instanceMap) instanceMap = new InstanceElementMap(128);
}

void CRoom::FreeMaps() {
    delete layerMap;
    delete elementMap;
    delete instanceMap;
    layerMap = nullptr;
    elementMap = nullptr;
    instanceMap = nullptr;
    // The cached last-found element is cleared together with the maps.
    lastFoundElement = nullptr;
}

void CRoom::Reset() {
    lastFoundTile = -1;
    if (caption) MM_FREE(caption);
    caption = nullptr;
    if (creationCodeText) MM_FREE(creationCodeText);
    creationCodeText = nullptr;
    speed = 30;
    width = 640;
    height = 480;
    persistent = false;
    colour = 0xC0C0C0;
    showColour = true;
    // All eight room backgrounds go back to their defaults.
    for (RoomBackground& b : backgrounds) b = RoomBackground{};
    viewsEnabled = false;
    clearViews = false;
    clearDisplay = false;
    for (RoomView& v : views) {
        const int32_t surface = v.surfaceId;
        // Each view keeps its surface across a reset. Its camera is kept only outside format2; in
        // format2 it becomes -1.
        const int32_t camera = v.camera;
        v = RoomView{};
        v.surfaceId = surface;
        v.camera = Header_State().format2 ? -1 : camera;
    }
    creationCode = nullptr;
    physicsEnabled = false;
    gravityX = gravityY = 0;
    ClearActive();
    ClearDeactivated();
    createdIds.clear();
    if (tiles) MM_FREE(tiles);
    tiles = nullptr;
    // The tile buffer is freed and both count and capacity are zeroed, so the next append starts
    // from nothing.
    tileCount = tileCapacity = 0;
    // Drops this room's hold on the stored form; another room sharing it keeps its copy.
    stored.reset();
    Layer_FreeRoomLayers(this);
    // The spatial index holds the running room's instances: only resetting
    // that room empties it (a room added or read while another runs leaves
    // the running room's index alone).
    if (this == Room_Current()) {
        Collision_ResetTree();
        Collision_AllIndexed = false;
    }
}

void CRoom::InitEmpty() {
    stored = std::make_shared<RoomStoredForm>();
    // A fresh, empty stored form whose speed is 30, matching the speed Reset gives the room.
    stored->speed = 30;
}

RoomStoredForm* CRoom::WritableStoredForm() {
    // Copy-on-write. With no form an empty one is made; when another room shares the form
    // (use_count above 1) it is cloned first. For example, two rooms sharing one form with
    // use_count 2 means this room writes to its own copy and the other room's form is untouched.
    if (!stored) {
        InitEmpty();
    } else if (stored.use_count() > 1) {
        stored = std::make_shared<RoomStoredForm>(*stored);
    }
    return stored.get();
}

const std::vector<RoomInstanceRecord>* CRoom::InstanceRecords() const {
    // An empty list gives null as well, so callers test one pointer.
    return stored && !stored->instances.empty() ? &stored->instances : nullptr;
}

// Unlike InstanceRecords, this returns the tile list even when it is empty; only a missing form
// gives null.
const std::vector<RoomTileRecord>* CRoom::TileRecords() const { return stored ? &stored->tiles : nullptr; }

void CRoom::CopyFrom(const CRoom* source, bool reset, bool instantiate) {
    if (reset) Reset();
    // A null source or a copy onto itself stops here, after the optional reset.
    if (!source || source == this) return;
    ReplaceText(&caption, source->caption);
    width = source->width;
    height = source->height;
    speed = source->speed;
    persistent = source->persistent;
    colour = source->colour;
    showColour = source->showColour;
    ReplaceText(&creationCodeText, source->creationCodeText);
    creationCode = source->creationCode;
    physicsEnabled = source->physicsEnabled;
    gravityX = source->gravityX;
    gravityY = source->gravityY;
    pixelsToMetres = source->pixelsToMetres;
    // Rooms hold exactly eight backgrounds and eight views.
    for (int i = 0; i < 8; ++i) backgrounds[i] = source->backgrounds[i];
    viewsEnabled = source->viewsEnabled;
    clearViews = source->clearViews;
    clearDisplay = source->clearDisplay;
    for (int i = 0; i < 8; ++i) {
        views[i] = source->views[i];
        if (Header_State().format2) {
            CCamera* clone = Camera_Manager().CloneCamera(source->views[i].camera);
            // A stored copy (duplicate, assign) keeps its cameras through
            // every room end; a running room's clones go with it.
            if (clone && ownsStoredForm) clone->roomMade = false;
            // A view whose camera cannot be cloned is left with camera -1.
            views[i].camera = clone ? clone->id : -1;
        }
    }
    // The current world is destroyed before any clone is taken, so at most one world is held at a
    // time.
    DestroyWorld(physicsWorld);
    if (source->physicsWorld && g_RoomPhysicsHooks.clone) physicsWorld = g_RoomPhysicsHooks.clone(source->physicsWorld);

    // Layers are copied before instances are made, so the layer lookups further down can find the
    // copied layers.
    Layer_CopyRoomLayers(this, source);

    if (ownsStoredForm) {
        // A room that owns its stored form takes a deep copy; any other room shares the source's
        // form through the shared pointer.
        stored = source->stored ? std::make_shared<RoomStoredForm>(*source->stored)
                                : std::make_shared<RoomStoredForm>();
    } else {
        stored = source->stored;
    }

    if (instantiate && source->stored) {
        const std::vector<RoomInstanceRecord>& records = source->stored->instances;
        createdIds.clear();
        createdIds.reserve(records.size());
        std::vector<CInstance*> placed;
        placed.reserve(records.size());
        for (const RoomInstanceRecord& r : records) {
            // Records with a negative object index make no instance.
            if (r.objectIndex < 0) continue;
            CInstance* inst =
                new CInstance(r.id, r.objectIndex, true, static_cast<float>(r.x), static_cast<float>(r.y));
            inst->creationCode = r.creationCodeSlot >= 0 ? Code_Get(r.creationCodeSlot) : nullptr;
            inst->preCreationCode = r.preCreationCodeSlot >= 0 ? Code_Get(r.preCreationCodeSlot) : nullptr;
            inst->SetImageXScale(r.xscale);
            inst->SetImageYScale(r.yscale);
            inst->imageSpeed = r.imageSpeed;
            inst->imageIndex = static_cast<float>(r.imageIndex);
            // The record's colour packs alpha in the top byte and blend in the low 24 bits. For
            // example, 0x80FF0000 gives blend 0xFF0000 and alpha 128/255, about 0.502.
            inst->imageBlend = r.colour & 0xFFFFFFu;
            inst->imageAlpha = static_cast<float>(r.colour >> 24) / 255.0f;
            // The simple-draw flag is set only when scale, blend, angle and alpha are all at their
            // defaults; any other value clears it.
            if (r.xscale == 1.0f && r.yscale == 1.0f && inst->imageBlend == 0xFFFFFFu && r.angle == 0.0f &&
                inst->imageAlpha == 1.0f) {
                inst->flags |= InstanceFlag::SimpleDraw;
            } else {
                inst->flags &= ~InstanceFlag::SimpleDraw;
            }
            inst->SetImageAngle(r.angle);
            CurrentEvent.objectIndex = inst->objectIndex;
            if (Header_State().format2) {
                // Only format2 puts an instance on a layer, and only when a layer with the
                // recorded layer id exists.
                if (CLayer* layer = Layer_Find(this, Layer_GetInstanceLayerId(this, inst->id))) {
                    Layer_AddInstance(this, layer, inst);
                }
            }
            placed.push_back(inst);
            Instance_AddToIdMap(inst);
            Collision_MarkDirty(inst);
            createdIds.push_back(inst->id);
        }
        // All placed instances are linked in one pass after the loop, instead of one depth walk
        // per instance.
        InsertAllByDepth(placed);
        // When instantiating, tiles are rebuilt from the stored records.
        for (const RoomTileRecord& t : source->stored->tiles) AppendTile(RoomTile_FromRecord(t));
    } else if (!instantiate && !ownsStoredForm) {
        for (int32_t i = 0; i < source->tileCount; ++i) AppendTile(source->tiles[i]);
    }

    // The source's live active and deactivated instances are copied too, keeping their ids and
    // object indices.
    for (CInstance* s = source->activeFirst; s != nullptr; s = s->next) {
        CInstance* copy = new CInstance(s->id, s->objectIndex, false, s->x, s->y);
        copy->CopyFrom(s, false);
        InsertByDepth(copy);
    }
    for (CInstance* s = source->deactivatedFirst; s != nullptr; s = s->next) {
        CInstance* copy = new CInstance(s->id, s->objectIndex, false, s->x, s->y);
        copy->CopyFrom(s, false);
        AppendDeactivated(copy);
    }
}

// The list that inserting each instance by depth in turn would give (after
// every instance of lower or equal depth, so equal depths keep their order),
// made by one stable sort and one merge instead of a walk per instance.
void CRoom::InsertAllByDepth(std::vector<CInstance*>& added) {
    std::stable_sort(added.begin(), added.end(),
                     [](const CInstance* a, const CInstance* b) { return a->depth < b->depth; });
    CInstance* at = activeFirst;
    CInstance* previous = nullptr;
    for (CInstance* inst : added) {
        // The cursor only moves forward, which is valid because the added instances are sorted
        // ascending; the whole insert is a single walk. For example, with existing depths 0 and 10
        // and added depths 5 and 10, 5 goes between 0 and 10 and the new 10 goes after the old 10.
        while (at != nullptr && at->sortDepth <= inst->depth) {
            previous = at;
            at = at->next;
        }
        inst->previous = previous;
        inst->next = at;
        if (previous) {
            previous->next = inst;
        } else {
            activeFirst = inst;
        }
        if (at) {
            at->previous = inst;
        } else {
            activeLast = inst;
        }
        // The next added instance starts after this one, which keeps equal depths in their sorted
        // order.
        previous = inst;
        inst->roomList = RoomList::Active;
        inst->ownerRoom = this;
        // The sort depth is recorded so that later inserts compare against it.
        inst->sortDepth = inst->depth;
        ++activeCount;
        ++g_ActiveListVersion;
    }
}

void CRoom::FileNewInstance(CInstance* inst) {
    InsertByDepth(inst);
    Instance_AddToIdMap(inst);
    if (CObject* o = inst->object) {
        constexpr uint32_t kTracked = ObjectFlag::InCollisionPair | ObjectFlag::Queried;
        if (!(o->flags & kTracked)) {
            // An object not tracked itself is marked Queried when any ancestor is tracked. The a
            // != o test stops the walk if the parent chain comes back to the object.
            for (const CObject* a = o->parent; a != nullptr && a != o; a = a->parent) {
                if (a->flags & kTracked) {
                    o->flags |= ObjectFlag::Queried;
                    break;
                }
            }
        }
    }
    Collision_MarkDirty(inst);
}

CInstance* CRoom::AddInstance(int32_t objectIndex, float x, float y) {
    // The new id is one past the last id, and it is stored before the instance is built.
    const int32_t id = Room_GetLastInstanceId() + 1;
    Room_SetLastInstanceId(id);
    CInstance* inst = new CInstance(id, objectIndex, true, x, y);
    FileNewInstance(inst);
    Layer_AssignInstance(this, inst);
    return inst;
}

CInstance* CRoom::AddInstanceAtDepth(float depth, int32_t objectIndex, float x, float y) {
    const int32_t id = Room_GetLastInstanceId() + 1;
    Room_SetLastInstanceId(id);
    CInstance* inst = new CInstance(id, objectIndex, true, x, y);
    // The depth must be set before filing, because filing inserts by depth.
    inst->depth = depth;
    FileNewInstance(inst);
    Layer_AssignInstance(this, inst);
    return inst;
}

CInstance* CRoom::AddInstanceOnLayer(CLayer* layer, int32_t objectIndex, float x, float y) {
    if (!layer) return nullptr;
    const int32_t id = Room_GetLastInstanceId() + 1;
    Room_SetLastInstanceId(id);
    CInstance* inst = new CInstance(id, objectIndex, true, x, y);
    // The instance takes the layer's depth, so it is filed at the layer's place in the depth
    // order.
    inst->depth = static_cast<float>(layer->depth);
    FileNewInstance(inst);
    Layer_AddInstance(this, layer, inst);
    return inst;
}

void CRoom::InsertInstance(CInstance* instance) {
    FileNewInstance(instance);
    Layer_AssignInstance(this, instance);
}

void CRoom::ApplyActivation() {
    // The next pointer is saved before each move, because unlinking changes the instance's own
    // next.
    CInstance* next = nullptr;
    // Reactivates deactivated instances whose flag has been cleared. They join the active list
    // without the flag, so the second pass skips them.
    for (CInstance* inst = deactivatedFirst; inst != nullptr; inst = next) {
        next = inst->next;
        if (inst->flags & InstanceFlag::Deactivated) continue;
        UnlinkDeactivated(inst);
        InsertByDepth(inst);
        if (inst->object) inst->object->AddInstance(inst);
        Layer_SortInstanceElement(this, inst);
    }
    // Moves flagged instances from the active list to the end of the deactivated list and takes
    // them out of their object's list.
    for (CInstance* inst = activeFirst; inst != nullptr; inst = next) {
        next = inst->next;
        if (!(inst->flags & InstanceFlag::Deactivated)) continue;
        UnlinkActive(inst);
        AppendDeactivated(inst);
        if (inst->inObjectList) inst->inObjectList->RemoveInstance(inst);
        Layer_SortInstanceElement(this, inst);
    }
}

void CRoom::RemoveDeadInstances() {
    // Nothing marked since the last pass: no walk over every instance.
    const int32_t marked = Instance_MarkedForDeathCount();
    if (marked == 0) return;
    // Many destroyed at once: dropping the index and building it again from
    // the instances left is cheaper than removing each entry.
    const bool rebuild = marked > 250 && Collision_IndexOption();
    // The threshold is more than 250 marked instances, and the collision index option must be on.
    if (rebuild) Collision_ResetTree();
    CInstance* next = nullptr;
    for (CInstance* inst = activeFirst; inst != nullptr; inst = next) {
        next = inst->next;
        if (!(inst->flags & InstanceFlag::Deleted)) continue;
        // Taken off the depth-changed list before deletion, so that list holds no freed pointer.
        InstanceLists_DepthChanged().Remove(inst);
        DeleteInstance(inst);
    }
    if (rebuild) Collision_RebuildTree(false);
    // Clears the mark count, so the next call returns at once unless more instances are marked.
    Instance_ResetMarkedForDeath();
}

void CRoom::DeleteInstance(CInstance* inst) {
    Layer_RemoveInstance(this, inst);
    Instance_RemoveFromIdMap(inst);
    Collision_RemoveInstance(inst);
    UnlinkInstance(inst);
    delete inst;
}

void CRoom::ClearActive() {
    while (activeFirst) DropInstance(this, activeFirst);
}

void CRoom::ClearDeactivated() {
    while (deactivatedFirst) DropInstance(this, deactivatedFirst);
}

void CRoom::RunCleanUpPersistent() {
    for (CInstance* inst = activeFirst; inst != nullptr; inst = inst->next) {
        // Only persistent active instances get the clean-up event here.
        if (inst->flags & InstanceFlag::Persistent) Event_PerformInstance(inst, inst, EventType::CleanUp, 0);
    }
}

void CRoom::DumpActiveList() {
    MainConsole->Output("Dump active list\n");
    int32_t lines = 0;
    // Prints at most 1000 instances, so a very long or looping list still ends.
    for (CInstance* inst = activeFirst; inst != nullptr && lines < 1000; inst = inst->next, ++lines) {
        const char* objectName = Object_GetName(inst->objectIndex);
        MainConsole->Output("0x%p\t%f\t%s\n", static_cast<void*>(inst), static_cast<double>(inst->depth),
                            objectName ? objectName : "");
    }
}

void CRoom::UpdateLayers() {
    // Only format2 rooms have layers to update.
    if (!Header_State().format2) return;
    const float f = static_cast<float>(GameClock_FrameRate());
    for (CLayer* layer = layerFirst; layer != nullptr; layer = layer->next) {
        layer->x += layer->hspeed;
        layer->y += layer->vspeed;
        // Layers with no animated elements still scroll but skip the element walk.
        if (layer->animatedCount == 0) continue;
        for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
            if (e->kind == LayerElementKind::Background || e->kind == LayerElementKind::Sprite) {
                float* index = nullptr;
                float speed = 0.0f;
                int32_t speedType = 0;
                int32_t spriteIndex = -1;
                if (e->kind == LayerElementKind::Background) {
                    LayerBackground* b = static_cast<CLayerBackgroundElement*>(e)->background;
                    if (!b) continue;
                    index = &b->imageIndex;
                    speed = b->imageSpeed;
                    speedType = b->speedType;
                    spriteIndex = b->spriteIndex;
                } else {
                    CLayerSpriteElement* s = static_cast<CLayerSpriteElement*>(e);
                    index = &s->imageIndex;
                    speed = s->imageSpeed;
                    speedType = s->speedType;
                    spriteIndex = s->spriteIndex;
                }
                // With speed type 1 the speed is frames per step. Otherwise it is frames per
                // second divided by the frame rate; for example, speed 15 at 30 fps adds 0.5 per
                // step.
                if (speedType == 1) {
                    *index += speed;
                } else if (f != 0.0f) {
                    *index += speed / f;
                }
                const CSprite* sprite = Sprite_Data(spriteIndex);
                // A skeleton sprite counts as one frame and a missing sprite as zero frames.
                const float n = !sprite ? 0.0f : (sprite->skeleton ? 1.0f : static_cast<float>(sprite->frameCount));
                // The index wraps by one frame count per step; for example, with 4 frames, 4.5
                // becomes 0.5 and -0.25 becomes 3.75.
                if (*index >= n) {
                    *index -= n;
                } else if (*index < 0.0f) {
                    *index += n;
                }
            } else if (e->kind == LayerElementKind::Tilemap) {
                CLayerTilemapElement* t = static_cast<CLayerTilemapElement*>(e);
                const CBackground* tileset = Background_Get(t->tilesetIndex);
                if (!tileset) continue;
                if (tileset->frameLength > 0 && f != 0.0f) {
                    // For example, a frameLength of 100000 at 30 fps adds 10/30, about 0.333, to
                    // the frame each step.
                    t->frame += (1000000.0f / static_cast<float>(tileset->frameLength)) / f;
                }
                // fmod keeps the frame below framesPerTile; a negative frame stays negative.
                if (tileset->framesPerTile > 0) t->frame = std::fmod(t->frame, static_cast<float>(tileset->framesPerTile));
            } else if (e->kind == LayerElementKind::Instance) {
                const CInstance* inst = static_cast<CLayerInstanceElement*>(e)->instance;
                // Deactivated instances' elements stand at the end of the list.
                if (inst && (inst->flags & InstanceFlag::Deactivated)) break;
            }
        }
    }
}

void CRoom::ScrollBackgrounds() {
    for (RoomBackground& b : backgrounds) {
        // Each room background scrolls by its own speed every call.
        b.x += b.hspeed;
        b.y += b.vspeed;
    }
}

void CRoom::Clear() {
    CRoom* savedCurrent = Room_Current();
    // The room is made current while its clean-up events run, and the previous current room is
    // restored at the end.
    Room_SetCurrent(this);
    if (Header_State().format2) {
        // Instances that are deleted, deactivated or persistent get no clean-up event here.
        constexpr uint32_t kSkip = InstanceFlag::Deleted | InstanceFlag::Deactivated | InstanceFlag::Persistent;
        for (CInstance* inst = activeFirst; inst != nullptr; inst = inst->next) {
            if (!(inst->flags & kSkip)) Event_PerformInstance(inst, inst, EventType::CleanUp, 0);
        }
    }
    // Only a room that owns its stored form drops it before the reset.
    if (ownsStoredForm) stored.reset();
    Reset();
    DestroyWorld(physicsWorld);
    ClearInstances();
    Room_SetCurrent(savedCurrent);
}
