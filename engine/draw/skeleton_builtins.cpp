// The skeleton builtins (skeleton_* and draw_skeleton*): most act on the
// calling instance's skeleton instance and do nothing (keeping their initial
// result) when it has none; the list and drawing builtins take a sprite.
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_list.h"
#include "engine/data/ds_services.h"
#include "engine/draw/draw_builtins.h"
#include "engine/foundation/console.h"
#include "engine/gfx/result_array.h"
#include "engine/instance/instance.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "engine/spine/skeleton_collision.h"
#include "engine/spine/skeleton_instance.h"
#include "engine/spine/skeleton_sprite.h"

namespace {

// The colour given to sprite attachments made without a colour argument, by
// skeleton_attachment_set and by skeleton_attachment_create; both pair it with alpha 1.
constexpr uint32_t kWhite = 0xFFFFFF;
// One text shared by every list check in this file, so each failed handle reports the same
// message.
constexpr const char* kNoList = "Data structure with index does not exist.";

// Both a null instance and an instance without a skeleton instance give null; every builtin that
// acts on the caller's skeleton returns early on null and keeps the result it preset, so code
// after a non-null result may use self.
CSkeletonInstance* Self(CInstance* self) { return self != nullptr ? self->GetSkeleton() : nullptr; }

// A list handle that names a live list; reported otherwise.
bool ListExists(int32_t handle) {
    // A negative handle fails without a table lookup; a handle whose list is gone fails because
    // Get gives null.
    if (handle >= 0 && DsList_Table().Get(handle) != nullptr) return true;
    Error_Report(kNoList, false);
    return false;
}

// The skeleton sprite of an index with its data, or null.
CSprite* SkeletonSprite(int32_t index) {
    // All four checks are needed before the draw builtins call through skeletonData->skeletonData
    // without further checks: the sprite must exist, be of skeleton kind and hold both the outer
    // and the inner skeleton data.
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr || sprite->Kind() != SpriteKind::Skeleton || !sprite->skeletonData ||
        sprite->skeletonData->skeletonData == nullptr)
        return nullptr;
    return sprite;
}

// The list builtins' sprite check, with "<builtin>: Sprite is not a Skeleton".
const CSkeletonSprite* ListSprite(const char* builtin, int32_t index) {
    // Only sprites that pass SkeletonSprite get through; anything else reports, for example,
    // "skeleton_bone_list: Sprite is not a Skeleton".
    const CSprite* sprite = SkeletonSprite(index);
    if (sprite == nullptr) {
        char message[128];
        // The 128-byte buffer holds any of the builtin names passed here; snprintf would cut a
        // longer message rather than overrun.
        std::snprintf(message, sizeof message, "%s: Sprite is not a Skeleton", builtin);
        Error_Report(message, false);
        return nullptr;
    }
    // Gives the sprite's skeleton data rather than the sprite; the pointer belongs to the sprite
    // and stays valid only as long as the sprite.
    return sprite->skeletonData.get();
}

// A builtin may set its text result twice (a default, then the answer): what
// the result held is released first.
void SetText(ScriptValue& result, const char* text) {
    // Clearing first releases a default text set earlier in the same builtin before the answer
    // replaces it.
    ScriptValue_Clear(&result);
    // A null name, such as an empty track or slot, becomes the empty text, so the result is always
    // a text.
    ScriptValue_MakeString(&result, text != nullptr ? text : "");
}

// The index is explicit so a caller can place elements after ones it already made, as
// F_SkeletonGetBounds does from index 2.
void AppendToArray(ScriptValue& array, int32_t index, const ScriptValue& value) {
    RefArray_SetElement(&array, &value, index);
}

// ---- animations and tracks ----

BUILTIN_FUNCTION(F_SkeletonAnimationSet) {
    // 0 when the caller has no skeleton, 1 once the animation is set.
    result.setReal(0);
    const char* name = DVGS(args, 0);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    // After the change, the instance's image index and track 0's frame are both reset to 0, so the
    // new animation starts from its first frame.
    s->SetAnimation(name);
    self->imageIndex = 0.0f;
    s->SetTrackFrame(0, 0.0f);
    result.setReal(1);
}

