// Timelines keying a slot's colours, its attachment and its deform values.
#include <cstring>

#include "engine/spine/runtime/animation.h"
#include "engine/spine/runtime/attachment.h"
#include "engine/spine/runtime/color.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/mesh_attachment.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/slot.h"
#include "engine/spine/runtime/slot_data.h"
#include "engine/spine/runtime/timeline_support.h"
#include "engine/spine/runtime/vertex_attachment.h"

using spine_timeline::BeforeFirstKey;
using spine_timeline::FindFrameStep;

namespace {

// Puts the timeline type above bit 24 and the slot index below it, so slot 5 gives (type << 24) |
// 5 and two colour timelines on the same slot share an id.
int32_t ColorPropertyId(const Timeline* timeline) {
    return static_cast<int32_t>(TimelineType::Color) << 24 | static_cast<const BaseTimeline*>(timeline)->index;
}
int32_t TwoColorPropertyId(const Timeline* timeline) {
    return static_cast<int32_t>(TimelineType::TwoColor) << 24 | static_cast<const BaseTimeline*>(timeline)->index;
}

// The keyed channels of a colour timeline (entries floats per frame, time
// first) at a time inside or after its keyed range.
void KeyedChannels(const BaseTimeline* self, float time, int32_t entries, float* out) {
    const float* frames = self->frames;
    // At or after the last key, that frame's channels are copied without interpolation; with 5
    // entries and 3 frames the last frame starts at float 10, and floats 11 to 14 are copied.
    if (time >= frames[self->framesCount - entries]) {
        std::memcpy(out, frames + self->framesCount - entries + 1, sizeof(float) * (entries - 1));
        return;
    }
    // step.frame is used as the start of the following frame and step.percent as the eased
    // fraction between it and the previous frame, so r going from 0.2 to 0.6 at percent 0.5 gives
    // 0.4.
    const auto step = FindFrameStep(self, time, entries);
    const float* prev = frames + step.frame - entries;
    const float* next = frames + step.frame;
    for (int32_t i = 1; i < entries; ++i) out[i - 1] = prev[i] + (next[i] - prev[i]) * step.percent;
}

void ColorApply(const Timeline* timeline, Skeleton* skeleton, float, float time, Event**, int32_t*, float alpha,
                MixBlend blend, MixDirection) {
    const BaseTimeline* self = static_cast<const BaseTimeline*>(timeline);
    // A timeline with no keys leaves the slot untouched.
    if (self->framesCount == 0) return;
    Slot* slot = skeleton->slots[self->index];
    const Color& setup = slot->data->color;
    // Before the first key only two blends act: Setup snaps to the data colour, and First moves
    // toward it by alpha. Any other blend leaves the colour as it is.
    if (BeforeFirstKey(time, self->frames[0])) {
        switch (blend) {
            case MixBlend::Setup:
                Color_SetFromColor(&slot->color, &setup);
                return;
            case MixBlend::First:
                // Example: alpha 0.25, current r 0.2, setup r 1 gives 0.2 + 0.8 * 0.25 = 0.4.
                Color_AddFloats(&slot->color, (setup.r - slot->color.r) * alpha, (setup.g - slot->color.g) * alpha,
                                (setup.b - slot->color.b) * alpha, (setup.a - slot->color.a) * alpha);
                return;
            default:
                return;
        }
    }
    float v[4];
    KeyedChannels(self, time, kColorEntries, v);
    // At full weight the keyed colour is written directly, whatever the blend mode.
    if (alpha == 1) {
        Color_SetFromFloats(&slot->color, v[0], v[1], v[2], v[3]);
        return;
    }
    Color& c = slot->color;
    // With Setup blending the mix starts from the setup colour, not the current one: alpha 0.5,
    // setup r 1 and keyed r 0 give 0.5 whatever the slot held.
    if (blend == MixBlend::Setup) Color_SetFromColor(&c, &setup);
    Color_AddFloats(&c, (v[0] - c.r) * alpha, (v[1] - c.g) * alpha, (v[2] - c.b) * alpha, (v[3] - c.a) * alpha);
}

void TwoColorApply(const Timeline* timeline, Skeleton* skeleton, float, float time, Event**, int32_t*, float alpha,
                   MixBlend blend, MixDirection) {
    const BaseTimeline* self = static_cast<const BaseTimeline*>(timeline);
    if (self->framesCount == 0) return;
    Slot* slot = skeleton->slots[self->index];
    Color& light = slot->color;
    // Mended: keyed on a slot without a dark colour, the dark half was
    // written through a null colour; such a slot takes only the light half.
    Color* dark = slot->darkColor;
    const Color* setupDark = slot->data->darkColor;
    // The dark half is written only when both the slot and its data have a dark colour.
    if (!setupDark) dark = nullptr;
    const Color& setup = slot->data->color;
    if (BeforeFirstKey(time, self->frames[0])) {
        switch (blend) {
            case MixBlend::Setup:
                Color_SetFromColor(&light, &setup);
                if (dark) Color_SetFromColor(dark, setupDark);
                return;
            case MixBlend::First:
                Color_AddFloats(&light, (setup.r - light.r) * alpha, (setup.g - light.g) * alpha,
                                (setup.b - light.b) * alpha, (setup.a - light.a) * alpha);
                if (dark) {
                    // The dark alpha gets 0 added, so it never blends.
                    Color_AddFloats(dark, (setupDark->r - dark->r) * alpha, (setupDark->g - dark->g) * alpha,
                                    (setupDark->b - dark->b) * alpha, 0);
                }
                return;
            default:
                return;
        }
    }
    float v[7];
    KeyedChannels(self, time, kTwoColorEntries, v);
    if (alpha == 1) {
        Color_SetFromFloats(&light, v[0], v[1], v[2], v[3]);
        // Only three dark channels are keyed (v[4] to v[6]), and the dark alpha is forced to 1.
        if (dark) Color_SetFromFloats(dark, v[4], v[5], v[6], 1);
        return;
    }
    if (blend == MixBlend::Setup) {
        Color_SetFromColor(&light, &setup);
        if (dark) Color_SetFromColor(dark, setupDark);
    }
    Color_AddFloats(&light, (v[0] - light.r) * alpha, (v[1] - light.g) * alpha, (v[2] - light.b) * alpha,
                    (v[3] - light.a) * alpha);
    if (dark) Color_AddFloats(dark, (v[4] - dark->r) * alpha, (v[5] - dark->g) * alpha, (v[6] - dark->b) * alpha, 0);
}

// ---- attachment timeline ----

int32_t AttachmentPropertyId(const Timeline* timeline) {
    // Keyed by slot index alone, so each slot has one attachment id.
    return static_cast<int32_t>(TimelineType::Attachment) << 24 |
           static_cast<const AttachmentTimeline*>(timeline)->slotIndex;
}

void SetSlotAttachmentByName(Skeleton* skeleton, Slot* slot, int32_t slotIndex, const char* name) {
    // A null name clears the attachment without a lookup.
    Slot_SetAttachment(slot, name ? Skeleton_GetAttachmentForSlotIndex(skeleton, slotIndex, name) : nullptr);
}

void AttachmentApply(const Timeline* timeline, Skeleton* skeleton, float, float time, Event**, int32_t*, float,
                     MixBlend blend, MixDirection direction) {
    const AttachmentTimeline* self = static_cast<const AttachmentTimeline*>(timeline);
    Slot* slot = skeleton->slots[self->slotIndex];
    // Mixing out under Setup blending restores the setup attachment whatever the time, even for a
    // timeline with no keys.
    if (direction == MixDirection::Out && blend == MixBlend::Setup) {
        SetSlotAttachmentByName(skeleton, slot, self->slotIndex, slot->data->attachmentName);
        return;
    }
    if (self->framesCount == 0) return;
    const float* frames = self->frames;
    if (BeforeFirstKey(time, frames[0])) {
        // Before the first key, Setup and First restore the setup attachment; Replace and Add keep
        // the current one.
        if (blend == MixBlend::Setup || blend == MixBlend::First) {
            SetSlotAttachmentByName(skeleton, slot, self->slotIndex, slot->data->attachmentName);
        }
        return;
    }
    int32_t frame;
    // The search result is used as the index of the following key, so minus one gives the last key
    // at or before time: keys at 0, 1 and 2 with time 1.5 select frame 1.
    if (time >= frames[self->framesCount - 1]) {
        frame = self->framesCount - 1;
    } else {
        frame = Timeline_BinarySearch(frames, self->framesCount, time, 1) - 1;
    }
    SetSlotAttachmentByName(skeleton, slot, self->slotIndex, self->attachmentNames[frame]);
}

void AttachmentDispose(Timeline* timeline) {
    AttachmentTimeline* self = static_cast<AttachmentTimeline*>(timeline);
    Timeline_Deinit(self);
    // Each name is either null or an owned copy made by AttachmentTimeline_SetFrame.
    for (int32_t i = 0; i < self->framesCount; ++i) SPINE_FREE(self->attachmentNames[i]);
    SPINE_FREE(self->attachmentNames);
    SPINE_FREE(self->frames);
    SPINE_FREE(self);
}

// ---- deform timeline ----

int32_t DeformPropertyId(const Timeline* timeline) {
    const DeformTimeline* self = static_cast<const DeformTimeline*>(timeline);
    // Adds the attachment id and the slot index above the type bits: attachment id 40 on slot 3
    // adds 43.
    return (static_cast<int32_t>(TimelineType::Deform) << 27) + self->attachment->id + self->slotIndex;
}

void DeformApply(const Timeline* timeline, Skeleton* skeleton, float, float time, Event**, int32_t*, float alpha,
                 MixBlend blend, MixDirection) {
    const DeformTimeline* self = static_cast<const DeformTimeline*>(timeline);
    Slot* slot = skeleton->slots[self->slotIndex];
    const VertexAttachment* attachment = self->attachment;
    // Applies only when the slot shows this timeline's attachment, or a mesh that inherits deforms
    // from that attachment.
    if (slot->attachment != attachment) {
        // A linked mesh inheriting deforms shares its parent's deform timelines.
        const Attachment* shown = slot->attachment;
        if (!shown || shown->type != AttachmentType::Mesh) return;
        const MeshAttachment* mesh = static_cast<const MeshAttachment*>(shown);
        if (!mesh->inheritDeform || mesh->parentMesh != attachment) return;
    }
    if (self->framesCount == 0) return;

    const int32_t n = self->frameVerticesCount;
    // A new array is made only when the capacity is below the frame's vertex count n: capacity 8
    // with n 12 gives a fresh, zeroed array of 12.
    if (slot->deformCount < n && slot->deformCapacity < n) {
        // The old values are not kept; the new storage starts at zero.
        SPINE_FREE(slot->deformVertices);
        slot->deformVertices = SPINE_CALLOC(float, n);
        slot->deformCapacity = n;
    }
    // With no valid deform values there is nothing to mix from, so mixing starts from the setup
    // pose.
    if (slot->deformCount == 0) blend = MixBlend::Setup;

    float* v = slot->deformVertices;
    // For weighted attachments the setup deform is 0 and keyed values act as offsets. For
    // unweighted attachments the setup vertices are the base and keyed values are absolute, which
    // is why setup() is subtracted or mixed in below.
    const bool weighted = attachment->bones != nullptr;
    const float* setupVertices = attachment->vertices;
    const int32_t setupCount = attachment->verticesCount;
    // Setup vertex i of an unweighted attachment (0 past its vertices).
    auto setup = [&](int32_t i) { return i < setupCount ? setupVertices[i] : 0.0f; };
    // Mended: a frame holding no vertex array used to be read through a null
    // pointer; it now stands for the setup pose (no offset when weighted).
    auto keyed = [&](const float* values, int32_t i) {
        if (values) return values[i];
        return weighted ? 0.0f : setup(i);
    };

    const float* frames = self->frames;
    if (BeforeFirstKey(time, frames[0])) {
        // Before the first key: Setup drops the deform, First fades the current values toward
        // setup by alpha (dropping them outright at full alpha), and any other blend leaves them
        // as they are.
        switch (blend) {
            case MixBlend::Setup:
                slot->deformCount = 0;
                return;
            case MixBlend::First:
                if (alpha == 1) {
                    slot->deformCount = 0;
                    return;
                }
                slot->deformCount = n;
                if (weighted) {
                    // Weighted example: value 4 at alpha 0.25 becomes 3. Unweighted example: value
                    // 4, setup 2, alpha 0.5 becomes 3.
                    for (int32_t i = 0; i < n; ++i) v[i] *= 1 - alpha;
                } else {
                    for (int32_t i = 0; i < n; ++i) v[i] += (setup(i) - v[i]) * alpha;
                }
                return;
            default:
                return;
        }
    }

    slot->deformCount = n;
    const float* prev = nullptr;
    const float* next = nullptr;
    float percent = 0;
    // From the last key on, that frame's vertices are used unmixed, and percent stays 0.
    if (time >= frames[self->framesCount - 1]) {
        prev = next = self->frameVertices[self->framesCount - 1];
    } else {
        const int32_t frame = Timeline_BinarySearch(frames, self->framesCount, time, 1);
        prev = self->frameVertices[frame - 1];
        next = self->frameVertices[frame];
        const float frameTime = frames[frame];
        // The linear fraction is 1 - (time - next)/(prev - next): keys at 1 and 2 with time 1.25
        // give 1 - 0.75 = 0.25, which is then eased by the curve of frame - 1.
        percent =
            CurveTimeline_GetCurvePercent(self, frame - 1, 1 - (time - frameTime) / (frames[frame - 1] - frameTime));
    }
    auto value = [&](int32_t i) {
        const float p = keyed(prev, i);
        // Equal pointers (the last-key case, or two frames that both lack vertices) need no
        // interpolation.
        return prev == next ? p : p + (keyed(next, i) - p) * percent;
    };

    if (alpha == 1) {
        // At full alpha, Add accumulates the offset from setup for unweighted attachments; every
        // other blend overwrites.
        if (blend == MixBlend::Add) {
            for (int32_t i = 0; i < n; ++i) v[i] += weighted ? value(i) : value(i) - setup(i);
        } else {
            for (int32_t i = 0; i < n; ++i) v[i] = value(i);
        }
        return;
    }
    switch (blend) {
        case MixBlend::Setup:
            for (int32_t i = 0; i < n; ++i)
                v[i] = weighted ? value(i) * alpha : setup(i) + (value(i) - setup(i)) * alpha;
            break;
        case MixBlend::First:
        case MixBlend::Replace:
            // First and Replace mix from the values the slot already holds.
            for (int32_t i = 0; i < n; ++i) v[i] += (value(i) - v[i]) * alpha;
            break;
        case MixBlend::Add:
            for (int32_t i = 0; i < n; ++i) v[i] += weighted ? value(i) * alpha : (value(i) - setup(i)) * alpha;
            break;
    }
}

void DeformDispose(Timeline* timeline) {
    DeformTimeline* self = static_cast<DeformTimeline*>(timeline);
    CurveTimeline_Deinit(self);
    // Each frame's vertex array is either null or an owned copy made by DeformTimeline_SetFrame.
    for (int32_t i = 0; i < self->framesCount; ++i) SPINE_FREE(self->frameVertices[i]);
    SPINE_FREE(self->frameVertices);
    SPINE_FREE(self->frames);
    SPINE_FREE(self);
}

}  // namespace

