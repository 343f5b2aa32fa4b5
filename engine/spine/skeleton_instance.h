// The skeleton (animated bones) state an instance of a skeleton sprite holds:
// its own skeleton (pose), animation state and mix table, its bounds, and the
// region attachments it made from ordinary sprites. The skeleton follows the
// instance's image index: Update turns the step between the last and the new
// image index into the animation state's time step and poses the skeleton at
// the instance's position, scales and angle (y pointing down).
#pragma once

#include <cstdint>

#include "engine/spine/runtime/animation_state.h"
#include "engine/spine/runtime/color.h"

class CInstance;
struct Atlas;
struct CSkeletonSprite;
struct CSprite;
struct RegionAttachment;
struct Skeleton;
struct SkeletonBounds;
struct SkeletonData;
struct SpriteMaskPose;

struct CSkeletonInstance {
    // A new instance for the sprite: every field zero, then Setup with the
    // sprite's skeleton data when it has any (null: stays empty).
    explicit CSkeletonInstance(CSkeletonSprite* sprite = nullptr);

    void Setup(SkeletonData* data);
    // Makes this (empty) instance a copy of another: animation of track 0,
    // skin, sprite attachments, shown attachments, mixes, pose.
    void CopyFrom(CSkeletonInstance* source);
    // Disposes everything owned; the owner then deletes the object.
    void Free();

    // Poses the skeleton at the image index `frame` (see the header comment);
    // inst (may be null) gets its Animation Update event. False when there is
    // no skeleton.
    bool Update(CInstance* inst, const CSprite* sprite, float frame, float x, float y, float xscale, float yscale,
                float angle);

    // Animations and tracks (a null name: the first animation, on track 0).
    void SetAnimation(const char* name);
    void SetAnimationOnTrack(const char* name, int32_t track);
    void ClearTrack(int32_t track);
    void SetMix(const char* from, const char* to, float duration);
    // "" when the track is invalid, empty or has no animation.
    const char* GetAnimationName(int32_t track) const;
    float GetTrackFrameCount(const CSprite* sprite, int32_t track) const;
    float GetTrackFrame(int32_t track) const;
    void SetTrackFrame(int32_t track, float frame);
    // Seconds / frames of a named animation; 0 and a warning when missing.
    float GetAnimationDuration(const char* name) const;
    int32_t GetAnimationFrameCount(const char* name) const;

    // Skins and attachments.
    void SetSkin(const char* name);
    const char* GetSkinName() const;
    void SetAttachment(const char* slotName, const char* attachmentName, bool spriteOnly);
    const char* GetAttachment(const char* slotName) const;
    const char* FindAttachment(const char* slotName, const char* attachmentName) const;
    void AddAttachment(const char* attachmentName, const char* pageName, int32_t texture, int32_t width,
                       int32_t height, float u, float v, float u2, float v2, float x, float y, float xscale,
                       float yscale, float rotation, const Color& colour);
    void AddSpriteAttachment(const char* attachmentName, const CSprite* sprite, int32_t frame, uint32_t colour,
                             float xOrigin, float yOrigin, float xscale, float yscale, float rotation, float alpha);

    // Slots and bones (colours are the engine's packed 0xBBGGRR).
    void SetSlotColour(const char* slotName, uint32_t colour);
    void SetSlotAlpha(const char* slotName, float alpha);
    uint32_t GetSlotColour(const char* slotName) const;
    float GetSlotAlpha(const char* slotName) const;
    // Appends one ds_map {"name", "bone", "attachment"} per slot to the list.
    void ListSlots(int32_t list) const;
    // False when the bone is missing or the handle names no map.
    bool GetBoneData(const char* boneName, int32_t map) const;
    bool SetBoneData(const char* boneName, int32_t map);
    bool GetBoneState(const char* boneName, int32_t map) const;
    bool SetBoneState(const char* boneName, int32_t map);

