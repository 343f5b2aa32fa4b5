// The skeleton state of one instance: set-up from a skeleton sprite's data,
// posing at an image index, animations, skins, attachments, slots and bones.
#include "engine/spine/skeleton_instance.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/assets/sprite.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_list.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_mutex.h"
#include "engine/data/ds_services.h"
#include "engine/data/ds_value.h"
#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/timing.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/script/argument_getters.h"
#include "engine/script/value_number.h"
#include "engine/spine/runtime/atlas.h"
#include "engine/spine/runtime/atlas_attachment_loader.h"
#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/region_attachment.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/skeleton_bounds.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/runtime/skin.h"
#include "engine/spine/runtime/slot.h"
#include "engine/spine/runtime/slot_data.h"
#include "engine/spine/skeleton_sprite.h"

namespace {

// Holds and drives the skeleton of one instance. Setup builds the skeleton, the animation state
// data and the state from shared skeleton data, attaches the event listener, starts the first
// animation on track 0 and applies the default skin; Free disposes all of it. Update maps the
// instance's image index, position, scale and angle onto the skeleton, and advances track 0 by the
// frame difference converted to seconds. Sprite attachments are one-region atlases kept in two
// parallel arrays that grow and are freed together. Bone, slot and list accessors exchange values
// through ds_map and ds_list handles under the data-structure mutex, and host callbacks come from
// hooks installed with SkeletonInstance_SetHooks.
SkeletonInstanceHooks s_InstanceHooks;

// Falls back to 30 when no room-speed hook is installed or the hook reports a negative speed.
float RoomSpeedOr30() {
    const float speed = s_InstanceHooks.roomSpeed ? s_InstanceHooks.roomSpeed() : -1.0f;
    return speed < 0 ? 30.0f : speed;
}

// x wrapped into [0, w) (x itself when w is not positive). In double
// precision: a loop of more frames than a float holds (an animation of 1e38
// seconds) still wraps.
double ModPlus(double x, double w) {
    if (w <= 0) return x;
    // Example: x = -3 and w = 10 give q = -0.3, whose floor is -1, so the result is 0.7 * 10 = 7.
    const double q = x / w;
    return (q - std::floor(q)) * w;
}

// A count truncated to an int: 0 for not a number, the nearer end of the int
// range beyond it.
int32_t SaturatedInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    // Within range the cast truncates toward zero, so 2.9 becomes 2 and -2.9 becomes -2.
    return static_cast<int32_t>(v);
}

// Texture ids travel through the runtime's renderer-object pointer as integer values;
// InstanceRendererAsTexture turns them back into ids when attachments are copied.
void* InstanceTextureAsRenderer(int32_t id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }
int32_t InstanceRendererAsTexture(const void* rendererObject) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(rendererObject));
}

// A map value read as a number; false for a missing key or a string (which
// leaves the bone value alone).
bool ReadNumber(CDS_Map* map, const char* key, float* out) {
    // The key is wrapped in a temporary string value for the lookup and released before the entry
    // is read.
    ScriptValue k = ScriptValue::Undefined();
    ScriptValue_MakeString(&k, key);
    MapEntry* entry = map->Find(&k);
    DsValue_Release(&k);
    // An undefined value is skipped just as a string is.
    if (!entry || entry->value.is(ValueKind::String) || entry->value.is(ValueKind::Undefined)) return false;
    *out = static_cast<float>(ScriptValue_ToReal(&entry->value));
    return true;
}

void ReadNumbers(CDS_Map* map, const char* const* keys, float* const* fields, int32_t count) {
    // Each key is read on its own, so a map that holds only some of the keys changes only those
    // fields; the per-key result is not checked.
    for (int32_t i = 0; i < count; ++i) ReadNumber(map, keys[i], fields[i]);
}

}  // namespace

// The hooks are copied whole; a null member turns off that callback at every place it is checked.
void SkeletonInstance_SetHooks(const SkeletonInstanceHooks& hooks) { s_InstanceHooks = hooks; }

float SkeletonInstance_SpriteFrameRate(const CSprite* sprite) {
    // Without the format2 header flag every rate is the room speed. With it, a sprite whose
    // playback speed type is not 1 uses its own playback speed as frames per second, and
    // otherwise, including when there is no sprite, the game clock rate is used.
    if (!Header_State().format2) return RoomSpeedOr30();
    if (sprite && sprite->playbackSpeedType != 1) return sprite->playbackSpeed;
    return static_cast<float>(GameClock_FrameRate());
}

// Like the time rate, but the clock rate is saturated to an int; frame counts and track frames are
// measured in it.
float SkeletonInstance_IntegerFrameRate() {
    if (!Header_State().format2) return RoomSpeedOr30();
    // Mended: converted with undefined behaviour beyond the int range
    // (room_speed or the game data sets any rate).
    return static_cast<float>(Real_SaturateToInt32(GameClock_FrameRate()));
}