BUILTIN_FUNCTION(F_SkeletonAnimationGet) {
    // The empty text is the answer when there is no skeleton; otherwise it is replaced by track
    // 0's animation name.
    SetText(result, "");
    if (CSkeletonInstance* s = Self(self)) SetText(result, s->GetAnimationName(0));
}

BUILTIN_FUNCTION(F_SkeletonAnimationGetExt) {
    SetText(result, "");
    // With no argument the track defaults to 0, matching skeleton_animation_get.
    const int32_t track = argc == 1 ? DVGI32(args, 0) : 0;
    if (CSkeletonInstance* s = Self(self)) SetText(result, s->GetAnimationName(track));
}

BUILTIN_FUNCTION(F_SkeletonAnimationSetExt) {
    // -1 when the caller has no skeleton, 1 once the animation is on the track.
    result.setReal(-1);
    const char* name = DVGS(args, 0);
    const int32_t track = DVGI32(args, 1);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    s->SetAnimationOnTrack(name, track);
    // Only a change on track 0 resets the instance's image index and that track's frame; setting
    // another track leaves both as they were.
    if (track == 0) {
        self->imageIndex = 0.0f;
        s->SetTrackFrame(0, 0.0f);
    }
    result.setReal(1);
}

BUILTIN_FUNCTION(F_SkeletonAnimationMix) {
    // -1 without a skeleton; otherwise the mix from one named animation to the other over the
    // given duration is stored and the result is 1.
    result.setReal(-1);
    const char* from = DVGS(args, 0);
    const char* to = DVGS(args, 1);
    const float duration = DVGF(args, 2);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    s->SetMix(from, to, duration);
    result.setReal(1);
}

BUILTIN_FUNCTION(F_SkeletonAnimationClear) {
    // The result stays 0 whether or not a track was cleared.
    result.setReal(0);
    const int32_t track = DVGI32(args, 0);
    if (CSkeletonInstance* s = Self(self)) s->ClearTrack(track);
}

BUILTIN_FUNCTION(F_SkeletonAnimationGetDuration) {
    result.setReal(0);
    const char* name = DVGS(args, 0);
    if (CSkeletonInstance* s = Self(self)) result.setReal(s->GetAnimationDuration(name));
}

BUILTIN_FUNCTION(F_SkeletonAnimationGetFrames) {
    result.setReal(0);
    const char* name = DVGS(args, 0);
    if (CSkeletonInstance* s = Self(self)) result.setReal(s->GetAnimationFrameCount(name));
}

BUILTIN_FUNCTION(F_SkeletonAnimationGetFrame) {
    // -1 marks "no skeleton", which a real frame number of 0 could not.
    result.setReal(-1);
    const int32_t track = DVGI32(args, 0);
    if (CSkeletonInstance* s = Self(self)) result.setReal(s->GetTrackFrame(track));
}

BUILTIN_FUNCTION(F_SkeletonAnimationSetFrame) {
    // The result is 0 in every case; a missing skeleton only skips the set.
    result.setReal(0);
    const int32_t track = DVGI32(args, 0);
    const float frame = DVGF(args, 1);
    if (CSkeletonInstance* s = Self(self)) s->SetTrackFrame(track, frame);
}

// ---- skins and attachments ----

BUILTIN_FUNCTION(F_SkeletonSkinSet) {
    result.setReal(-1);
    const char* name = DVGS(args, 0);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    s->SetSkin(name);
    result.setReal(1);
}

BUILTIN_FUNCTION(F_SkeletonSkinGet) {
    SetText(result, "");
    if (CSkeletonInstance* s = Self(self)) SetText(result, s->GetSkinName());
}

