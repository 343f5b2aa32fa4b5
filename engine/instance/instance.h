// Instances: the live things of a room that scripts call self and other. An
// instance is a script object (its user variables live in the object part)
// with the built-in state the step, rooms and events read, bound to the
// object it was made from. This one record serves the runner, the script
// runtime and the world alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "engine/script/object.h"

class CObject;
class CCode;
class CInstance;
class IBuffer;
class SaveCheck;
struct CRoomInstances;
struct InstanceListNode;

namespace InstanceFlag {
constexpr uint32_t Deleted = 0x0001;
constexpr uint32_t Deactivated = 0x0002;
constexpr uint32_t Created = 0x0004;
constexpr uint32_t BBoxDirty = 0x0008;
constexpr uint32_t Visible = 0x0010;
constexpr uint32_t Solid = 0x0020;
constexpr uint32_t Persistent = 0x0040;
constexpr uint32_t DestroyPerformed = 0x0080;
constexpr uint32_t CarriedOver = 0x0100;
constexpr uint32_t PreciseMask = 0x0200;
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
    float pathStartX = 0.0f;
    float pathStartY = 0.0f;
    int32_t timelineIndex = -1;
    float timelinePositionPrevious = 0.0f;
    float timelinePosition = 0.0f;
    float timelineSpeed = 1.0f;
};

// Membership of one intrusive instance list (the collision lists): the
// neighbours and the list the instance is on, null when on none.
struct InstanceLink {
    CInstance* next = nullptr;
    CInstance* previous = nullptr;
    void* list = nullptr;
};

struct CPhysicsObject;
struct CSkeletonInstance;
class MotionPlanPath;

class alignas(64) CInstance : public DVObjectBase {
public:
    // Builds an instance of `objectIndex` at (x, y) with the object's
    // defaults; with `addToObject` it joins the object's lists. The creation
    // stamp is the current value of InstanceCreationStamp.
    CInstance(int32_t id, int32_t objectIndex, bool addToObject, float x, float y);
    // Leaves the pending lists, the room's list, the id map, the collision
    // index and the object's lists, and frees what the instance owns.
    ~CInstance() override;
    // Instances sit on 64-byte boundaries (see the field order below), in a
    // slot pool (instance.cpp).
    static void* operator new(size_t size, std::align_val_t alignment);
    static void operator delete(void* block, size_t size, std::align_val_t alignment);

    bool IsActive() const { return (flags & InstanceFlag::Inactive) == 0; }
    bool IsPersistent() const { return (flags & InstanceFlag::Persistent) != 0; }

    // --- Object binding and lifecycle.
    // Binds the instance to an object (-1 is stored as 0) and takes its
    // defaults; an index that names no object leaves it unbound.
    void SetObject(int32_t objectIndex, bool addToObject);
    // Moves the instance to another object without events; it joins the new
    // object's lists in MoveToActiveList.
    void ChangeObject(int32_t objectIndex);
    // Finishes a change of object or an activation: the instance joins the
    // lists of its current object and, unless deactivated, is filed again by
    // depth in its room's active list.
    void MoveToActiveList();
    // Sets or clears the deactivated flag; answers the old flags.
    uint32_t SetDeactivated(bool on);
    // Copies another instance's state, its id included, and binds its
    // object; with addToObject the instance joins the object's lists.
    void CopyFrom(const CInstance* other, bool addToObject);
    // Sets the id; with updateMap the id map files the instance anew.
    void SetId(int32_t newId, bool updateMap);

    // --- Image, mask and bounding box.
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
    // Stores the position, marks the bounding box out of date and queues the
    // instance for the collision pass; nothing when both are unchanged and
    // there is no skeleton. A skeleton sprite gets its skeleton first.
    void SetPosition(float newX, float newY);
    // image_index, rescaled when a skeleton animation's length changed.
    float GetImageIndex();
    // image_number: the sprite's frames, the skeleton animation's for a
    // skeleton sprite, 0 without a sprite.
    float GetImageNumber();
    // The skeleton state, made when the sprite is a skeleton sprite.
    CSkeletonInstance* GetSkeleton();
    // The physics body from the object's shape, in the room's physics world.
    void CreatePhysicsBody(CRoomInstances* room);
    void RecreatePhysicsBody(CRoomInstances* room);