// The clock rate as it stands, or the room speed in games without the format2 flag.
float SkeletonInstance_TimeFrameRate() {
    if (!Header_State().format2) return RoomSpeedOr30();
    return static_cast<float>(GameClock_FrameRate());
}

// ---- lifecycle ----

CSkeletonInstance::CSkeletonInstance(CSkeletonSprite* sprite) {
    // A null sprite, or one without skeleton data, skips Setup, and the instance has no skeleton.
    SkeletonData* data = sprite ? SkeletonSprite_GetSkeletonData(sprite) : nullptr;
    if (data) Setup(data);
}

void CSkeletonInstance::Setup(SkeletonData* data) {
    // Mended: setting up an instance that already had a skeleton leaked the
    // old skeleton, state and attachments.
    if (skeleton || animationState || spriteAttachmentCount > 0) Free();
    // skeletonData is set before anything is created, so it stays set even when a later step
    // returns early.
    skeletonData = data;
    if (!data) return;
    skeleton = Skeleton_Create(data);
    if (!skeleton) return;
    // The root's setup scale is kept because Update multiplies the instance scale by it.
    if (skeleton->root) {
        rootScaleX = skeleton->root->scaleX;
        rootScaleY = skeleton->root->scaleY;
    }
    animationStateData = AnimationStateData_Create(skeleton->data);
    if (!animationStateData) return;
    animationState = AnimationState_Create(animationStateData);
    if (!animationState) return;
    // The state points back at this instance and reports through SkeletonHook_AnimationListener,
    // which raises Animation Event on the instance being drawn.
    animationState->rendererObject = this;
    animationState->listener = SkeletonHook_AnimationListener;
    if (data->animationsCount > 0) {
        // The first animation is found again by name and started looping on track 0, with
        // lastFrame reset so that Update measures from frame 0.
        Animation* first = SkeletonData_FindAnimation(data, data->animations[0]->name);
        if (first) {
            lastFrame = 0;
            currentAnimation = first;
            AnimationState_SetAnimation(animationState, 0, first, 1);
        }
    }
    // The slots are reset after the skin is set so their attachments come from it; the bounds are
    // created last, so an early return above leaves them null.
    if (data->defaultSkin) Skeleton_SetSkinByName(skeleton, data->defaultSkin->name);
    Skeleton_SetSlotsToSetupPose(skeleton);
    bounds = SkeletonBounds_Create();
}

void CSkeletonInstance::Free() {
    // The state data is disposed after the state that uses it, and it is also disposed when only
    // the data was created.
    if (animationState) {
        AnimationState_Dispose(animationState);
        AnimationStateData_Dispose(animationStateData);
    } else if (animationStateData) {
        AnimationStateData_Dispose(animationStateData);
    }
    if (skeleton) {
        SkeletonBounds_Dispose(bounds);
        Skeleton_Dispose(skeleton);
    }
    // The atlases only borrow their page textures: disposing them frees none.
    for (int32_t i = 0; i < spriteAttachmentCount; ++i) {
        // Each attachment is disposed together with the atlas it was loaded from; the two arrays
        // share their indices.
        Atlas_Dispose(spriteAttachmentAtlases[i]);
        Attachment_Dispose(spriteAttachments[i]);
    }
    MemoryManager::Free(spriteAttachments);
    MemoryManager::Free(spriteAttachmentAtlases);
    // Every pointer is cleared so that Setup and a second Free find nothing left to release.
    spriteAttachments = nullptr;
    spriteAttachmentAtlases = nullptr;
    spriteAttachmentCount = 0;
    animationState = nullptr;
    animationStateData = nullptr;
    skeleton = nullptr;
    bounds = nullptr;
    currentAnimation = nullptr;
}