// A text second argument names an existing attachment; a number names a sprite, which is made into
// an attachment of the sprite's name when the slot has none by that name yet.
BUILTIN_FUNCTION(F_SkeletonAttachmentSet) {
    result.setReal(-1);
    const char* slot = DVGS(args, 0);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    if (args[1].is(ValueKind::String)) {
        s->SetAttachment(slot, DVGS(args, 1), false);
    } else {
        const int32_t index = DVGI32(args, 1);
        const CSprite* sprite = Sprite_Get(index);
        // A number that names no sprite clears the slot's attachment.
        if (sprite == nullptr) {
            s->SetAttachment(slot, nullptr, false);
        } else {
            const char* name = Sprite_GetName(index);
            // Created only once per slot and name, so later calls with the same sprite reuse the
            // attachment: frame 0, the sprite's own origin, scale 1, rotation 0, alpha 1.
            if (s->FindAttachment(slot, name) == nullptr)
                s->AddSpriteAttachment(name, sprite, 0, kWhite, static_cast<float>(sprite->xOrigin),
                                       static_cast<float>(sprite->yOrigin), 1.0f, 1.0f, 0.0f, 1.0f);
            s->SetAttachment(slot, name, false);
        }
    }
    result.setReal(1);
}

BUILTIN_FUNCTION(F_SkeletonAttachmentGet) {
    SetText(result, "");
    const char* slot = DVGS(args, 0);
    if (CSkeletonInstance* s = Self(self)) SetText(result, s->GetAttachment(slot));
}

// skeleton_attachment_create and its coloured forms.
void CreateAttachment(ScriptValue& result, CInstance* self, ScriptValue* args, uint32_t colour, float alpha) {
    // All eight arguments are read before any check; a missing skeleton, a missing sprite or a
    // negative frame return -1 without a message.
    result.setReal(-1);
    const char* name = DVGS(args, 0);
    const int32_t index = DVGI32(args, 1);
    const int32_t frame = DVGI32(args, 2);
    const float xOrigin = DVGF(args, 3), yOrigin = DVGF(args, 4);
    const float xscale = DVGF(args, 5), yscale = DVGF(args, 6), rotation = DVGF(args, 7);
    CSkeletonInstance* s = Self(self);
    const CSprite* sprite = Sprite_Get(index);
    if (s == nullptr || sprite == nullptr || frame < 0) return;
    // Only bitmap sprites may back an attachment; any other kind logs its name and returns -1.
    if (sprite->Kind() != SpriteKind::Bitmap) {
        MainConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                            Sprite_GetName(index));
        return;
    }
    s->AddSpriteAttachment(name, sprite, frame, colour, xOrigin, yOrigin, xscale, yscale, rotation, alpha);
    result.setReal(1);
}

// The plain form uses the preset colour and full alpha.
BUILTIN_FUNCTION(F_SkeletonAttachmentCreate) { CreateAttachment(result, self, args, kWhite, 1.0f); }

BUILTIN_FUNCTION(F_SkeletonAttachmentCreateColour) {
    // Arguments 8 and 9 add colour and alpha to the eight shared ones, hence ten arguments at
    // registration.
    const uint32_t colour = static_cast<uint32_t>(DVGI32(args, 8));
    const float alpha = DVGF(args, 9);
    CreateAttachment(result, self, args, colour, alpha);
}

BUILTIN_FUNCTION(F_SkeletonCollisionDrawSet) {
    result.setReal(-1);
    const bool on = DVGB(args, 0);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    // The flag stays set on the skeleton instance until changed; the result is 1 only when there
    // was one to set.
    s->drawCollision = on;
    result.setReal(1);
}

// ---- bones and slots ----

template <bool (CSkeletonInstance::*Operation)(const char*, int32_t)>
void BoneMapOperation(ScriptValue& result, CInstance* self, ScriptValue* args) {
    result.setReal(-1);
    const char* bone = DVGS(args, 0);
    const int32_t map = DVGI32(args, 1);
    if (CSkeletonInstance* s = Self(self)) result.setReal((s->*Operation)(bone, map) ? 1 : 0);
}

// A second template is needed because a pointer to a const member is a different type from one to
// a non-const member.
template <bool (CSkeletonInstance::*Operation)(const char*, int32_t) const>
void BoneMapQuery(ScriptValue& result, CInstance* self, ScriptValue* args) {
    result.setReal(-1);
    const char* bone = DVGS(args, 0);
    const int32_t map = DVGI32(args, 1);
    if (CSkeletonInstance* s = Self(self)) result.setReal((s->*Operation)(bone, map) ? 1 : 0);
}