ColorTimeline* ColorTimeline_Create(int32_t frameCount) {
    return BaseTimeline_Create(frameCount, TimelineType::Color, kColorEntries, ColorApply, ColorPropertyId);
}

void ColorTimeline_SetFrame(ColorTimeline* self, int32_t frame, float time, float r, float g, float b, float a) {
    // Frame k occupies floats 5k to 5k + 4, time first; frames are searched by time, so they are
    // expected in ascending time order.
    float* f = self->frames + frame * kColorEntries;
    f[0] = time, f[1] = r, f[2] = g, f[3] = b, f[4] = a;
}

TwoColorTimeline* TwoColorTimeline_Create(int32_t frameCount) {
    return BaseTimeline_Create(frameCount, TimelineType::TwoColor, kTwoColorEntries, TwoColorApply, TwoColorPropertyId);
}

void TwoColorTimeline_SetFrame(TwoColorTimeline* self, int32_t frame, float time, float r, float g, float b, float a,
                               float r2, float g2, float b2) {
    float* f = self->frames + frame * kTwoColorEntries;
    // Eight floats per frame: time, then the light r, g, b, a and three dark channels, with no
    // dark alpha.
    f[0] = time, f[1] = r, f[2] = g, f[3] = b, f[4] = a, f[5] = r2, f[6] = g2, f[7] = b2;
}

