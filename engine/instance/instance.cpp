#include "engine/instance/instance.h"

#include <cmath>
#include <unordered_map>

#include "engine/spine/skeleton_instance.h"
#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/instance/bounding_box.h"
#include "engine/instance/collision.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/instance/room_instances.h"

int64_t InstanceCreationStamp = 0;

namespace {
std::unordered_map<int32_t, CInstance*> g_IdMap;

// The instance moved or changed shape: its box is recomputed when next read,
// and the collision index learns of the change.
void BoundsChanged(CInstance* inst) {
    inst->flags |= InstanceFlag::BBoxDirty;
    Collision_MarkDirty(inst);
}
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
    Skeleton_DeleteInstance(skeleton);
    skeleton = nullptr;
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
    friction = other->friction;
    gravity = other->gravity;
    gravityDirection = other->gravityDirection;
    imageXScale = other->imageXScale;
    imageYScale = other->imageYScale;
    imageAngle = other->imageAngle;
    imageAlpha = other->imageAlpha;
    imageBlend = other->imageBlend;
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
    CRoomInstances* room = ownerRoom ? ownerRoom : Room_CurrentInstances;
    if (!room) return;
    room->UnlinkActive(this);
    room->InsertByDepth(this);
}

void CInstance::SetPosition(float newX, float newY) {
    if (!skeleton) {
        const CSprite* sprite = Sprite_Data(spriteIndex);
        if (sprite && sprite->skeleton) skeleton = Skeleton_CreateInstance(spriteIndex);
    }
    if (newX == x && newY == y && !skeleton) return;
    x = newX;
    y = newY;
    BoundsChanged(this);
}

namespace {

constexpr float kPiF = 3.1415927f;

// Within 0.0001 of an integer: that integer.
float SnapToInteger(float v) {
    const float r = std::nearbyint(v);
    return std::fabs(v - r) < 0.0001f ? r : v;
}

}  // namespace

static void DirectionSpeedFromComponents(CInstance* inst) {
    float dir;
    if (inst->hspeed != 0.0f) {
        const float a = std::atan2(inst->vspeed, inst->hspeed) * 180.0f / kPiF;
        dir = a <= 0.0f ? -a : 360.0f - a;
    } else if (inst->vspeed > 0.0f) {
        dir = 270.0f;
    } else if (inst->vspeed < 0.0f) {
        dir = 90.0f;
    } else {
        dir = 0.0f;
    }
    inst->direction = std::fmod(SnapToInteger(dir), 360.0f);
    inst->speed = SnapToInteger(std::sqrt(inst->hspeed * inst->hspeed + inst->vspeed * inst->vspeed));
    BoundsChanged(inst);
}

static void ComponentsFromDirectionSpeed(CInstance* inst) {
    const float r = inst->direction * kPiF / 180.0f;
    inst->hspeed = SnapToInteger(std::cos(r) * inst->speed);
    inst->vspeed = SnapToInteger(-(std::sin(r) * inst->speed));
    BoundsChanged(inst);
}

void CInstance::SetHspeed(float value) {
    if (value == hspeed) return;
    hspeed = value;
    DirectionSpeedFromComponents(this);
}

void CInstance::SetVspeed(float value) {
    if (value == vspeed) return;
    vspeed = value;
    DirectionSpeedFromComponents(this);
}

void CInstance::SetDirection(float value) {
    direction = std::fmod(value, 360.0f);
    ComponentsFromDirectionSpeed(this);
}

void CInstance::SetSpeed(float value) {
    if (value == speed) return;
    speed = value;
    ComponentsFromDirectionSpeed(this);
}

void CInstance::SetSpriteIndex(int32_t index) {
    if (index == spriteIndex) return;
    cachedSpriteFrame = -1;
    spriteIndex = index;
    int32_t frames = 0;
    if (const CSprite* sprite = Sprite_Data(index)) {
        frames = sprite->frameCount;
        Skeleton_DeleteInstance(skeleton);
        skeleton = sprite->skeleton ? Skeleton_CreateInstance(index) : nullptr;
    }
    imageNumber = static_cast<float>(frames);
    if (static_cast<int32_t>(imageIndex) >= frames) imageIndex = 0.0f;
    BoundsChanged(this);
}

void CInstance::SetMaskIndex(int32_t index) {
    if (index == maskIndex) return;
    maskIndex = index;
    BoundsChanged(this);
}

void CInstance::UpdateSimpleDraw() {
    if (imageXScale == 1.0f && imageYScale == 1.0f && imageAngle == 0.0f && imageBlend == 0xFFFFFFu &&
        imageAlpha == 1.0f) {
        flags |= InstanceFlag::SimpleDraw;
    } else {
        flags &= ~InstanceFlag::SimpleDraw;
    }
}

static void ShapeChanged(CInstance* inst) {
    inst->UpdateSimpleDraw();
    BoundsChanged(inst);
}

void CInstance::SetImageXScale(float value) {
    if (value == imageXScale) return;
    imageXScale = value;
    ShapeChanged(this);
}

void CInstance::SetImageYScale(float value) {
    if (value == imageYScale) return;
    imageYScale = value;
    ShapeChanged(this);
}

void CInstance::SetImageAngle(float value) {
    if (value == imageAngle) return;
    imageAngle = value;
    ShapeChanged(this);
}

InstancePathTimeline* CInstance::PathTimeline() {
    if (!pathTimeline) pathTimeline = new InstancePathTimeline();
    return pathTimeline;
}

static float ClampUnit(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

void CInstance::SetPathPosition(float value) { PathTimeline()->pathPosition = ClampUnit(value); }

void CInstance::SetPathPositionPrevious(float value) { PathTimeline()->pathPositionPrevious = ClampUnit(value); }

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