// Each get and set pair shares one template pattern; only the member called differs.
BUILTIN_FUNCTION(F_SkeletonBoneDataGet) { BoneMapQuery<&CSkeletonInstance::GetBoneData>(result, self, args); }
BUILTIN_FUNCTION(F_SkeletonBoneDataSet) { BoneMapOperation<&CSkeletonInstance::SetBoneData>(result, self, args); }
BUILTIN_FUNCTION(F_SkeletonBoneStateGet) { BoneMapQuery<&CSkeletonInstance::GetBoneState>(result, self, args); }
BUILTIN_FUNCTION(F_SkeletonBoneStateSet) { BoneMapOperation<&CSkeletonInstance::SetBoneState>(result, self, args); }

BUILTIN_FUNCTION(F_SkeletonSlotColourSet) {
    result.setReal(-1);
    const char* slot = DVGS(args, 0);
    const uint32_t colour = static_cast<uint32_t>(DVGI32(args, 1));
    const float alpha = DVGF(args, 2);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    // Colour and alpha are set by two calls on the same slot; the result is 1 once both were made.
    s->SetSlotColour(slot, colour);
    s->SetSlotAlpha(slot, alpha);
    result.setReal(1);
}

BUILTIN_FUNCTION(F_SkeletonSlotColourGet) {
    result.setReal(-1);
    const char* slot = DVGS(args, 0);
    // The colour is returned as a real number holding the unsigned value.
    if (CSkeletonInstance* s = Self(self)) result.setReal(static_cast<double>(s->GetSlotColour(slot)));
}

BUILTIN_FUNCTION(F_SkeletonSlotAlphaGet) {
    result.setReal(-1);
    const char* slot = DVGS(args, 0);
    if (CSkeletonInstance* s = Self(self)) result.setReal(s->GetSlotAlpha(slot));
}

BUILTIN_FUNCTION(F_SkeletonSlotDataInstance) {
    result.setReal(-1);
    const int32_t list = DVGI32(args, 0);
    if (self == nullptr) return;
    CSkeletonInstance* s = Self(self);
    // The list is checked before ListSlots fills it, so a bad handle reports and returns -1.
    if (s == nullptr || !ListExists(list)) return;
    s->ListSlots(list);
    result.setReal(1);
}

// ---- bounds ----

BUILTIN_FUNCTION(F_SkeletonGetMinMax) {
    // Starts at all zeros so that both a missing skeleton and a failed Skeleton_GetMinMax give [0,
    // 0, 0, 0].
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (CSkeletonInstance* s = Self(self)) {
        // Reset on failure because the call may have written part of the box.
        if (!Skeleton_GetMinMax(s, box)) box[0] = box[1] = box[2] = box[3] = 0.0f;
    }
    ScriptValue_MakeRealArray(&result, 4, static_cast<double>(box[0]), static_cast<double>(box[1]),
                              static_cast<double>(box[2]), static_cast<double>(box[3]));
}

BUILTIN_FUNCTION(F_SkeletonGetNumBounds) {
    result.setReal(0);
    if (CSkeletonInstance* s = Self(self)) result.setReal(Skeleton_GetBoundsCount(s));
}

// Asks twice: first with a null buffer for the name and vertex count, then with a buffer of 2 ×
// count floats.
BUILTIN_FUNCTION(F_SkeletonGetBounds) {
    const int32_t index = DVGI32(args, 0);
    CSkeletonInstance* s = Self(self);
    const char* name = nullptr;
    int32_t count = 0;
    if (s == nullptr || !Skeleton_GetBounds(s, index, &name, &count, nullptr)) {
        // On failure the result is a two-element array: a count of 0 and an empty name.
        ScriptValue_MakeStringArray(&result, 2, 0.0, static_cast<const char*>(nullptr), 0.0, "");
        return;
    }
    std::vector<float> vertices(static_cast<size_t>(2 * count));
    Skeleton_GetBounds(s, index, &name, &count, vertices.data());
    // Element 0 holds the count and element 1 the name; the vertices follow as x, y pairs from
    // element 2, so a count of 4 gives eight floats at elements 2 to 9 and an array of ten.
    ScriptValue_MakeStringArray(&result, 2, static_cast<double>(count), static_cast<const char*>(nullptr), 0.0, name);
    for (int32_t i = 0; i < 2 * count; ++i)
        AppendToArray(result, 2 + i, ScriptValue::Real(static_cast<double>(vertices[static_cast<size_t>(i)])));
}