AttachmentTimeline* AttachmentTimeline_Create(int32_t frameCount) {
    AttachmentTimeline* self = SPINE_NEW(AttachmentTimeline);
    Timeline_Init(self, TimelineType::Attachment, AttachmentDispose, AttachmentApply, AttachmentPropertyId);
    // Negative counts are clamped to 0, which gives empty arrays that the apply function treats as
    // having no keys.
    self->framesCount = frameCount > 0 ? frameCount : 0;
    self->frames = SPINE_CALLOC(float, self->framesCount);
    self->attachmentNames = SPINE_CALLOC(char*, self->framesCount);
    return self;
}

void AttachmentTimeline_SetFrame(AttachmentTimeline* self, int32_t frame, float time, const char* attachmentName) {
    self->frames[frame] = time;
    SPINE_FREE(self->attachmentNames[frame]);
    // The old name at this frame is freed first, so a frame can be set again. A null name keys
    // clearing the attachment.
    self->attachmentNames[frame] = attachmentName ? SPINE_COPY_STRING(attachmentName) : nullptr;
}

DeformTimeline* DeformTimeline_Create(int32_t frameCount, int32_t frameVerticesCount) {
    DeformTimeline* self = SPINE_NEW(DeformTimeline);
    CurveTimeline_Init(self, TimelineType::Deform, frameCount, DeformDispose, DeformApply, DeformPropertyId);
    self->framesCount = frameCount > 0 ? frameCount : 0;
    self->frames = SPINE_CALLOC(float, self->framesCount);
    // Every keyed frame copies exactly this many floats, and applying writes this many into the
    // slot's deform values.
    self->frameVerticesCount = frameVerticesCount;
    self->frameVertices = SPINE_CALLOC(float*, self->framesCount);
    return self;
}

void DeformTimeline_SetFrame(DeformTimeline* self, int32_t frame, float time, const float* vertices) {
    self->frames[frame] = time;
    SPINE_FREE(self->frameVertices[frame]);
    // A missing vertex array stays null, and DeformApply reads it as the setup pose.
    if (!vertices) {
        self->frameVertices[frame] = nullptr;
        return;
    }
    self->frameVertices[frame] = SPINE_MALLOC(float, self->frameVerticesCount);
    std::memcpy(self->frameVertices[frame], vertices, sizeof(float) * self->frameVerticesCount);
}
