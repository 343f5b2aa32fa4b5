// Instances: the live things of a room that scripts call self and other. An
// instance is a script object (its user variables live in the object part)
// with the built-in state the step, rooms and events read, bound to the
// object it was made from.
#pragma once

#include <cstdint>

#include "engine/script/object.h"

class CObject;
class CCode;
class IBuffer;
struct CRoomInstances;

namespace InstanceFlag {
constexpr uint32_t Deleted = 0x0001;
constexpr uint32_t Deactivated = 0x0002;
constexpr uint32_t Created = 0x0004;
constexpr uint32_t BBoxDirty = 0x0008;
constexpr uint32_t Visible = 0x0010;
constexpr uint32_t Solid = 0x0020;
constexpr uint32_t Persistent = 0x0040;
constexpr uint32_t CarriedOver = 0x0100;
constexpr uint32_t OnLayer = 0x0400;
constexpr uint32_t TimelineRunning = 0x0800;
constexpr uint32_t TimelineLoops = 0x1000;
constexpr uint32_t OutsideRoom = 0x2000;
constexpr uint32_t SimpleDraw = 0x4000;
constexpr uint32_t InCollisionIndex = 0x8000;
constexpr uint32_t Inactive = Deleted | Deactivated;
}  // namespace InstanceFlag

namespace RoomList {
constexpr uint8_t None = 0;
constexpr uint8_t Active = 1;
constexpr uint8_t Deactivated = 2;
}  // namespace RoomList

// Path and timeline state, made on first use.
struct InstancePathTimeline {
    int32_t pathIndex = -1;
    float pathPosition = 0.0f;
    float pathPositionPrevious = 0.0f;
    float pathSpeed = 0.0f;
    float pathScale = 0.0f;
    float pathOrientation = 0.0f;
    int32_t pathEndAction = 0;
    // Kept by the path code.
    int32_t pathWork[2] = {0, 0};
    int32_t timelineIndex = -1;
    float timelinePositionPrevious = 0.0f;
    float timelinePosition = 0.0f;
    float timelineSpeed = 1.0f;
};

struct CPhysicsObject;
struct CSkeletonInstance;

class CInstance : public DVObjectBase {
public:
    // Builds an instance of `objectIndex` at (x, y); with `addToObject` it
    // joins the object's instance list. The creation stamp is the current
    // value of InstanceCreationStamp.
    CInstance(int32_t id, int32_t objectIndex, bool addToObject, float x, float y);
    ~CInstance() override;

    bool IsActive() const { return (flags & InstanceFlag::Inactive) == 0; }
    bool IsPersistent() const { return (flags & InstanceFlag::Persistent) != 0; }

    // Binds the instance to an object (-1 is stored as 0) and takes its
    // defaults; an index that names no object leaves it unbound.
    void SetObject(int32_t objectIndex, bool addToObject);
    // Copies every property of another instance (the id included) and binds
    // its object; with addToObject the instance joins the object's list.
    void CopyFrom(const CInstance* other, bool addToObject);
    // Finishes a change of object or an activation: the instance joins the
    // lists of its current object and, unless deactivated, is filed again by
    // depth in its room's active list.
    void MoveToActiveList();
    // Stores the position and marks the bounding box out of date; nothing
    // when both are unchanged.
    // Stores the position, marks the bounding box out of date and queues
    // the instance for the collision pass; nothing when both are unchanged
    // and there is no skeleton. A skeleton sprite gets its skeleton first.
    void SetPosition(float newX, float newY);
    // Motion: a change of hspeed or vspeed derives direction and speed, a
    // change of speed or any direction derives hspeed and vspeed.
    void SetHspeed(float value);
    void SetVspeed(float value);
    void SetDirection(float value);
    void SetSpeed(float value);
    // A new sprite: skeleton made anew for skeleton sprites, image index back
    // to 0 when past the new frame count, bounding box out of date.
    void SetSpriteIndex(int32_t index);
    void SetMaskIndex(int32_t index);
    // Scale and angle: when changed, stored, simple-draw flag recomputed,
    // bounding box out of date.
    void SetImageXScale(float value);
    void SetImageYScale(float value);
    void SetImageAngle(float value);
    // The simple-draw flag from scale, angle, blend and alpha.
    void UpdateSimpleDraw();
    float GetImageIndex() const { return imageIndex; }
    // Path positions, clamped to [0, 1]; the path record made when missing.
    void SetPathPosition(float value);
    void SetPathPositionPrevious(float value);
    // The path and timeline state, made when missing.
    InstancePathTimeline* PathTimeline();
    // Friction and gravity, then hspeed and vspeed from speed and direction.
    void ApplyFrictionGravity();
    // Advances along the path by the path speed; true when the end of the
    // path was reached in this step.
    bool UpdatePath();
    // Saved games: appends the instance's record, or reads one back into it
    // (instance_save_state.cpp).
    void SaveState(IBuffer* buffer);
    void LoadState(IBuffer* buffer, bool addToObjectLists);