void CSkeletonInstance::CopyFrom(CSkeletonInstance* source) {
    // Copying from itself, or from an instance without skeleton data, does nothing; otherwise this
    // instance is rebuilt from the same shared data, and its own state is lost.
    if (!source || source == this || !source->skeletonData) return;
    Setup(source->skeletonData);
    if (!skeleton || !animationState || !source->skeleton) return;

    // The animation of track 0.
    const TrackEntry* track0 =
        source->animationState ? AnimationState_GetCurrent(source->animationState, 0) : nullptr;
    // The name is empty when the source has no animation on track 0; if the lookup finds nothing,
    // the animation that Setup started is kept.
    const char* name = track0 && track0->animation ? track0->animation->name : "";
    if (Animation* animation = SkeletonData_FindAnimation(skeletonData, name)) {
        lastFrame = 0;
        currentAnimation = animation;
        AnimationState_SetAnimation(animationState, 0, animation, 1);
    }

    // The skin.
    const char* skinName = "";
    // A source without a skin passes an empty name, and a skin without a name falls back to the
    // default skin.
    if (const Skin* skin = source->skeleton->skin) {
        if (skin->name)
            skinName = skin->name;
        else if (skeletonData->defaultSkin)
            skinName = skeletonData->defaultSkin->name;
    }
    Skeleton_SetSkinByName(skeleton, skinName);
    Skeleton_SetSlotsToSetupPose(skeleton);

    // Sprite attachments, then what every slot shows.
    for (int32_t i = 0; i < source->spriteAttachmentCount; ++i) {
        const RegionAttachment* attachment = source->spriteAttachments[i];
        if (!attachment || attachment->type != AttachmentType::Region) continue;
        const AtlasRegion* region = static_cast<const AtlasRegion*>(attachment->rendererObject);
        if (!region || !region->page) continue;
        AddAttachment(region->name, region->page->name, InstanceRendererAsTexture(region->page->rendererObject),
                      region->width, region->height, region->u, region->v, region->u2, region->v2, attachment->x,
                      attachment->y, attachment->scaleX, attachment->scaleY, attachment->rotation, attachment->color);
    }
    // Slot attachments are matched by slot name with skin lookup allowed, and this runs after the
    // sprite attachments are added so those can be found as well.
    for (int32_t i = 0; i < skeletonData->slotsCount; ++i) {
        const char* slotName = skeletonData->slots[i]->name;
        const Slot* slot = Skeleton_FindSlot(source->skeleton, slotName);
        if (slot && slot->attachment) SetAttachment(slotName, slot->attachment->name, false);
    }

    // The mixes.
    if (source->animationStateData) {
        // Every from-to mix of the source is set again, by animation names, on the copy's state
        // data.
        for (const AnimationStateDataFromEntry* from = source->animationStateData->entries; from; from = from->next)
            for (const AnimationStateDataToEntry* to = from->toEntries; to; to = to->next)
                AnimationStateData_SetMixByName(animationStateData, from->animation->name, to->animation->name,
                                                to->duration);
    }

    drawCollision = source->drawCollision;
    // A different x makes the update below pose the copy.
    const Skeleton* from = source->skeleton;
    skeleton->x = -from->x;
    // Mended: the source root's scale already holds the setup scale (and its
    // sign sits in the skeleton's scale), so passing it on as the instance
    // scale applied the setup scale twice and dropped a mirroring. The copy
    // is posed with the source's own instance scale.
    const auto instanceScale = [](float rootScale, float sign, float setupScale) {
        // Example: a source root scaleX of 2 with a setup scale of 2 and a skeleton sign of -1
        // gives -1, which Update then multiplies by this copy's rootScaleX again. A zero setup
        // scale passes the signed root scale unchanged.
        return setupScale != 0.0f ? sign * rootScale / setupScale : sign * rootScale;
    };
    // Update negates the angle it is given, so the root rotation is negated here and the copy's
    // root ends up with the source's rotation.
    Update(nullptr, nullptr, source->lastFrame, from->x, from->y,
           from->root ? instanceScale(from->root->scaleX, from->scaleX, source->rootScaleX) : 1.0f,
           from->root ? instanceScale(from->root->scaleY, from->scaleY, source->rootScaleY) : 1.0f,
           from->root ? -from->root->rotation : 0.0f);
    // direction and forceUpdate are reset so that the copy's next step starts with no remembered
    // direction.
    direction = 0;
    forceUpdate = false;
}

// ---- posing ----