    // --- Motion.
    void SetDirection(float value);
    void SetSpeed(float value);
    void SetHSpeed(float value);
    void SetVSpeed(float value);
    // hspeed and vspeed from direction and speed.
    void ComputeComponents();
    // direction and speed from hspeed and vspeed.
    void ComputeDirectionSpeed();
    void AddMotion(float dir, float spd);
    // One step of friction and gravity.
    void ApplyFrictionAndGravity();
    // path_start and path_end.
    void StartPath(int32_t path, bool relative, int32_t endAction, float pathSpeed, float scale, float orientation);
    // One step along the path; true when an end was reached while moving.
    bool UpdatePath();
    // Path positions, clamped to [0, 1]; the path record made when missing.
    void SetPathPosition(float value);
    void SetPathPositionPrevious(float value);
    // The path and timeline state, made when missing.
    InstancePathTimeline* PathTimeline();
    // Saved games: appends the instance's record, or reads one back into it
    // (instance_save_state.cpp).
    void SaveState(IBuffer* buffer);
    void LoadState(IBuffer* buffer, bool addToObjectLists);
    // Reads a record as LoadState would, keeping only its id: false when it
    // is cut short or holds a count its bytes cannot.
    static bool CheckSavedState(SaveCheck& check, int32_t* id);

    // --- Collision tests of this instance against a shape.
    bool CollisionPoint(bool precise, float px, float py);
    bool CollisionRectangle(bool precise, float x1, float y1, float x2, float y2);
    bool CollisionEllipse(bool precise, float x1, float y1, float x2, float y2);
    bool CollisionLine(bool precise, float x1, float y1, float x2, float y2);

    // --- This instance tried at another place (collision_query.cpp). The
    // instance is back at its own position afterwards.
    // The first instance of `target` it would meet at (px, py), or, with a
    // list, every one (answer null).
    CInstance* InstancePlace(int32_t target, std::vector<CInstance*>* list, float px, float py);
    bool PlaceMeeting(int32_t target, float px, float py) { return InstancePlace(target, nullptr, px, py) != nullptr; }
    // No instance of `target` met at (px, py).
    bool PlaceEmpty(int32_t target, float px, float py);
    // No solid instance met at (px, py).
    bool PlaceFree(float px, float py);

    // --- Straight and potential-field planning (motion_planning.cpp): one
    // step toward the goal, true once there; the path forms record the steps
    // into `path` and leave the instance where it was, true when the goal
    // was reached.
    bool MpLinearStep(int32_t target, bool checkAll, float xgoal, float ygoal, float stepSize);
    bool MpLinearPath(MotionPlanPath* path, int32_t target, bool checkAll, float xgoal, float ygoal, float stepSize);
    bool MpPotentialTry(int32_t target, bool checkAll, float direction, float stepSize);
    bool MpPotentialStep(int32_t target, bool checkAll, float xgoal, float ygoal, float stepSize);
    bool MpPotentialPath(MotionPlanPath* path, int32_t target, bool checkAll, float xgoal, float ygoal,
                         float stepSize, float factor);

    // --- Motion commands (motion_commands.cpp).
    // hspeed and vspeed negated or the direction turned off what blocks the
    // way: solids, or (`all`) every instance.
    void Bounce(bool advanced, bool all);
    void MoveContact(float dir, float maxDistance, bool all);
    void MoveOutside(float dir, float maxDistance, bool all);
    // To a random free place of the room, snapped to the grid.
    void MoveRandom(int32_t hsnap, int32_t vsnap);
    // Around the room's edges by the direction of motion.
    void WrapByMotion(bool horizontal, bool vertical);
    // Motion towards (px, py) at the speed (move_towards_point).
    void MoveTowardsPoint(float px, float py, float speed);
    // The position rounded to the grid; a snap of 0 or less leaves its axis
    // alone (move_snap).
    void MoveSnap(float hsnap, float vsnap);