BUILTIN_FUNCTION(F_SkeletonFindSlot) {
    const float x = DVGF(args, 0), y = DVGF(args, 1);
    const int32_t list = DVGI32(args, 2);
    CSkeletonInstance* s = Self(self);
    // The list is checked only once a skeleton exists; without one nothing is reported.
    if (s == nullptr || !ListExists(list)) return;
    const CSprite* sprite = Sprite_Get(self->spriteIndex);
    if (sprite == nullptr) return;
    // The pose is taken from the caller's current image index, position, scale and angle, and
    // paired with its sprite index.
    const SkeletonPose pose{self->imageIndex, self->x, self->y, self->imageXScale, self->imageYScale, self->imageAngle};
    SkeletonSprite_FindSlotsAt(sprite, s, pose, list, x, y, self);
}

// ---- lists of a sprite's data ----

// Appends the names of a sprite's animations, skins, bones or slots.
void ListNames(ScriptValue& result, ScriptValue* args, const char* builtin, SkeletonNames which) {
    // The sprite is checked before the list, so a bad sprite reports only the sprite message.
    result.setReal(-1);
    const int32_t index = DVGI32(args, 0);
    const int32_t list = DVGI32(args, 1);
    const CSkeletonSprite* skeleton = ListSprite(builtin, index);
    if (skeleton == nullptr || !ListExists(list)) return;
    const int32_t count = SkeletonSprite_NameCount(skeleton, which);
    // Adds each name in index order, one per call.
    for (int32_t i = 0; i < count; ++i) DsList_AddString(list, SkeletonSprite_Name(skeleton, which, i));
}

BUILTIN_FUNCTION(F_SkeletonAnimationList) {
    ListNames(result, args, "skeleton_animation_list", SkeletonNames::Animations);
}
BUILTIN_FUNCTION(F_SkeletonSkinList) { ListNames(result, args, "skeleton_skin_list", SkeletonNames::Skins); }
BUILTIN_FUNCTION(F_SkeletonBoneList) { ListNames(result, args, "skeleton_bone_list", SkeletonNames::Bones); }
BUILTIN_FUNCTION(F_SkeletonSlotList) { ListNames(result, args, "skeleton_slot_list", SkeletonNames::Slots); }

// Adds one new map per slot, with keys name, bone and attachment, and stores each map's handle in
// the list as a real number.
BUILTIN_FUNCTION(F_SkeletonSlotData) {
    result.setReal(-1);
    const int32_t index = DVGI32(args, 0);
    const int32_t list = DVGI32(args, 1);
    const CSkeletonSprite* skeleton = ListSprite("skeleton_slot_data", index);
    if (skeleton == nullptr || !ListExists(list)) return;
    // The lookup cannot fail here because ListExists just found the same handle.
    CDS_List* target = DsList_Table().Get(list);
    const int32_t count = SkeletonSprite_NameCount(skeleton, SkeletonNames::Slots);
    for (int32_t i = 0; i < count; ++i) {
        const char* bone = nullptr;
        const char* attachment = nullptr;
        SkeletonSprite_SlotSetup(skeleton, i, &bone, &attachment);
        const int32_t map =
            DsMap_CreateFromArgs(3, "name", 0.0, SkeletonSprite_Name(skeleton, SkeletonNames::Slots, i), "bone", 0.0,
                                 bone, "attachment", 0.0, attachment != nullptr ? attachment : "(none)");
        const ScriptValue handle = ScriptValue::Real(map);
        target->Add(&handle);
    }
    result.setReal(1);
}

// ---- drawing ----

