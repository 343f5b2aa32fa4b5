/*
 * Lists the spine module's reset functions for the engine lifecycle. Each entry names a piece of
 * shared state, the stage that resets it and the reset to call. Only the allocation and
 * random-number hooks reset at the process stage; the others reset at the game stage.
 * Spine_Lifecycle wraps the table under the name "spine".
 */
#include "engine/spine/spine_lifecycle.h"

#include "engine/spine/runtime/animation_state.h"
#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/json.h"
#include "engine/spine/runtime/vertex_attachment.h"
#include "engine/spine/runtime_io/skeleton_hooks.h"
#include "engine/spine/skeleton_sprite.h"
#include "engine/spine/spine_error_hook.h"

namespace {

// Wraps Bone_SetYDown(0) as a no-argument reset like the table's other entries.
void ResetYDown() { Bone_SetYDown(0); }

const LifecycleEntry kEntries[] = {
    {"spine: the count and the last of the skeleton load errors", LifecycleStage::Game, nullptr, Spine_ResetErrors,
     nullptr},
    {"spine: the runtime's allocation and random-number hooks", LifecycleStage::Process, nullptr, Spine_ResetHooks,
     nullptr},
    {"spine: the queue of skeleton textures waiting for atlas pages", LifecycleStage::Game, nullptr,
     SkeletonTextureQueue_Finalise, nullptr},
    {"spine: the flag that lets atlas pages free their textures", LifecycleStage::Game, nullptr,
     SkeletonHook_ResetFreeTextures, nullptr},
    {"spine: the vertex attachment id counter", LifecycleStage::Game, nullptr, VertexAttachment_ResetIds, nullptr},
    {"spine: the position of the last skeleton JSON parse failure", LifecycleStage::Game, nullptr, Json_ResetError,
     nullptr},
    {"spine: the skeleton drawing state (world vertex buffer, tint cache, per-slot blend modes)",
     LifecycleStage::Game, nullptr, SkeletonDraw_Reset, nullptr},
    {"spine: the flag that makes world y grow downwards", LifecycleStage::Game, nullptr, ResetYDown, nullptr},
    {"spine: the empty animation every animation state shares", LifecycleStage::Game, nullptr,
     AnimationState_DisposeStatics, nullptr},
};

}  // namespace

LifecycleList Spine_Lifecycle() { return MakeLifecycleList("spine", kEntries); }