    int32_t GetAlarm(int32_t i) const { return i >= 0 && i < 12 ? alarms[i] : -1; }
    void SetAlarm(int32_t i, int32_t value) {
        if (i >= 0 && i < 12) alarms[i] = value;
    }
    bool HasShape() const { return spriteIndex >= 0 || maskIndex >= 0; }
    // The sprite collisions use: the mask, else the sprite.
    int32_t MaskSprite() const { return maskIndex >= 0 ? maskIndex : spriteIndex; }

    // The fields every per-frame pass over the instances reads (the step's
    // list walks, the event sweeps, movement, drawing) come first and fill
    // two cache lines of the 64-byte aligned record, so that each pass misses
    // once or twice an instance rather than four times.
    // Links of the room's active or deactivated list, and of the object's
    // own instance list.
    CInstance* next = nullptr;
    CInstance* objectNext = nullptr;
    CObject* object = nullptr;
    CSkeletonInstance* skeleton = nullptr;
    // A new instance draws simply: its scales, angle, blend and alpha are
    // those of the simple-draw rule.
    uint32_t flags = InstanceFlag::SimpleDraw;
    int32_t id = 0;
    int32_t objectIndex = 0;
    int32_t spriteIndex = -1;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    float imageXScale = 1.0f, imageYScale = 1.0f;
    // The second line.
    float imageAngle = 0.0f, imageAlpha = 1.0f;
    uint32_t imageBlend = 0xFFFFFF;
    float x = 0.0f, y = 0.0f;
    float xprevious = 0.0f, yprevious = 0.0f;
    float direction = 0.0f, speed = 0.0f;
    float friction = 0.0f;
    float gravityDirection = 270.0f, gravity = 0.0f;
    float hspeed = 0.0f, vspeed = 0.0f;
    InstancePathTimeline* pathTimeline = nullptr;
    // The rest.
    float xstart = 0.0f, ystart = 0.0f;
    int64_t creationStamp = 0;
    CPhysicsObject* physicsObject = nullptr;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    int32_t alarms[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The object whose lists the instance still sits in after a change of
    // object, until the active lists are updated.
    CObject* oldObject = nullptr;
    int32_t layerId = -1;
    int32_t maskIndex = -1;
    CInstance* previous = nullptr;
    InstanceLink collisionEventLink;
    InstanceLink dirtyLink;
    // The collision index's own record of the instance: the box it is
    // entered with {left, top, right, bottom}, its place in the index's
    // entry array (-1 when none), and the spatial tree's copy of the entry,
    // which follows lazily (the box it sits there with, the tree generation
    // it was inserted into, 0 when it is not in the tree, and the list of
    // entries the tree has yet to learn).
    int32_t indexBox[4] = {0, 0, 0, 0};
    int32_t indexSlot = -1;
    uint32_t treeGeneration = 0;
    int32_t treeBox[4] = {0, 0, 0, 0};
    InstanceLink treeLink;
    float depth = 0.0f;
    float sortDepth = 0.0f;
    float skeletonFrameCount = -1.0f;
    int32_t collisionPass = -1;

    // The sprite frame cached for drawing; -1 after a change of sprite.
    int32_t cachedSpriteFrame = -1;
    // Mouse-over state: low two bits the last result (1 over, 2 not over),
    // bits 2 and 3 the change; and the stamp of its last test.
    uint16_t mouseOver = 2;
    int64_t mouseOverStamp = -1;
    // Creation codes of a placed instance (from the room's placement).
    CCode* creationCode = nullptr;
    CCode* preCreationCode = nullptr;
    // Which list of which room holds the instance (RoomList).
    uint8_t roomList = 0;
    CRoomInstances* ownerRoom = nullptr;
    // The object's own instance list: the link back, and the object whose
    // list holds the instance (null when none).
    CInstance* objectPrev = nullptr;
    CObject* inObjectList = nullptr;
    // The with-children list nodes that hold the instance.
    InstanceListNode* withChildrenNodes = nullptr;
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
// The object is going: no instance of the id map may keep pointing at it.
void Instance_ForgetObject(const CObject* object);