BUILTIN_FUNCTION(F_DrawSkeleton) {
    result.setReal(-1);
    const int32_t index = DVGI32(args, 0);
    const char* animation = DVGS(args, 1);
    const char* skin = DVGS(args, 2);
    // The frame is read as an integer and passed on as a float.
    const int32_t frame = DVGI32(args, 3);
    const float x = DVGF(args, 4), y = DVGF(args, 5), xscale = DVGF(args, 6), yscale = DVGF(args, 7);
    const float angle = DVGF(args, 8);
    const uint32_t colour = static_cast<uint32_t>(DVGI32(args, 9));
    const float alpha = DVGF(args, 10);
    CSprite* sprite = SkeletonSprite(index);
    if (sprite == nullptr) return;
    // The calling instance is passed only when its sprite index equals the drawn sprite; in every
    // other case null is passed.
    CInstance* own = self != nullptr && self->spriteIndex == index ? self : nullptr;
    sprite->skeletonData->DrawFrame(animation, skin, colour, own, static_cast<float>(frame), x, y, xscale, yscale,
                                    angle, alpha);
}

BUILTIN_FUNCTION(F_DrawSkeletonTime) {
    result.setReal(-1);
    const int32_t index = DVGI32(args, 0);
    const char* animation = DVGS(args, 1);
    const char* skin = DVGS(args, 2);
    const float time = DVGF(args, 3);
    const float x = DVGF(args, 4), y = DVGF(args, 5), xscale = DVGF(args, 6), yscale = DVGF(args, 7);
    const float angle = DVGF(args, 8);
    const uint32_t colour = static_cast<uint32_t>(DVGI32(args, 9));
    const float alpha = DVGF(args, 10);
    CSprite* sprite = SkeletonSprite(index);
    if (sprite == nullptr) return;
    // Unlike draw_skeleton, no instance is passed: the pose comes from the time argument alone.
    sprite->skeletonData->DrawTime(animation, skin, colour, time, x, y, xscale, yscale, angle, alpha);
}