bool CSkeletonInstance::Update(CInstance* inst, const CSprite* sprite, float frame, float x, float y, float xscale,
                               float yscale, float angle) {
    if (!skeleton || !skeleton->root) return false;
    // The runtime is put into y-down mode before any posing.
    Bone_SetYDown(1);
    // The requested scale is multiplied by the setup root scale, then split into a sign kept on
    // the skeleton and a magnitude kept on the root bone. Example: xscale -2 with rootScaleX 0.5
    // gives a = -1, so signX is -1 and scaleX is 1.
    const float a = xscale * rootScaleX, b = yscale * rootScaleY;
    const float signX = a < 0 ? -1.0f : 1.0f, signY = b < 0 ? -1.0f : 1.0f;
    const float scaleX = std::fabs(a), scaleY = std::fabs(b);
    const float rotation = -angle;
    Bone* root = skeleton->root;

    // The test compares against the values stored at the end of the last posing call, so repeated
    // draws with the same inputs skip the animation step.
    if (!forceUpdate && frame == lastFrame && x == skeleton->x && y == skeleton->y && scaleX == root->scaleX &&
        scaleY == root->scaleY && signX == skeleton->scaleX && signY == skeleton->scaleY &&
        rotation == root->rotation) {
        // Nothing moved: no animation step, but an Animation Update event may
        // still move bones, so the world transform and bounds are refreshed.
        if (!inst) return true;
        if (s_InstanceHooks.animationUpdate) s_InstanceHooks.animationUpdate(inst);
        Skeleton_UpdateWorldTransform(skeleton);
        SkeletonBounds_Update(bounds, skeleton, 1);
        return true;
    }
    // When the caller gave no sprite, the instance's own sprite supplies the frame rate.
    if (inst && !sprite && s_InstanceHooks.spriteOf) sprite = s_InstanceHooks.spriteOf(inst);

    const TrackEntry* track0 = animationState ? AnimationState_GetCurrent(animationState, 0) : nullptr;
    if (track0 && track0->animation) {
        // Mended: an image index that is not a number or is infinite, or a
        // loop of more frames than a float holds, made the time step not a
        // number, and the track time with it for good (every timeline then
        // searched its keys with it). The step is worked out in double
        // precision, and one that is still not a finite float is not taken.
        const double w = static_cast<double>(SkeletonInstance_SpriteFrameRate(sprite)) * track0->animation->duration;
        // w is the loop length in frames: 30 fps times a 2 second animation gives 60.
        if (w > 0) {
            double to = ModPlus(frame, w);
            const double from = ModPlus(lastFrame, w);
            int32_t newDirection = 0;
            // A direction is only judged for a move of less than half a loop; a larger jump counts
            // as a wrap and gives 0.
            if (0.5 * w > std::fabs(to - from)) newDirection = to > from ? 1 : (to < from ? -1 : 0);
            // Example with w = 60: going from 58 to 2 while the last move was forward makes to 62,
            // a step of 4 frames.
            if (to < from && direction > 0) to += w;  // a forward step that wrapped
            // A backward jump of at least w - 1 frames, such as 59 to 0 with w = 60, is taken as
            // one forward frame, because to becomes 60.
            if (from - to >= w - 1) to += w;
            direction = newDirection;
            // Mended: track 0 set outside this instance left no current
            // animation to take the duration from.
            const Animation* timed = currentAnimation ? currentAnimation : track0->animation;
            // The frame step becomes seconds as a fraction of the loop: with w = 60 and a 2 second
            // animation, 4 frames give about 0.133 s.
            const double step = (to - from) / w * timed->duration;
            if (std::fabs(step) <= FLT_MAX) AnimationState_Update(animationState, static_cast<float>(step));
        }
    }
    // The state is applied even when no step was taken, so the other tracks and newly set
    // animations still pose the skeleton.
    if (animationState) AnimationState_Apply(animationState, skeleton);

    // These stored values are what the next call's unchanged test compares against.
    lastFrame = frame;
    skeleton->x = x;
    skeleton->y = y;
    skeleton->scaleX = signX;
    skeleton->scaleY = signY;
    root->scaleX = scaleX;
    root->scaleY = scaleY;
    root->rotation = rotation;
    forceUpdate = false;
    // The Animation Update hook runs after the pose is applied and before the world transform, so
    // any bones it moves are included.
    if (inst && s_InstanceHooks.animationUpdate) s_InstanceHooks.animationUpdate(inst);
    Skeleton_UpdateWorldTransform(skeleton);
    SkeletonBounds_Update(bounds, skeleton, 1);
    return true;
}

// ---- animations and tracks ----

void CSkeletonInstance::SetAnimation(const char* name) {
    // A null name picks the first animation; a name that is not found changes nothing.
    if (!skeletonData || !animationState) return;
    Animation* animation = nullptr;
    if (name)
        animation = SkeletonData_FindAnimation(skeletonData, name);
    else if (skeletonData->animationsCount > 0)
        animation = skeletonData->animations[0];
    if (!animation) return;
    lastFrame = 0;
    currentAnimation = animation;
    AnimationState_SetAnimation(animationState, 0, animation, 1);
}

void CSkeletonInstance::SetAnimationOnTrack(const char* name, int32_t track) {
    if (!skeletonData || !animationState) return;
    Animation* animation = nullptr;
    // A null name falls back to the first animation only on track 0; on any other track it sets
    // nothing.
    if (name)
        animation = SkeletonData_FindAnimation(skeletonData, name);
    else if (track == 0 && skeletonData->animationsCount > 0)
        animation = skeletonData->animations[0];
    // Mended: a negative track would be written before the tracks array.
    if (!animation || track < 0) return;
    // Only track 0 sets lastFrame and currentAnimation, which Update uses for its timing.
    if (track == 0) {
        lastFrame = 0;
        currentAnimation = animation;
    }
    AnimationState_SetAnimation(animationState, track, animation, 1);
}

void CSkeletonInstance::ClearTrack(int32_t track) {
    // An index outside the state's tracks is ignored.
    if (animationState && track >= 0 && track < animationState->tracksCount)
        AnimationState_ClearTrack(animationState, track);
}

void CSkeletonInstance::SetMix(const char* from, const char* to, float duration) {
    if (animationStateData && from && to) AnimationStateData_SetMixByName(animationStateData, from, to, duration);
}

