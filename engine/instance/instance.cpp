#include "engine/instance/instance.h"

#include <unordered_map>

#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/room/room.h"

int64_t InstanceCreationStamp = 0;

namespace {
std::unordered_map<int32_t, CInstance*> g_IdMap;
}  // namespace

CInstance::CInstance(int32_t id_, int32_t objectIndex_, bool addToObject, float x_, float y_)
    : DVObjectBase(0, ValueKind::Unset) {
    objectKind = ObjectKind::Instance;
    creationStamp = InstanceCreationStamp;
    SetObject(objectIndex_, addToObject);
    id = id_;
    x = xstart = xprevious = x_;
    y = ystart = yprevious = y_;
    ObjectTable_Enter(this);
}

CInstance::~CInstance() {
    InstanceLists_Forget(this);
    if (ownerRoom != nullptr) ownerRoom->UnlinkInstance(this);
    if (inObjectList) inObjectList->RemoveInstance(this);
    object = nullptr;
    delete pathTimeline;
    pathTimeline = nullptr;
    ObjectTable_Leave(this);
}

void CInstance::SetObject(int32_t index, bool addToObject) {
    if (inObjectList) inObjectList->RemoveInstance(this);
    object = nullptr;
    objectIndex = index == -1 ? 0 : index;
    CObject* o = Object_Lookup(index);
    if (!o) return;
    object = o;
    if (addToObject) o->AddInstance(this);
    maskIndex = o->maskIndex;
    depth = static_cast<float>(o->depth);
    spriteIndex = o->spriteIndex;
    flags &= ~(InstanceFlag::Solid | InstanceFlag::Visible | InstanceFlag::Persistent);
    if (o->flags & ObjectFlag::Solid) flags |= InstanceFlag::Solid;
    if (o->flags & ObjectFlag::Visible) flags |= InstanceFlag::Visible;
    if (o->flags & ObjectFlag::Persistent) flags |= InstanceFlag::Persistent;
    flags |= InstanceFlag::BBoxDirty;
}

void CInstance::CopyFrom(const CInstance* other, bool addToObject) {
    if (inObjectList) inObjectList->RemoveInstance(this);
    object = nullptr;
    id = other->id;
    spriteIndex = other->spriteIndex;
    imageIndex = other->imageIndex;
    imageSpeed = other->imageSpeed;
    imageNumber = other->imageNumber;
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
    hspeed = other->hspeed;
    vspeed = other->vspeed;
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
    if (other->pathTimeline) *PathTimeline() = *other->pathTimeline;
    layerId = other->layerId;
    mouseOver = other->mouseOver;
}

void CInstance::MoveToActiveList() {
    if (inObjectList != object) {
        if (inObjectList) inObjectList->RemoveInstance(this);
        if (object) object->AddInstance(this);
    }
    if (flags & InstanceFlag::Deactivated) return;
    CRoom* room = ownerRoom ? ownerRoom : Room_Current;
    if (!room) return;
    room->UnlinkActive(this);
    room->InsertByDepth(this);
}

void CInstance::SetPosition(float newX, float newY) {
    if (newX == x && newY == y) return;
    x = newX;
    y = newY;
    flags |= InstanceFlag::BBoxDirty;
}

InstancePathTimeline* CInstance::PathTimeline() {
    if (!pathTimeline) pathTimeline = new InstancePathTimeline();
    return pathTimeline;
}

bool CInstance::CollisionPoint(float px, float py) const {
    if (!HasShape()) return false;
    return px >= static_cast<float>(bboxLeft) && px <= static_cast<float>(bboxRight) &&
           py >= static_cast<float>(bboxTop) && py <= static_cast<float>(bboxBottom);
}

CInstance* Instance_FindById(int32_t id) {
    auto it = g_IdMap.find(id);
    return it == g_IdMap.end() ? nullptr : it->second;
}

void Instance_AddToIdMap(CInstance* instance) { g_IdMap[instance->id] = instance; }

void Instance_RemoveFromIdMap(CInstance* instance) {
    auto it = g_IdMap.find(instance->id);
    if (it != g_IdMap.end() && it->second == instance) g_IdMap.erase(it);
}

int32_t Instance_IdMapCount() { return static_cast<int32_t>(g_IdMap.size()); }

void Instance_FreeAll() {
    auto map = std::move(g_IdMap);
    g_IdMap.clear();
    for (auto& [id, instance] : map) delete instance;
}