BUILTIN_FUNCTION(F_DrawSkeletonInstance) {
    result.setReal(-1);
    const int32_t id = DVGI32(args, 0);
    const char* animation = DVGS(args, 1);
    const char* skin = DVGS(args, 2);
    const float frame = DVGF(args, 3);
    const float x = DVGF(args, 4), y = DVGF(args, 5), xscale = DVGF(args, 6), yscale = DVGF(args, 7);
    const float angle = DVGF(args, 8);
    const uint32_t colour = static_cast<uint32_t>(DVGI32(args, 9));
    const float alpha = DVGF(args, 10);
    // A negative id skips the lookup; both a missing instance and one without a skeleton log the
    // id and leave -1.
    CInstance* instance = id >= 0 ? Instance_FindById(id) : nullptr;
    if (instance == nullptr) {
        MainConsole->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    CSkeletonInstance* source = instance->GetSkeleton();
    if (source == nullptr) {
        MainConsole->Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    // The sprite drawn is the found instance's own sprite, not one given as an argument.
    CSprite* sprite = SkeletonSprite(instance->spriteIndex);
    if (sprite == nullptr) return;
    sprite->skeletonData->DrawInstanceCopy(source, animation, skin, colour, frame, x, y, xscale, yscale, angle, alpha);
}

BUILTIN_FUNCTION(F_DrawSkeletonCollision) {
    result.setReal(-1);
    const int32_t index = DVGI32(args, 0);
    const char* animation = DVGS(args, 1);
    const float frame = DVGF(args, 2);
    const float x = DVGF(args, 3), y = DVGF(args, 4), xscale = DVGF(args, 5), yscale = DVGF(args, 6);
    const float angle = DVGF(args, 7);
    DVGI32(args, 8);  // the colour: the lines use the draw colour
    CSprite* sprite = SkeletonSprite(index);
    if (sprite == nullptr) return;
    // The skeleton data is given its own sprite as well, with no colour or alpha.
    sprite->skeletonData->DrawCollision(animation, sprite, frame, x, y, xscale, yscale, angle);
}

BUILTIN_FUNCTION(F_DrawEnableSkeletonBlendModes) {
    result.setReal(-1);
    // One global flag, read back by draw_get_enable_skeleton_blendmodes.
    SkeletonBlendModesEnabled = DVGB(args, 0);
}

BUILTIN_FUNCTION(F_DrawGetEnableSkeletonBlendModes) { result.setReal(SkeletonBlendModesEnabled ? 1 : 0); }

}  // namespace

// Every builtin is listed with the argument count it is registered with; the colour and color
// spellings register the same function under two names.
void InitSkeletonDrawFunctions() {
    struct Entry {
        const char* name;
        BuiltinFunction fn;
        int32_t argc;
    };
    const Entry entries[] = {
        {"skeleton_animation_set", F_SkeletonAnimationSet, 1},
        {"skeleton_animation_get", F_SkeletonAnimationGet, 0},
        {"skeleton_animation_get_ext", F_SkeletonAnimationGetExt, 1},
        {"skeleton_animation_set_ext", F_SkeletonAnimationSetExt, 2},
        {"skeleton_animation_mix", F_SkeletonAnimationMix, 3},
        {"skeleton_animation_clear", F_SkeletonAnimationClear, 1},
        {"skeleton_animation_get_duration", F_SkeletonAnimationGetDuration, 1},
        {"skeleton_animation_get_frames", F_SkeletonAnimationGetFrames, 1},
        {"skeleton_animation_get_frame", F_SkeletonAnimationGetFrame, 1},
        {"skeleton_animation_set_frame", F_SkeletonAnimationSetFrame, 2},
        {"skeleton_skin_set", F_SkeletonSkinSet, 1},
        {"skeleton_skin_get", F_SkeletonSkinGet, 0},
        {"skeleton_attachment_set", F_SkeletonAttachmentSet, 2},
        {"skeleton_attachment_get", F_SkeletonAttachmentGet, 1},
        {"skeleton_attachment_create", F_SkeletonAttachmentCreate, 8},
        {"skeleton_attachment_create_colour", F_SkeletonAttachmentCreateColour, 10},
        {"skeleton_attachment_create_color", F_SkeletonAttachmentCreateColour, 10},
        {"skeleton_collision_draw_set", F_SkeletonCollisionDrawSet, 1},
        {"skeleton_bone_data_get", F_SkeletonBoneDataGet, 2},
        {"skeleton_bone_data_set", F_SkeletonBoneDataSet, 2},
        {"skeleton_bone_state_get", F_SkeletonBoneStateGet, 2},
        {"skeleton_bone_state_set", F_SkeletonBoneStateSet, 2},
        {"skeleton_slot_colour_set", F_SkeletonSlotColourSet, 3},
        {"skeleton_slot_color_set", F_SkeletonSlotColourSet, 3},
        {"skeleton_slot_colour_get", F_SkeletonSlotColourGet, 1},
        {"skeleton_slot_color_get", F_SkeletonSlotColourGet, 1},
        {"skeleton_slot_alpha_get", F_SkeletonSlotAlphaGet, 1},
        {"skeleton_slot_data_instance", F_SkeletonSlotDataInstance, 1},
        {"skeleton_get_minmax", F_SkeletonGetMinMax, 0},
        {"skeleton_get_num_bounds", F_SkeletonGetNumBounds, 0},
        {"skeleton_get_bounds", F_SkeletonGetBounds, 1},
        {"skeleton_find_slot", F_SkeletonFindSlot, 3},
        {"skeleton_animation_list", F_SkeletonAnimationList, 2},
        {"skeleton_skin_list", F_SkeletonSkinList, 2},
        {"skeleton_bone_list", F_SkeletonBoneList, 2},
        {"skeleton_slot_list", F_SkeletonSlotList, 2},
        {"skeleton_slot_data", F_SkeletonSlotData, 2},
        {"draw_skeleton", F_DrawSkeleton, 11},
        {"draw_skeleton_time", F_DrawSkeletonTime, 11},
        {"draw_skeleton_instance", F_DrawSkeletonInstance, 11},
        {"draw_skeleton_collision", F_DrawSkeletonCollision, 9},
        {"draw_enable_skeleton_blendmodes", F_DrawEnableSkeletonBlendModes, 1},
        {"draw_get_enable_skeleton_blendmodes", F_DrawGetEnableSkeletonBlendModes, 0},
    };
    // Registered in table order.
    for (const Entry& e : entries) Function_Register(e.name, e.fn, e.argc);
}