namespace {

// Returns the entry only for an index inside the tracks array whose entry has an animation;
// otherwise null.
const TrackEntry* TrackOf(const AnimationState* state, int32_t track) {
    if (!state || track < 0 || track >= state->tracksCount) return nullptr;
    const TrackEntry* entry = state->tracks[track];
    return entry && entry->animation ? entry : nullptr;
}

}  // namespace

const char* CSkeletonInstance::GetAnimationName(int32_t track) const {
    const TrackEntry* entry = TrackOf(animationState, track);
    return entry && entry->animation->name ? entry->animation->name : "";
}

float CSkeletonInstance::GetTrackFrameCount(const CSprite* sprite, int32_t track) const {
    const TrackEntry* entry = TrackOf(animationState, track);
    if (!entry) return 0;
    // Frames per loop at the sprite's rate, for example 30 times 1.5 s gives 45; an empty track
    // gives 0.
    return SkeletonInstance_SpriteFrameRate(sprite) * entry->animation->duration;
}

float CSkeletonInstance::GetTrackFrame(int32_t track) const {
    const TrackEntry* entry = TrackOf(animationState, track);
    if (!entry) return 0;
    const double rate = SkeletonInstance_IntegerFrameRate();
    if (rate <= 0) return 0;
    // The track time in seconds times the integer rate, wrapped into one loop: 3.5 s at 30 fps on
    // a 2 s animation is 105, which wraps to 45.
    return static_cast<float>(ModPlus(entry->trackTime * rate, rate * entry->animation->duration));
}

void CSkeletonInstance::SetTrackFrame(int32_t track, float frame) {
    TrackEntry* entry = const_cast<TrackEntry*>(TrackOf(animationState, track));
    if (!entry) return;
    const double rate = SkeletonInstance_IntegerFrameRate();
    // Mended: a frame that is not a number or is infinite made the track
    // time not a number; it is not taken.
    if (rate <= 0 || !std::isfinite(frame)) return;
    // The frame is wrapped into the loop and then turned into seconds: frame 70 at 30 fps on a 2 s
    // animation becomes 10/30 s. forceUpdate makes the next Update apply it even when nothing else
    // changed.
    entry->trackTime = static_cast<float>(ModPlus(frame, entry->animation->duration * rate) / rate);
    forceUpdate = true;
}