    float GetImageNumber() const { return imageNumber; }
    int32_t GetAlarm(int32_t i) const { return i >= 0 && i < 12 ? alarms[i] : -1; }
    void SetAlarm(int32_t i, int32_t value) {
        if (i >= 0 && i < 12) alarms[i] = value;
    }
    // Whether the room point lies in the instance's shape: its bounding box,
    // for an instance with a sprite or a mask; never for one without.
    bool CollisionPoint(float px, float py) const;
    bool HasShape() const { return spriteIndex >= 0 || maskIndex >= 0; }

    int64_t creationStamp = 0;
    CObject* object = nullptr;
    uint32_t flags = InstanceFlag::SimpleDraw;
    int32_t id = 0;
    int32_t objectIndex = 0;
    int32_t spriteIndex = -1;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    // Frames of the instance's sprite; 0 without one (sprites set it).
    float imageNumber = 0.0f;
    float x = 0.0f, y = 0.0f;
    float xstart = 0.0f, ystart = 0.0f;
    float xprevious = 0.0f, yprevious = 0.0f;
    float direction = 0.0f, speed = 0.0f;
    float hspeed = 0.0f, vspeed = 0.0f;
    float friction = 0.0f;
    float gravity = 0.0f, gravityDirection = 270.0f;
    float imageXScale = 1.0f, imageYScale = 1.0f;
    float imageAngle = 0.0f, imageAlpha = 1.0f;
    uint32_t imageBlend = 0xFFFFFF;
    // The sprite frame cached for drawing; -1 after a change of sprite.
    int32_t cachedSpriteFrame = -1;
    // The physics body (none without physics) and the skeleton of a
    // skeleton sprite (none otherwise); both owned by their subsystems.
    CPhysicsObject* physicsObject = nullptr;
    CSkeletonInstance* skeleton = nullptr;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    int32_t alarms[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    InstancePathTimeline* pathTimeline = nullptr;
    int32_t layerId = -1;
    int32_t maskIndex = -1;
    float depth = 0.0f;
    float sortDepth = 0.0f;
    // Mouse-over state: low two bits the last result (1 over, 2 not over),
    // bits 2 and 3 the change; and the stamp of its last test.
    uint16_t mouseOver = 2;
    int64_t mouseOverStamp = -1;
    // Creation codes of a placed instance (from the room's placement).
    CCode* creationCode = nullptr;
    CCode* preCreationCode = nullptr;

    // Links of the room's active or deactivated list, and which list holds
    // the instance (RoomList).
    CInstance* next = nullptr;
    CInstance* previous = nullptr;
    uint8_t roomList = 0;
    CRoomInstances* ownerRoom = nullptr;  // the room whose list holds the instance
    // Links of the object's own instance list, and the object whose list
    // holds the instance (null when none).
    CInstance* objectNext = nullptr;
    CInstance* objectPrev = nullptr;
    CObject* inObjectList = nullptr;
};

// The instance a script object is, or null for any other kind of object
// (the global object, plain objects, method values): code may run with any
// script object as self, but only instances have instance state.
inline CInstance* Instance_FromObject(DVObjectBase* object) {
    return object != nullptr && object->objectKind == ObjectKind::Instance ? static_cast<CInstance*>(object) : nullptr;
}

// Taken and increased by every sweep; new instances store its value.
extern int64_t InstanceCreationStamp;

// The instance id map.
CInstance* Instance_FindById(int32_t id);
// Files the instance under its id (a second instance with the same id
// replaces the first in the map).
void Instance_AddToIdMap(CInstance* instance);
// Removes the entry when it names this instance.
void Instance_RemoveFromIdMap(CInstance* instance);
int32_t Instance_IdMapCount();
// Deletes every instance still in the id map (shut-down).
void Instance_FreeAll();
