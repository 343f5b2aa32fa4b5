// Making, destroying, copying and changing instances at run time, with the
// events that go with each, and the counts and tests of instances that
// scripts ask for. The room files new instances: it installs the hooks
// below when it starts (the instance code does not know rooms).
#pragma once

#include <cstdint>

class CInstance;
struct DVObjectBase;
struct ScriptValue;

// Instances marked deleted and not yet removed by the room. The room skips
// its removal pass while this is 0, so every instance that gets the deleted
// flag is counted: through Instance_MarkDeleted, or by the code that copies
// the flag in.
int32_t Instance_MarkedForDeathCount();
void Instance_CountMarkedForDeath();
void Instance_ResetMarkedForDeath();
void Instance_MarkDeleted(CInstance* instance);

struct InstanceRoomHooks {
    // A new instance with the next instance id, filed in the running room's
    // lists, id map and layer (null without a running room).
    CInstance* (*add)(int32_t objectIndex, float x, float y) = nullptr;
    CInstance* (*addAtDepth)(float depth, int32_t objectIndex, float x, float y) = nullptr;
    // On the layer with that id or name; *layerFound tells whether it exists.
    CInstance* (*addOnLayer)(int32_t layerId, int32_t objectIndex, float x, float y, bool* layerFound) = nullptr;
    CInstance* (*addOnLayerNamed)(const char* name, int32_t objectIndex, float x, float y,
                                  bool* layerFound) = nullptr;
    // Takes the next instance id (the counter moves on).
    int32_t (*nextId)() = nullptr;
    // Files an instance made elsewhere as a new one is filed.
    void (*insert)(CInstance* instance) = nullptr;
    // The running room's size (640 x 480 without a room).
    int32_t (*width)() = nullptr;
    int32_t (*height)() = nullptr;
};
void Instance_SetRoomHooks(const InstanceRoomHooks& hooks);
const InstanceRoomHooks& Instance_RoomHooks();
int32_t Instance_RoomWidth();
int32_t Instance_RoomHeight();

// Creation: Pre-Create and Create run on the new instance, which is the
// answer even when its Create event destroyed it. An unknown object is the
// non-fatal error "Creating instance for non-existing object: <n>" and gives
// null; an unknown layer id logs "Specified layer does not exist" and gives
// null; an unknown layer name is fatal.
CInstance* Instance_Create(int32_t objectIndex, float x, float y);
CInstance* Instance_CreateDepth(int32_t objectIndex, float depth, float x, float y);
CInstance* Instance_CreateLayer(int32_t objectIndex, int32_t layerId, float x, float y);
CInstance* Instance_CreateLayerByName(int32_t objectIndex, const char* layerName, float x, float y);

// Destroy and Clean Up once, then marked deleted; the room removes it after
// the step.
void Instance_DestroyOne(CInstance* instance);
// Every active instance the target names; without events only Clean Up runs.
void Instance_DestroyMatching(CInstance* self, CInstance* other, int32_t target, bool runEvents);
// Into another object; with events Destroy and Clean Up (unless already
// run) before, Pre-Create and Create after.
void Instance_Change(CInstance* instance, int32_t objectIndex, bool runEvents);
void Instance_DestroyAtPosition(float x, float y);
void Instance_ChangeAtPosition(float x, float y, int32_t objectIndex, bool runEvents);
void Instance_SetSpriteChecked(CInstance* instance, int32_t spriteIndex);
// A copy with a new id, filed in the room; its id.
int32_t Instance_Copy(CInstance* self, bool runEvents);

// Direct forms for compiled code: instance_destroy with its argument rules,
// instance_exists and instance_number.
void Instance_Destroy(DVObjectBase* self, DVObjectBase* other, int32_t argumentCount, ScriptValue* arguments);
bool Instance_Exists(DVObjectBase* self, DVObjectBase* other, int32_t target);
int32_t Instance_Number(DVObjectBase* self, DVObjectBase* other, int32_t target);
// Active instances the target names (-3, an object with its children and
// the pending arrays, or an id).
int32_t Instance_Count(int32_t target);

// Activation: the two caches of active and deactivated instances. Without
// a callback the cache as it is (rebuilt when stale); with one, rebuilt
// while each instance is passed to the callback.
void Activation_MarkStale();
using ActivationVisit = void (*)(CInstance* instance, void* context);
CInstance* const* Activation_ActiveCache(ActivationVisit visit, void* context, int32_t* count);
CInstance* const* Activation_InactiveCache(ActivationVisit visit, void* context, int32_t* count);
// Appends to the activation array and sets or clears the deactivated flag.
void Activation_Set(CInstance* instance, bool deactivate);
void Activation_Finalise();

void Instance_DeactivateAll(CInstance* self, bool notMe);
void Instance_DeactivateObject(CInstance* self, CInstance* other, int32_t target);
void Instance_DeactivateRegion(CInstance* self, float left, float top, float width, float height, bool inside,
                               bool notMe);
// keep and force: object indices or instance ids, either may be null.
void Instance_DeactivateRegionSpecial(CInstance* self, float left, float top, float width, float height,
                                      bool inside, bool notMe, const double* keep, int32_t keepCount,
                                      const double* force, int32_t forceCount);
void Instance_ActivateAll();
void Instance_ActivateObject(CInstance* self, CInstance* other, int32_t target);
void Instance_ActivateRegion(float left, float top, float width, float height, bool inside);