float CSkeletonInstance::GetAnimationDuration(const char* name) const {
    const Animation* animation = skeletonData && name ? SkeletonData_FindAnimation(skeletonData, name) : nullptr;
    if (!animation) {
        MainConsole->Output("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    return animation->duration;
}

int32_t CSkeletonInstance::GetAnimationFrameCount(const char* name) const {
    const Animation* animation = skeletonData && name ? SkeletonData_FindAnimation(skeletonData, name) : nullptr;
    if (!animation) {
        MainConsole->Output("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    // Mended: a count beyond the int range (an animation of 1e38 seconds)
    // was converted with undefined behaviour; it saturates.
    return SaturatedInt(SkeletonInstance_IntegerFrameRate() * animation->duration + 0.5f);
}

// ---- skins and attachments ----

void CSkeletonInstance::SetSkin(const char* name) {
    if (!skeleton) return;
    // A null name falls back to the default skin, and the slots are reset to the setup pose in
    // either case.
    if (name)
        Skeleton_SetSkinByName(skeleton, name);
    else if (skeletonData && skeletonData->defaultSkin)
        Skeleton_SetSkinByName(skeleton, skeletonData->defaultSkin->name);
    Skeleton_SetSlotsToSetupPose(skeleton);
}

const char* CSkeletonInstance::GetSkinName() const {
    return skeleton && skeleton->skin && skeleton->skin->name ? skeleton->skin->name : "";
}

void CSkeletonInstance::SetAttachment(const char* slotName, const char* attachmentName, bool spriteOnly) {
    if (!skeleton || !slotName) return;
    Slot* slot = Skeleton_FindSlot(skeleton, slotName);
    if (!slot) return;
    // A null attachment name empties the slot.
    if (!attachmentName) {
        Slot_SetAttachment(slot, nullptr);
        return;
    }
    // Unless only sprite attachments are wanted, the current skin is searched first, then every
    // other skin of the data, then the sprite attachments; a name that matches nothing leaves the
    // slot as it was.
    if (!spriteOnly) {
        const int32_t index = Skeleton_FindSlotIndex(skeleton, slotName);
        if (skeleton->skin) {
            if (Attachment* found = Skin_GetAttachment(skeleton->skin, index, attachmentName)) {
                Slot_SetAttachment(slot, found);
                return;
            }
        }
        for (int32_t i = 0; i < skeletonData->skinsCount; ++i) {
            const Skin* skin = skeletonData->skins[i];
            if (skin == skeleton->skin) continue;
            if (Attachment* found = Skin_GetAttachment(skin, index, attachmentName)) {
                Slot_SetAttachment(slot, found);
                return;
            }
        }
    }
    for (int32_t i = 0; i < spriteAttachmentCount; ++i) {
        if (std::strcmp(spriteAttachments[i]->name, attachmentName) == 0) {
            Slot_SetAttachment(slot, spriteAttachments[i]);
            return;
        }
    }
}

const char* CSkeletonInstance::GetAttachment(const char* slotName) const {
    const Slot* slot = skeleton && slotName ? Skeleton_FindSlot(skeleton, slotName) : nullptr;
    return slot && slot->attachment ? slot->attachment->name : "";
}

const char* CSkeletonInstance::FindAttachment(const char* slotName, const char* attachmentName) const {
    if (!skeletonData || !slotName || !attachmentName) return nullptr;
    // Returns the stored name of the first match, searching skins in data order and then the
    // sprite attachments; it returns null when nothing matches, whereas GetAttachment returns an
    // empty string.
    const int32_t index = SkeletonData_FindSlotIndex(skeletonData, slotName);
    if (index >= 0) {
        for (int32_t i = 0; i < skeletonData->skinsCount; ++i)
            if (const Attachment* found = Skin_GetAttachment(skeletonData->skins[i], index, attachmentName))
                return found->name;
    }
    for (int32_t i = 0; i < spriteAttachmentCount; ++i)
        if (std::strcmp(spriteAttachments[i]->name, attachmentName) == 0) return spriteAttachments[i]->name;
    return nullptr;
}

void CSkeletonInstance::AddAttachment(const char* attachmentName, const char* pageName, int32_t texture,
                                      int32_t width, int32_t height, float u, float v, float u2, float v2, float x,
                                      float y, float xscale, float yscale, float rotation, const Color& colour) {
    if (!skeletonData || !attachmentName) return;
    // Each attachment gets its own atlas with one page and one region; the page's renderer object
    // is the texture id, and its size comes from the texture page when one exists.
    Atlas* atlas = SPINE_NEW(Atlas);
    AtlasPage* page = AtlasPage_Create(atlas, pageName ? pageName : "");
    page->rendererObject = InstanceTextureAsRenderer(texture);
    if (const TexturePage* tp = TexturePage_Get(texture)) {
        page->width = tp->width;
        page->height = tp->height;
    }
    AtlasRegion* region = AtlasRegion_Create();
    region->name = SPINE_COPY_STRING(attachmentName);
    region->width = width;
    region->height = height;
    region->u = u;
    region->v = v;
    region->u2 = u2;
    region->v2 = v2;
    region->originalWidth = width;
    region->originalHeight = height;
    region->page = page;
    atlas->pages = page;
    atlas->regions = region;

    // The loader ignores the skin it is given; a skeleton without skins
    // passes none.
    AtlasAttachmentLoader* loader = AtlasAttachmentLoader_Create(atlas);
    Skin* firstSkin = skeletonData->skinsCount > 0 ? skeletonData->skins[0] : nullptr;
    auto* attachment = static_cast<RegionAttachment*>(AttachmentLoader_CreateAttachment(
        loader, firstSkin, AttachmentType::Region, attachmentName, attachmentName));
    AttachmentLoader_Dispose(loader);
    // When no attachment comes back, the atlas is freed at once and nothing is stored.
    if (!attachment) {
        Atlas_Dispose(atlas);
        return;
    }
    // The placement is set after loading, and the offset is recomputed from it.
    attachment->width = static_cast<float>(region->width);
    attachment->height = static_cast<float>(region->height);
    attachment->x = x;
    attachment->y = y;
    attachment->scaleX = xscale;
    attachment->scaleY = yscale;
    attachment->rotation = rotation;
    attachment->color = colour;
    RegionAttachment_UpdateOffset(attachment);

    // Both arrays grow by one element together, so index i always pairs an attachment with its
    // atlas; the count is widened to 64 bits before the size is multiplied.
    const uint64_t n = static_cast<uint64_t>(spriteAttachmentCount) + 1;
    MemoryManager::SetLength(reinterpret_cast<void**>(&spriteAttachments), sizeof(RegionAttachment*) * n, __FILE__,
                             __LINE__);
    MemoryManager::SetLength(reinterpret_cast<void**>(&spriteAttachmentAtlases), sizeof(Atlas*) * n, __FILE__,
                             __LINE__);
    spriteAttachments[spriteAttachmentCount] = attachment;
    spriteAttachmentAtlases[spriteAttachmentCount] = atlas;
    ++spriteAttachmentCount;
}

void CSkeletonInstance::AddSpriteAttachment(const char* attachmentName, const CSprite* sprite, int32_t frame,
                                            uint32_t colour, float xOrigin, float yOrigin, float xscale, float yscale,
                                            float rotation, float alpha) {
    if (!sprite) return;
    const char* spriteName = sprite->name ? sprite->name : "";
    const int32_t count = static_cast<int32_t>(sprite->frames.size());
    // Mended: a frame without a texture-page entry or a page that does not
    // exist was read through null; such sprites are refused like those
    // without entries.
    const TexturePageEntry* entry = nullptr;
    if (count > 0) {
        // The frame wraps into the sprite's frames, negative frames included: frame -1 of 4 frames
        // becomes 3.
        int32_t index = frame % count;
        if (index < 0) index += count;
        entry = sprite->frames[static_cast<size_t>(index)];
    }
    const TexturePage* page = entry ? TexturePage_Get(entry->texturePage) : nullptr;
    if (!entry || !page) {
        MainConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", spriteName);
        return;
    }
    if (entry->width != entry->fullWidth || entry->height != entry->fullHeight)
        MainConsole->Output("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n", spriteName);
    // The UVs come from the entry's pixel rectangle times the page's texel size: x 64 and width 32
    // on a page with texel width 1/256 give u 0.25 and u2 0.375.
    const float tw = page->texelWidth, th = page->texelHeight;
    const float u = entry->x * tw, v = entry->y * th;
    const float u2 = (entry->x + entry->width) * tw, v2 = (entry->y + entry->height) * th;
    // The colour's low byte is red, the next byte green and the third blue; alpha is passed in
    // separately.
    const Color c{static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                  static_cast<float>((colour >> 16) & 0xFF) / 255.0f, alpha};
    // The origin is shifted by the entry's offsets.
    AddAttachment(attachmentName, spriteName, entry->texturePage, entry->width, entry->height, u, v, u2, v2,
                  xOrigin - entry->xOffset, yOrigin - entry->yOffset, xscale, yscale, rotation, c);
}

// ---- slots ----

void CSkeletonInstance::SetSlotColour(const char* slotName, uint32_t colour) {
    Slot* slot = skeleton && slotName ? Skeleton_FindSlot(skeleton, slotName) : nullptr;
    if (!slot) return;
    // Only red, green and blue change; alpha is left to SetSlotAlpha.
    slot->color.r = static_cast<float>(colour & 0xFF) / 255.0f;
    slot->color.g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    slot->color.b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
}

void CSkeletonInstance::SetSlotAlpha(const char* slotName, float alpha) {
    Slot* slot = skeleton && slotName ? Skeleton_FindSlot(skeleton, slotName) : nullptr;
    if (slot) slot->color.a = alpha;
}

uint32_t CSkeletonInstance::GetSlotColour(const char* slotName) const {
    const Slot* slot = skeleton && slotName ? Skeleton_FindSlot(skeleton, slotName) : nullptr;
    // A slot that is not found reads as opaque white.
    if (!slot) return 0xFFFFFFFFu;
    Color c = slot->color;
    // The colour is clamped before scaling so each channel fits in a byte; the alpha byte is
    // always 0xFF here, and the real alpha comes from GetSlotAlpha.
    Color_Clamp(&c);
    return static_cast<uint32_t>(c.r * 255.0f) | static_cast<uint32_t>(c.g * 255.0f) << 8 |
           static_cast<uint32_t>(c.b * 255.0f) << 16 | 0xFF000000u;
}

float CSkeletonInstance::GetSlotAlpha(const char* slotName) const {
    const Slot* slot = skeleton && slotName ? Skeleton_FindSlot(skeleton, slotName) : nullptr;
    return slot ? slot->color.a : 1.0f;
}

void CSkeletonInstance::ListSlots(int32_t list) const {
    if (!skeleton) return;
    for (int32_t i = 0; i < skeleton->slotsCount; ++i) {
        const Slot* slot = skeleton->slots[i];
        // One map per slot, holding its name, its bone's name and its attachment's name, or
        // "(none)".
        const int32_t map = DsMap_CreateFromArgs(3, "name", 0.0, slot->data->name, "bone", 0.0,
                                                 slot->bone->data->name, "attachment", 0.0,
                                                 slot->attachment ? slot->attachment->name : "(none)");
        // The mutex is taken once per slot; when the list handle is not valid, the first slot's
        // map is destroyed and the method returns.
        DsMutexGuard lock;
        CDS_List* target = DsList_Get(list);
        if (!target) {
            DsMap_DestroyIndex(map);
            return;
        }
        // The list holds the map's handle as a real number.
        const ScriptValue handle = ScriptValue::Real(map);
        target->Add(&handle);
    }
}

// ---- bones ----

bool CSkeletonInstance::GetBoneData(const char* boneName, int32_t map) const {
    const Bone* bone = skeleton && boneName ? Skeleton_FindBone(skeleton, boneName) : nullptr;
    if (!bone) return false;
    DsMutexGuard lock;
    CDS_Map* target = DsMap_Get(map);
    if (!target) return false;
    const BoneData* data = bone->data;
    // The map is emptied first, so it holds only the setup values; parent is stored as a string,
    // which is empty for the root.
    target->Clear();
    target->AddByName("length", nullptr, data->length);
    target->AddByName("x", nullptr, data->x);
    target->AddByName("y", nullptr, data->y);
    target->AddByName("angle", nullptr, data->rotation);
    target->AddByName("xscale", nullptr, data->scaleX);
    target->AddByName("yscale", nullptr, data->scaleY);
    target->AddByName("parent", data->parent ? data->parent->name : "", 0);
    return true;
}

bool CSkeletonInstance::SetBoneData(const char* boneName, int32_t map) {
    Bone* bone = skeleton && boneName ? Skeleton_FindBone(skeleton, boneName) : nullptr;
    if (!bone) return false;
    DsMutexGuard lock;
    CDS_Map* source = DsMap_Get(map);
    if (!source) return false;
    BoneData* data = bone->data;
    static const char* const kKeys[] = {"length", "x", "y", "angle", "xscale", "yscale"};
    // These point into bone->data, the setup values in the skeleton data that every instance built
    // from the same data shares, not this instance's pose. The method returns true even when none
    // of the keys are present.
    float* const fields[] = {&data->length, &data->x, &data->y, &data->rotation, &data->scaleX, &data->scaleY};
    ReadNumbers(source, kKeys, fields, 6);
    return true;
}

bool CSkeletonInstance::GetBoneState(const char* boneName, int32_t map) const {
    const Bone* bone = skeleton && boneName ? Skeleton_FindBone(skeleton, boneName) : nullptr;
    if (!bone) return false;
    DsMutexGuard lock;
    CDS_Map* target = DsMap_Get(map);
    if (!target) return false;
    // Local values come first, then world values, then the applied rotation; parent is added only
    // for bones that have one.
    target->Clear();
    target->AddByName("x", nullptr, bone->x);
    target->AddByName("y", nullptr, bone->y);
    target->AddByName("angle", nullptr, bone->rotation);
    target->AddByName("xscale", nullptr, bone->scaleX);
    target->AddByName("yscale", nullptr, bone->scaleY);
    target->AddByName("worldX", nullptr, bone->worldX);
    target->AddByName("worldY", nullptr, bone->worldY);
    target->AddByName("worldAngleX", nullptr, Bone_GetWorldRotationX(bone));
    target->AddByName("worldAngleY", nullptr, Bone_GetWorldRotationY(bone));
    target->AddByName("worldScaleX", nullptr, Bone_GetWorldScaleX(bone));
    target->AddByName("worldScaleY", nullptr, Bone_GetWorldScaleY(bone));
    target->AddByName("appliedAngle", nullptr, bone->arotation);
    if (bone->parent) target->AddByName("parent", bone->parent->data->name, 0);
    return true;
}

bool CSkeletonInstance::SetBoneState(const char* boneName, int32_t map) {
    Bone* bone = skeleton && boneName ? Skeleton_FindBone(skeleton, boneName) : nullptr;
    if (!bone) return false;
    DsMutexGuard lock;
    CDS_Map* source = DsMap_Get(map);
    if (!source) return false;
    static const char* const kKeys[] = {"x", "y", "angle", "xscale", "yscale"};
    // Only this instance's current pose changes, and timelines applied in a later Update may
    // overwrite these values.
    float* const fields[] = {&bone->x, &bone->y, &bone->rotation, &bone->scaleX, &bone->scaleY};
    ReadNumbers(source, kKeys, fields, 5);
    return true;
}

// ---- the instance layer's entry points ----

CSkeletonInstance* Skeleton_CreateInstance(int32_t spriteIndex) {
    // A sprite index that is not found, or a sprite without skeleton data, yields an instance with
    // no skeleton.
    const CSprite* sprite = Sprite_Data(spriteIndex);
    return new CSkeletonInstance(sprite ? sprite->skeletonData.get() : nullptr);
}

CSkeletonInstance* Skeleton_CopyInstance(CSkeletonInstance* source) {
    if (!source) return nullptr;
    // The copy starts empty and is rebuilt by CopyFrom.
    auto* copy = new CSkeletonInstance();
    copy->CopyFrom(source);
    return copy;
}

void Skeleton_DeleteInstance(CSkeletonInstance* skeleton) {
    if (!skeleton) return;
    // Free releases the runtime objects before the instance itself is deleted.
    skeleton->Free();
    delete skeleton;
}

int32_t Skeleton_GetTrackFrameCount(const CSkeletonInstance* skeleton) {
    // Track 0 measured at the rate for a null sprite, then saturated to an int; a null instance
    // gives 0.
    return skeleton ? SaturatedInt(skeleton->GetTrackFrameCount(nullptr, 0)) : 0;
}