    float lastFrame = 0.0f;  // the image index last posed at
    int32_t direction = 0;   // -1, 0, 1: direction of the last frame step
    bool drawCollision = false;
    bool forceUpdate = false;
    float rootScaleX = 0.0f, rootScaleY = 0.0f;  // the root bone's setup scale
    int32_t spriteAttachmentCount = 0;
    RegionAttachment** spriteAttachments = nullptr;  // owned (MemoryManager array)
    Atlas** spriteAttachmentAtlases = nullptr;       // owned, one per attachment
    Skeleton* skeleton = nullptr;                    // owned
    SkeletonBounds* bounds = nullptr;                // owned
    Animation* currentAnimation = nullptr;           // last set on track 0
    AnimationState* animationState = nullptr;        // owned
    AnimationStateData* animationStateData = nullptr;  // owned
    SkeletonData* skeletonData = nullptr;              // the sprite's
};

// What the instance needs of the areas above it (Runner_InstallProviders).
struct SkeletonInstanceHooks {
    // Runs the instance's Other event 58 (Animation Update).
    void (*animationUpdate)(CInstance* inst) = nullptr;
    // The sprite of the instance's sprite index (null for none).
    const CSprite* (*spriteOf)(CInstance* inst) = nullptr;
    // The current room's speed; negative when there is no current room.
    float (*roomSpeed)() = nullptr;
};
void SkeletonInstance_SetHooks(const SkeletonInstanceHooks& hooks);

// Frames per second that turn animation seconds into image-index frames.
// Games of the second format use the sprite's playback speed (unless it
// counts frames per game frame) or the game clock's rate; older games the
// room speed, 30 without a room.
float SkeletonInstance_SpriteFrameRate(const CSprite* sprite);
// Track frames and animation frame counts: the game clock's rate cut to an
// integer, or the room speed.
float SkeletonInstance_IntegerFrameRate();
// Skeleton updates at a time: the game clock's rate, or the room speed.
float SkeletonInstance_TimeFrameRate();

// The engine's animation listener installed on every animation state (it
// delivers user events to the drawing instance).
void SkeletonHook_AnimationListener(AnimationState* state, AnimationEventType type, TrackEntry* entry, Event* event);

// Where an instance stands for its skeleton: image index, position, scales
// and angle.
struct SkeletonPose {
    float imageIndex = 0.0f;
    float x = 0.0f, y = 0.0f;
    float xscale = 1.0f, yscale = 1.0f;
    float angle = 0.0f;
};

// A new skeleton instance made from the sprite's skeleton data.
CSkeletonInstance* Skeleton_CreateInstance(int32_t spriteIndex);
// A copy of another instance's skeleton state (CopyFrom); null for null.
CSkeletonInstance* Skeleton_CopyInstance(CSkeletonInstance* source);

// Frees and deletes a skeleton instance (null is ignored).
void Skeleton_DeleteInstance(CSkeletonInstance* skeleton);

// Frame count of track 0 (GetTrackFrameCount without a sprite), truncated.
int32_t Skeleton_GetTrackFrameCount(const CSkeletonInstance* skeleton);
// Poses the skeleton and writes its box {left, top, right, bottom}; false
// when it has none.
bool Skeleton_GetBoundingBox(CSkeletonInstance* skeleton, const SkeletonPose& pose, int32_t box[4]);

// Collision tests of the posed skeleton.
bool Skeleton_CollisionPoint(CSkeletonInstance* skeleton, const SkeletonPose& pose, float x, float y);
bool Skeleton_CollisionRectangle(CSkeletonInstance* skeleton, const SkeletonPose& pose, float x1, float y1, float x2,
                                 float y2);
bool Skeleton_CollisionEllipse(CSkeletonInstance* skeleton, const SkeletonPose& pose, float x1, float y1, float x2,
                               float y2);
bool Skeleton_CollisionLine(CSkeletonInstance* skeleton, const SkeletonPose& pose, float x1, float y1, float x2,
                            float y2);
bool Skeleton_CollisionSkeleton(CSkeletonInstance* a, const SkeletonPose& poseA, CSkeletonInstance* b,
                                const SkeletonPose& poseB);
bool Skeleton_CollisionMask(CSkeletonInstance* a, const SkeletonPose& poseA, const CSprite* mask,
                            const SpriteMaskPose& maskPose);
