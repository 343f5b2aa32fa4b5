/*
 * Allocates, builds, tears down and rebinds instances, and keeps the global map from id to
 * instance. Records come from a slot pool, or from the memory manager in sanitizer builds and for
 * sizes other than CInstance. Construction binds the object and enters the object table, and
 * destruction unlinks the instance from every list, index and map it may be on. A change of object
 * is done in two steps: ChangeObject queues the instance and keeps it in its old object's lists
 * through oldObject, and MoveToActiveList later moves it to the new lists.
 */
#include "engine/instance/instance.h"

#include <new>

#include <vector>

#include "engine/foundation/game_header.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/slot_pool.h"
#include "engine/instance/collision.h"
#include "engine/js/js_object.h"
#include "engine/instance/collision_options.h"
#include "engine/instance/instance_commands.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/instance_physics.h"
#include "engine/instance/object.h"
#include "engine/instance/room_instances.h"
#include "engine/instance/variable_access.h"
#include "engine/script/robin_hood_map.h"
#include "engine/spine/skeleton_instance.h"

int64_t InstanceCreationStamp = 0;

namespace {

using IdMap = RobinHoodMap<int32_t, CInstance*, IdKeyPolicy>;
// Made on the first insert and kept from then on. Lookups and removals treat a missing map as
// empty and do not create it.
IdMap* g_IdMap = nullptr;

IdMap& Ids() {
    if (!g_IdMap) g_IdMap = new IdMap(512);
    return *g_IdMap;
}

// For example, -0.5 becomes 0 and 1.2 becomes 1. NaN fails both comparisons and passes through
// unchanged.
float ClampUnit(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Solid, visible and persistent from the object; an instance that stops
// being solid leaves the spatial index unless something still needs it
// there.
void TakeObjectFlags(CInstance* inst, const CObject* o) {
    if (o->flags & ObjectFlag::Solid) {
        inst->flags |= InstanceFlag::Solid | InstanceFlag::BBoxDirty;
        Collision_MarkDirty(inst);
    } else {
        inst->flags &= ~InstanceFlag::Solid;
        if (!Collision_AllIndexed && !(o->flags & (ObjectFlag::InCollisionPair | ObjectFlag::Queried))) {
            Collision_RemoveInstance(inst);
        }
    }
    // Cleared first, so that a new object without these flags drops those left by the previous
    // one.
    inst->flags &= ~(InstanceFlag::Visible | InstanceFlag::Persistent);
    if (o->flags & ObjectFlag::Visible) inst->flags |= InstanceFlag::Visible;
    if (o->flags & ObjectFlag::Persistent) inst->flags |= InstanceFlag::Persistent;
}

}  // namespace

// An instance keeps its user variables in the property map of its base,
// made when the first one is written; the slot count (the game's number of
// instance variables) says that it has them at all.
// Instances come from a slot pool, so that the ones a room makes together lie
// together in memory, in the order the per-frame passes walk them. Builds
// with AddressSanitizer take each from the memory manager instead, where a
// use after the instance is gone is caught.
#if defined(__SANITIZE_ADDRESS__)
void* CInstance::operator new(size_t size, std::align_val_t alignment) {
    return MemoryManager::AllocAligned(size, static_cast<uint32_t>(alignment), __FILE__, __LINE__, false);
}

void CInstance::operator delete(void* block, size_t, std::align_val_t) { MemoryManager::Free(block); }
#else
namespace {

// Never destroyed: instances may outlive every static destructor.
SlotPool& InstancePool() {
    static SlotPool* pool = new SlotPool(sizeof(CInstance));
    return *pool;
}

}  // namespace

void* CInstance::operator new(size_t size, std::align_val_t alignment) {
    static_assert(alignof(CInstance) <= 64, "pool slots are 64-byte aligned");
    // Any other size, such as that of a larger derived type, comes from the memory manager.
    // operator delete checks the same size, so each block goes back to where it came from.
    if (size != sizeof(CInstance))
        return MemoryManager::AllocAligned(size, static_cast<uint32_t>(alignment), __FILE__, __LINE__, false);
    void* slot = InstancePool().Take();
    // A null slot must not reach the constructor, so the failure is raised as the standard
    // allocation exception.
    if (slot == nullptr) throw std::bad_alloc();
    return slot;
}

void CInstance::operator delete(void* block, size_t size, std::align_val_t) {
    if (size == sizeof(CInstance))
        InstancePool().Give(block);
    else
        MemoryManager::Free(block);
}
#endif

CInstance::CInstance(int32_t id_, int32_t objectIndex_, bool addToObject, float x_, float y_)
    : DVObjectBase(static_cast<uint32_t>(Variable_InstanceCount() > 0 ? Variable_InstanceCount() : 0), ValueKind::Unset) {
    objectKind = ObjectKind::Instance;
    // The stamp is copied here, not advanced.
    creationStamp = InstanceCreationStamp;
    SetObject(objectIndex_, addToObject);
    id = id_;
    x = xstart = xprevious = x_;
    y = ystart = yprevious = y_;
    ObjectTable_Enter(this);
    // With the object runtime on, the built-in variables are accessor properties too.
    if (Header_State().objectModel) JS_AddInstanceAccessors(this);
}

CInstance::~CInstance() {
    InstanceLists_Forget(this);
    // Whoever deletes the instance, no room list may keep it.
    if (ownerRoom != nullptr) ownerRoom->UnlinkInstance(this);
    if (physicsObject) {
        InstancePhysics_DestroyBody(ownerRoom ? ownerRoom : Room_CurrentInstances, physicsObject);
        physicsObject = nullptr;
    }
    delete pathTimeline;
    pathTimeline = nullptr;
    Collision_RemoveInstance(this);
    if (inObjectList) inObjectList->RemoveInstance(this);
    // Each RemoveInstance must unlink the head node, or this loop never ends.
    while (withChildrenNodes) {
        // Nodes left in lists of objects the instance is no longer bound to.
        withChildrenNodes->owner->RemoveInstance(this);
    }
    object = nullptr;
    oldObject = nullptr;
    Skeleton_DeleteInstance(skeleton);
    skeleton = nullptr;
    // Removes the map entry only when it names this instance, so another instance filed under the
    // same id stays in the map.
    Instance_RemoveFromIdMap(this);
    ObjectTable_Leave(this);
}

void CInstance::SetObject(int32_t index, bool addToObject) {
    // The lookup below uses the index as passed. So -1 leaves the instance unbound, with
    // objectIndex 0.
    objectIndex = index == -1 ? 0 : index;
    if (inObjectList) inObjectList->RemoveInstance(this);
    while (withChildrenNodes) withChildrenNodes->owner->RemoveInstance(this);
    object = nullptr;
    CObject* o = Object_Lookup(index);
    // With an unknown index, the mask, depth, flags and sprite keep their old values.
    if (!o) return;
    object = o;
    if (addToObject) o->AddInstance(this);
    maskIndex = o->maskIndex;
    depth = static_cast<float>(o->depth);
    TakeObjectFlags(this, o);
    SetSpriteIndex(o->spriteIndex);
    flags |= InstanceFlag::BBoxDirty;
    Collision_MarkDirty(this);
}

void CInstance::ChangeObject(int32_t index) {
    // AddUnique queues the instance once, however often it changes object before the queue is
    // handled.
    InstanceLists_ObjectChanged().AddUnique(this);
    objectIndex = index;
    // Only the first change records oldObject. After A→B→C it is still A, whose lists the instance
    // actually sits in.
    if (oldObject == nullptr) oldObject = object;
    CObject* o = Object_Lookup(index);
    if (!o) {
        object = nullptr;
        return;
    }
    object = o;
    maskIndex = o->maskIndex;
    // With format2, the depth and the depth-change queue are left alone.
    if (!Header_State().format2) depth = static_cast<float>(o->depth);
    TakeObjectFlags(this, o);
    SetSpriteIndex(o->spriteIndex);
    if (!Header_State().format2) InstanceLists_DepthChanged().AddUnique(this);
    if (physicsObject) {
        // The body is rebuilt in the current room's world, not in ownerRoom's.
        InstancePhysics_DestroyBody(Room_CurrentInstances, physicsObject);
        physicsObject = nullptr;
    }
    if (o->usesPhysics) CreatePhysicsBody(Room_CurrentInstances);
    flags |= InstanceFlag::BBoxDirty;
    Collision_MarkDirty(this);
}

void CInstance::MoveToActiveList() {
    if (oldObject) {
        oldObject->RemoveInstance(this);
        oldObject = nullptr;
    }
    if (object) object->AddInstance(this);
    // A deactivated instance still joins its object's lists but is not filed again in the room's
    // active list.
    if (flags & InstanceFlag::Deactivated) return;
    CRoomInstances* room = ownerRoom ? ownerRoom : Room_CurrentInstances;
    if (!room) return;
    room->UnlinkActive(this);
    room->InsertByDepth(this);
}

uint32_t CInstance::SetDeactivated(bool on) {
    const uint32_t old = flags;
    // The old flags are read before the change, so only a reactivation marks the box dirty.
    if (Collision_IndexOption() && !on && (flags & InstanceFlag::Deactivated)) Collision_MarkDirty(this);
    if (on) {
        flags |= InstanceFlag::Deactivated;
    } else {
        flags &= ~InstanceFlag::Deactivated;
    }
    // Bumps the version only on a real change, so repeating a call does not make the activation
    // state stale.
    if (flags != old) {
        ++g_ActiveListVersion;
        Activation_MarkStale();
    }
    return old;
}

void CInstance::CopyFrom(const CInstance* other, bool addToObject) {
    if (inObjectList) inObjectList->RemoveInstance(this);
    while (withChildrenNodes) withChildrenNodes->owner->RemoveInstance(this);
    object = nullptr;
    skeletonFrameCount = -1.0f;
    // The id is copied without touching the id map.
    id = other->id;
    spriteIndex = other->spriteIndex;
    imageIndex = other->imageIndex;
    imageSpeed = other->imageSpeed;
    imageXScale = other->imageXScale;
    imageYScale = other->imageYScale;
    imageAngle = other->imageAngle;
    imageAlpha = other->imageAlpha;
    imageBlend = other->imageBlend;
    maskIndex = other->maskIndex;
    depth = other->depth;
    x = other->x;
    y = other->y;
    xstart = other->xstart;
    ystart = other->ystart;
    xprevious = other->xprevious;
    yprevious = other->yprevious;
    direction = other->direction;
    speed = other->speed;
    friction = other->friction;
    gravityDirection = other->gravityDirection;
    gravity = other->gravity;
    hspeed = other->hspeed;
    vspeed = other->vspeed;
    // Only the dirty-queue call matters here, because the flags are overwritten wholesale below.
    if (other->flags & InstanceFlag::BBoxDirty) {
        flags |= InstanceFlag::BBoxDirty;
        Collision_MarkDirty(this);
    } else {
        flags &= ~InstanceFlag::BBoxDirty;
    }
    bboxLeft = other->bboxLeft;
    bboxTop = other->bboxTop;
    bboxRight = other->bboxRight;
    bboxBottom = other->bboxBottom;
    objectIndex = other->objectIndex;
    object = Object_Lookup(objectIndex);
    if (object && addToObject) object->AddInstance(this);
    for (int i = 0; i < 12; ++i) alarms[i] = other->alarms[i];
    if (other->propertyMap || other->slots) DVObjectBase::CopyProperties(this, other);
    flags = other->flags;
    // A copied Deleted flag adds to the count of instances marked for death.
    if (flags & InstanceFlag::Deleted) Instance_CountMarkedForDeath();
    if (const InstancePathTimeline* src = other->pathTimeline) {
        // Creates this instance's path record when it has none.
        InstancePathTimeline* dst = PathTimeline();
        *dst = *src;
        dst->pathPosition = ClampUnit(src->pathPosition);
        dst->pathPositionPrevious = ClampUnit(src->pathPositionPrevious);
    }
    // When the source has no skeleton, this instance keeps its own.
    if (other->skeleton) {
        Skeleton_DeleteInstance(skeleton);
        skeleton = Skeleton_CopyInstance(other->skeleton);
    }
    layerId = other->layerId;
    mouseOver = other->mouseOver;
}

void CInstance::SetId(int32_t newId, bool updateMap) {
    if (!updateMap) {
        id = newId;
        return;
    }
    // The map is keyed by id, so the entry is removed under the old id before the id changes.
    Instance_RemoveFromIdMap(this);
    id = newId;
    Instance_AddToIdMap(this);
}

InstancePathTimeline* CInstance::PathTimeline() {
    if (!pathTimeline) pathTimeline = new InstancePathTimeline();
    return pathTimeline;
}

void CInstance::SetPathPosition(float value) { PathTimeline()->pathPosition = ClampUnit(value); }

void CInstance::SetPathPositionPrevious(float value) { PathTimeline()->pathPositionPrevious = ClampUnit(value); }

CInstance* Instance_FindById(int32_t id) {
    if (!g_IdMap) return nullptr;
    CInstance* const* i = g_IdMap->Find(id);
    return i != nullptr ? *i : nullptr;
}

void Instance_AddToIdMap(CInstance* instance) { Ids().Insert(instance->id, instance); }

void Instance_RemoveFromIdMap(CInstance* instance) {
    if (!g_IdMap) return;
    CInstance* const* i = g_IdMap->Find(instance->id);
    if (i != nullptr && *i == instance) g_IdMap->Remove(instance->id);
}

int32_t Instance_IdMapCount() { return g_IdMap ? static_cast<int32_t>(g_IdMap->Count()) : 0; }

void Instance_FreeAll() {
    if (!g_IdMap) return;
    std::vector<CInstance*> all;
    all.reserve(g_IdMap->Count());
    // Instances are collected and the map is cleared before any delete. Each destructor calls
    // Instance_RemoveFromIdMap, which would otherwise change the map during ForEach; after the
    // clear, those calls find nothing.
    g_IdMap->ForEach([&](const IdMap::Entry& e) { all.push_back(e.value); });
    g_IdMap->Clear();
    for (CInstance* instance : all) delete instance;
}

void Instance_ForgetObject(const CObject* object) {
    if (!g_IdMap) return;
    // Only instances in the id map are reached.
    g_IdMap->ForEach([&](const IdMap::Entry& e) {
        CInstance* i = e.value;
        if (i->object == object) i->object = nullptr;
        if (i->oldObject == object) i->oldObject = nullptr;
    });
}
