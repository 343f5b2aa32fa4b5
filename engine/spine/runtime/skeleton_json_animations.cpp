// Reading one member of a skeleton document's "animations" object: each
// keyframe array becomes one timeline of the animation.
#include "engine/spine/runtime/skeleton_json_animations.h"

#include <cmath>
#include <cstring>

#include "engine/spine/runtime/animation.h"
#include "engine/spine/runtime/attachment.h"
#include "engine/spine/runtime/event.h"
#include "engine/spine/runtime/event_data.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/ik_constraint_data.h"
#include "engine/spine/runtime/json.h"
#include "engine/spine/runtime/path_constraint_data.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/runtime/skeleton_json.h"
#include "engine/spine/runtime/skin.h"
#include "engine/spine/runtime/transform_constraint_data.h"
#include "engine/spine/runtime/vertex_attachment.h"

namespace {

// Both letter cases count, so "FF" and "ff" read alike.
bool AnimationsIsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Expects a character that AnimationsIsHexDigit accepted; every other character falls through to
// the last line.
int32_t AnimationsHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Channel i of a colour string (digits 2i and 2i + 1) / 255, or -1 when the
// string is too short or the pair is not hexadecimal. A missing string reads
// as missing channels.
float AnimationsColorChannel(const char* text, int32_t i) {
    if (!text) return -1;
    const size_t length = std::strlen(text);
    const size_t at = static_cast<size_t>(i) * 2;
    // Each channel needs two characters, so "ff00" gives channels 0 and 1 but -1 for channels 2
    // and 3.
    if (length < at + 2) return -1;
    if (!AnimationsIsHexDigit(text[at]) || !AnimationsIsHexDigit(text[at + 1])) return -1;
    // For "ff000080", channel 3 starts at character 6 and reads "80" as 128 / 255, about 0.502;
    // channel 0 reads "ff" as 1.
    return static_cast<float>(AnimationsHexValue(text[at]) * 16 + AnimationsHexValue(text[at + 1])) / 255.0f;
}

// A missing group counts as zero timelines; an object's size is its member count, one per
// constraint for the ik and transform groups.
int32_t MemberCount(Json* object) { return object ? object->size : 0; }

// Whether every key time of a timeline is a finite number. Frame searches
// and the animation's wrapping work on ordered, finite times; the reader
// refuses the others.
bool KeyTimesFinite(const Timeline* timeline) {
    // Step stays 1 for the attachment, deform, event and draw-order timelines, whose frames array
    // is read one entry per key.
    const float* times = nullptr;
    int32_t count = 0, step = 1;
    switch (timeline->type) {
        case TimelineType::Attachment: {
            const auto* t = static_cast<const AttachmentTimeline*>(timeline);
            times = t->frames, count = t->framesCount;
            break;
        }
        case TimelineType::Deform: {
            const auto* t = static_cast<const DeformTimeline*>(timeline);
            times = t->frames, count = t->framesCount;
            break;
        }
        case TimelineType::Event: {
            const auto* t = static_cast<const EventTimeline*>(timeline);
            times = t->frames, count = t->framesCount;
            break;
        }
        case TimelineType::DrawOrder: {
            const auto* t = static_cast<const DrawOrderTimeline*>(timeline);
            times = t->frames, count = t->framesCount;
            break;
        }
        default: {
            // The bone, slot and constraint curve timelines: records of a
            // fixed size, time first.
            const auto* t = static_cast<const BaseTimeline*>(timeline);
            // The record size decides which entries are times; path constraint mix and any type
            // not listed above take kPathConstraintMixEntries.
            switch (timeline->type) {
                case TimelineType::Rotate:
                    step = kRotateEntries;
                    break;
                case TimelineType::Translate:
                case TimelineType::Scale:
                case TimelineType::Shear:
                    step = kTranslateEntries;
                    break;
                case TimelineType::Color:
                    step = kColorEntries;
                    break;
                case TimelineType::TwoColor:
                    step = kTwoColorEntries;
                    break;
                case TimelineType::IkConstraint:
                    step = kIkConstraintEntries;
                    break;
                case TimelineType::TransformConstraint:
                    step = kTransformConstraintEntries;
                    break;
                case TimelineType::PathConstraintPosition:
                case TimelineType::PathConstraintSpacing:
                    step = kPathConstraintPositionEntries;
                    break;
                default:
                    step = kPathConstraintMixEntries;
                    break;
            }
            times = t->frames, count = t->framesCount;
            break;
        }
    }
    // Checks entries 0, step, 2·step and so on below count: with step 3 and count 9 it tests
    // frames[0], frames[3] and frames[6].
    for (int32_t i = 0; i < count; i += step)
        if (!std::isfinite(times[i])) return false;
    return true;
}

// Whether a group is absent or an object whose members are objects down to
// `levels` levels: the reader looks up every level's members by name, and
// only an object's members have names.
bool IsNamedGroup(const Json* group, int32_t levels) {
    // An absent group is valid because every reader skips a null group.
    if (!group) return true;
    if (group->type != JsonType::Object) return false;
    // At one level the members themselves are not checked: the members of ik and transform are
    // keyframe arrays.
    if (levels <= 1) return true;
    // For "slots": {"a": []} the member "a" is an array, not an object, so the whole group is
    // refused.
    for (const Json* child = group->child; child; child = child->next)
        if (!IsNamedGroup(child, levels - 1)) return false;
    return true;
}

// Sums the sizes of the children of every child (two levels down).
int32_t GrandchildCount(Json* object) {
    // Gives the timeline count for groups keyed by owner, then by timeline name: {"a": {"color":
    // [...], "attachment": [...]}, "b": {"color": [...]}} counts 2 + 1 = 3.
    int32_t count = 0;
    if (!object) return 0;
    for (Json* child = object->child; child; child = child->next) count += child->size;
    return count;
}

// "curve" of a keyframe: "stepped", or an array whose first four numbers are
// the Bezier control points; anything else leaves the frame linear. The last
// keyframe has no curve entry.
void ReadCurve(Json* frame, CurveTimeline* timeline, int32_t frameIndex, int32_t frameCount) {
    // With three keyframes, indices 0 and 1 read a curve and index 2 does not; with one keyframe
    // or none, no curve is read.
    if (frameIndex >= frameCount - 1) return;
    Json* curve = Json_GetItem(frame, "curve");
    if (!curve) return;
    // A string other than "stepped" is not an array either, so the frame stays linear.
    if (curve->type == JsonType::String && curve->valueString && std::strcmp(curve->valueString, "stepped") == 0) {
        CurveTimeline_SetStepped(timeline, frameIndex);
        return;
    }
    if (curve->type != JsonType::Array) return;
    float c[4];
    int32_t n = 0;
    // Only the first four values are taken; any more in the array are ignored.
    for (Json* value = curve->child; value && n < 4; value = value->next) c[n++] = value->valueFloat;
    // Fewer than four numbers cannot make a curve: the frame stays linear.
    if (n < 4) return;
    CurveTimeline_SetCurve(timeline, frameIndex, c[0], c[1], c[2], c[3]);
}

// Fills one Animation from the groups of an animation object. Each Read method walks one group,
// creates one timeline per keyframe array and appends it. The Read methods that return bool stop
// at the first error, after Fail has set the reader's error.
class AnimationReader {
public:
    AnimationReader(SkeletonJson* json, SkeletonData* data, Animation* animation)
        : json_(json), data_(data), animation_(animation) {}

    // False after setting the reader's error.
    bool ReadSlots(Json* slots);
    bool ReadBones(Json* bones);
    // These two cannot fail: a constraint name not in the skeleton data is skipped.
    void ReadIk(Json* ik);
    void ReadTransform(Json* transform);
    bool ReadPaths(Json* paths);
    bool ReadDeform(Json* deform);
    bool ReadDrawOrder(Json* drawOrder);
    bool ReadEvents(Json* events);

private:
    // Passes no document, so the parsed text stays alive; the names the caller still reads belong
    // to it.
    bool Fail(const char* message, const char* name) {
        SkeletonJson_SetError(json_, nullptr, message, name);
        return false;
    }
    // Nothing bounds the index here: the capacity counted in SkeletonJson_ReadAnimation must cover
    // every Append. The duration becomes the largest last-key time seen over all timelines.
    void Append(Timeline* timeline, float lastFrameTime) {
        animation_->timelines[animation_->timelinesCount++] = timeline;
        if (lastFrameTime > animation_->duration) animation_->duration = lastFrameTime;
    }
    // Time of the last keyframe of the array (0 when it is empty).
    static float LastTime(Json* keyframes) {
        // Takes the time of the last keyframe, not the largest: times 0, 0.5, 0.25 give 0.25.
        float time = 0;
        for (Json* frame = keyframes->child; frame; frame = frame->next) time = Json_GetFloat(frame, "time", 0);
        return time;
    }

    SkeletonJson* json_;
    SkeletonData* data_;
    Animation* animation_;
};

bool AnimationReader::ReadSlots(Json* slots) {
    // The members of "slots" are named by slot, and each slot member holds one keyframe array per
    // timeline name.
    for (Json* slotMap = slots ? slots->child : nullptr; slotMap; slotMap = slotMap->next) {
        const int32_t slotIndex = SkeletonData_FindSlotIndex(data_, slotMap->name);
        if (slotIndex == -1) return Fail("Slot not found: ", slotMap->name);
        for (Json* timelineMap = slotMap->child; timelineMap; timelineMap = timelineMap->next) {
            // The timeline is sized from the array's size, so the index i in the loops below stays
            // within it.
            const int32_t frameCount = timelineMap->size;
            if (std::strcmp(timelineMap->name, "attachment") == 0) {
                AttachmentTimeline* timeline = AttachmentTimeline_Create(frameCount);
                timeline->slotIndex = slotIndex;
                int32_t i = 0;
                for (Json* frame = timelineMap->child; frame; frame = frame->next, ++i) {
                    // A keyframe without "name" shows no attachment, as null does.
                    Json* name = Json_GetItem(frame, "name");
                    // A name that is not a string, such as a number, also gives no attachment.
                    const char* attachmentName = name && name->type == JsonType::String ? name->valueString : nullptr;
                    // Attachment keys are switches, so no curve is read for them.
                    AttachmentTimeline_SetFrame(timeline, i, Json_GetFloat(frame, "time", 0), attachmentName);
                }
                Append(timeline, LastTime(timelineMap));
            } else if (std::strcmp(timelineMap->name, "color") == 0) {
                ColorTimeline* timeline = ColorTimeline_Create(frameCount);
                timeline->index = slotIndex;
                int32_t i = 0;
                for (Json* frame = timelineMap->child; frame; frame = frame->next, ++i) {
                    // A frame without "color" gives -1 for all four channels.
                    const char* s = Json_GetString(frame, "color", nullptr);
                    ColorTimeline_SetFrame(timeline, i, Json_GetFloat(frame, "time", 0), AnimationsColorChannel(s, 0),
                                           AnimationsColorChannel(s, 1), AnimationsColorChannel(s, 2), AnimationsColorChannel(s, 3));
                    ReadCurve(frame, timeline, i, frameCount);
                }
                Append(timeline, LastTime(timelineMap));
            } else if (std::strcmp(timelineMap->name, "twoColor") == 0) {
                TwoColorTimeline* timeline = TwoColorTimeline_Create(frameCount);
                timeline->index = slotIndex;
                int32_t i = 0;
                for (Json* frame = timelineMap->child; frame; frame = frame->next, ++i) {
                    const char* light = Json_GetString(frame, "light", nullptr);
                    const char* dark = Json_GetString(frame, "dark", nullptr);
                    // Light reads four channels and dark reads only three.
                    TwoColorTimeline_SetFrame(timeline, i, Json_GetFloat(frame, "time", 0), AnimationsColorChannel(light, 0),
                                              AnimationsColorChannel(light, 1), AnimationsColorChannel(light, 2), AnimationsColorChannel(light, 3),
                                              AnimationsColorChannel(dark, 0), AnimationsColorChannel(dark, 1), AnimationsColorChannel(dark, 2));
                    ReadCurve(frame, timeline, i, frameCount);
                }
                Append(timeline, LastTime(timelineMap));
            } else {
                return Fail("Invalid timeline type for a slot: ", timelineMap->name);
            }
        }
    }
    return true;
}

bool AnimationReader::ReadBones(Json* bones) {
    for (Json* boneMap = bones ? bones->child : nullptr; boneMap; boneMap = boneMap->next) {
        const int32_t boneIndex = SkeletonData_FindBoneIndex(data_, boneMap->name);
        if (boneIndex == -1) return Fail("Bone not found: ", boneMap->name);
        for (Json* timelineMap = boneMap->child; timelineMap; timelineMap = timelineMap->next) {
            const int32_t frameCount = timelineMap->size;
            const char* name = timelineMap->name;
            // Rotate has its own record: one angle per key, which is not scaled.
            if (std::strcmp(name, "rotate") == 0) {
                RotateTimeline* timeline = RotateTimeline_Create(frameCount);
                timeline->index = boneIndex;
                int32_t i = 0;
                for (Json* frame = timelineMap->child; frame; frame = frame->next, ++i) {
                    RotateTimeline_SetFrame(timeline, i, Json_GetFloat(frame, "time", 0),
                                            Json_GetFloat(frame, "angle", 0));
                    ReadCurve(frame, timeline, i, frameCount);
                }
                Append(timeline, LastTime(timelineMap));
                continue;
            }
            // Translate, scale and shear share TranslateTimeline_SetFrame; KeyTimesFinite gives
            // all three the record size kTranslateEntries.
            BaseTimeline* timeline;
            // Only translate values are distances, so only they take the reader's scale; scale and
            // shear values stay as read.
            float scale = 1;
            if (std::strcmp(name, "translate") == 0) {
                timeline = TranslateTimeline_Create(frameCount);
                scale = json_->scale;
            } else if (std::strcmp(name, "scale") == 0) {
                timeline = ScaleTimeline_Create(frameCount);
            } else if (std::strcmp(name, "shear") == 0) {
                timeline = ShearTimeline_Create(frameCount);
            } else {
                // Fails before any timeline is made for this name, so nothing is left to dispose.
                return Fail("Invalid timeline type for a bone: ", name);
            }
            timeline->index = boneIndex;
            int32_t i = 0;
            for (Json* frame = timelineMap->child; frame; frame = frame->next, ++i) {
                TranslateTimeline_SetFrame(timeline, i, Json_GetFloat(frame, "time", 0),
                                           Json_GetFloat(frame, "x", 0) * scale, Json_GetFloat(frame, "y", 0) * scale);
                ReadCurve(frame, timeline, i, frameCount);
            }
            Append(timeline, LastTime(timelineMap));
        }
    }
    return true;
}

void AnimationReader::ReadIk(Json* ik) {
    for (Json* constraintMap = ik ? ik->child : nullptr; constraintMap; constraintMap = constraintMap->next) {
        int32_t index = -1;
        // This is a linear search by name, and the first match wins when two constraints share a
        // name.
        for (int32_t i = 0; i < data_->ikConstraintsCount; ++i) {
            if (std::strcmp(data_->ikConstraints[i]->name, constraintMap->name) == 0) {
                index = i;
                break;
            }
        }
        // Mended: a name that matched no IK constraint kept index 0, which
        // points past the skeleton's constraints when it has none; such a
        // timeline is left out.
        if (index == -1) continue;
        // Unknown names were still counted into the capacity, so the animation may hold fewer
        // timelines than it was sized for.
        const int32_t frameCount = constraintMap->size;
        IkConstraintTimeline* timeline = IkConstraintTimeline_Create(frameCount);
        timeline->index = index;
        int32_t i = 0;
        for (Json* frame = constraintMap->child; frame; frame = frame->next, ++i) {
            Json* bend = Json_GetItem(frame, "bendPositive");
            // A missing "bendPositive" counts as positive. A present one is read through valueInt,
            // so false (0) gives -1.
            const bool bendPositive = !bend || bend->valueInt != 0;
            // Mix defaults to 1; compress and stretch are reduced to 0 or 1 from an int read that
            // defaults to 0.
            IkConstraintTimeline_SetFrame(timeline, i, Json_GetFloat(frame, "time", 0), Json_GetFloat(frame, "mix", 1),
                                          bendPositive ? 1 : -1, Json_GetInt(frame, "compress", 0) ? 1 : 0,
                                          Json_GetInt(frame, "stretch", 0) ? 1 : 0);
            ReadCurve(frame, timeline, i, frameCount);
        }
        Append(timeline, LastTime(constraintMap));
    }
}

void AnimationReader::ReadTransform(Json* transform) {
    for (Json* constraintMap = transform ? transform->child : nullptr; constraintMap;
         constraintMap = constraintMap->next) {
        int32_t index = -1;
        for (int32_t i = 0; i < data_->transformConstraintsCount; ++i) {
            if (std::strcmp(data_->transformConstraints[i]->name, constraintMap->name) == 0) {
                index = i;
                break;
            }
        }
        // Mended: as for IK, an unknown name is left out rather than keyed
        // on a constraint that may not exist.
        if (index == -1) continue;
        const int32_t frameCount = constraintMap->size;
        TransformConstraintTimeline* timeline = TransformConstraintTimeline_Create(frameCount);
        timeline->index = index;
        int32_t i = 0;
        for (Json* frame = constraintMap->child; frame; frame = frame->next, ++i) {
            // All four mixes default to 1 when a key leaves them out.
            TransformConstraintTimeline_SetFrame(
                timeline, i, Json_GetFloat(frame, "time", 0), Json_GetFloat(frame, "rotateMix", 1),
                Json_GetFloat(frame, "translateMix", 1), Json_GetFloat(frame, "scaleMix", 1),
                Json_GetFloat(frame, "shearMix", 1));
            ReadCurve(frame, timeline, i, frameCount);
        }
        Append(timeline, LastTime(constraintMap));
    }
}

bool AnimationReader::ReadPaths(Json* paths) {
    for (Json* constraintMap = paths ? paths->child : nullptr; constraintMap; constraintMap = constraintMap->next) {
        int32_t index = -1;
        for (int32_t i = 0; i < data_->pathConstraintsCount; ++i) {
            if (std::strcmp(data_->pathConstraints[i]->name, constraintMap->name) == 0) {
                index = i;
                break;
            }
        }
        // Unlike ik and transform, an unknown path constraint fails the whole read.
        if (index == -1) return Fail("Path constraint not found: ", constraintMap->name);
        // The constraint's setup modes decide below which values are distances.
        const PathConstraintData* data = data_->pathConstraints[index];
        for (Json* timelineMap = constraintMap->child; timelineMap; timelineMap = timelineMap->next) {
            const int32_t frameCount = timelineMap->size;
            const char* name = timelineMap->name;
            if (std::strcmp(name, "position") == 0 || std::strcmp(name, "spacing") == 0) {
                // The two accepted names differ in their first letter, so one character is enough
                // to tell them apart.
                const bool isSpacing = name[0] == 's';
                float scale = 1;
                BaseTimeline* timeline;
                if (isSpacing) {
                    timeline = PathConstraintSpacingTimeline_Create(frameCount);
                    // Spacing is a distance only in Length and Fixed mode; other modes keep their
                    // values unscaled.
                    if (data->spacingMode == SpacingMode::Length || data->spacingMode == SpacingMode::Fixed) {
                        scale = json_->scale;
                    }
                } else {
                    timeline = PathConstraintPositionTimeline_Create(frameCount);
                    // Position is a distance only in Fixed mode.
                    if (data->positionMode == PositionMode::Fixed) scale = json_->scale;
                }
                timeline->index = index;
                int32_t i = 0;
                for (Json* frame = timelineMap->child; frame; frame = frame->next, ++i) {
                    // Spacing shares the position record (KeyTimesFinite gives both
                    // kPathConstraintPositionEntries). The value's key is the timeline name
                    // itself, "position" or "spacing".
                    PathConstraintPositionTimeline_SetFrame(timeline, i, Json_GetFloat(frame, "time", 0),
                                                            Json_GetFloat(frame, name, 0) * scale);
                    ReadCurve(frame, timeline, i, frameCount);
                }
                Append(timeline, LastTime(timelineMap));
            } else if (std::strcmp(name, "mix") == 0) {
                PathConstraintMixTimeline* timeline = PathConstraintMixTimeline_Create(frameCount);
                timeline->index = index;
                int32_t i = 0;
                for (Json* frame = timelineMap->child; frame; frame = frame->next, ++i) {
                    // Both mixes default to 1.
                    PathConstraintMixTimeline_SetFrame(timeline, i, Json_GetFloat(frame, "time", 0),
                                                       Json_GetFloat(frame, "rotateMix", 1),
                                                       Json_GetFloat(frame, "translateMix", 1));
                    ReadCurve(frame, timeline, i, frameCount);
                }
                Append(timeline, LastTime(timelineMap));
            }
            // Any other name under a path constraint is skipped.
        }
    }
    return true;
}

bool AnimationReader::ReadDeform(Json* deform) {
    // Every deform number, offsets included, takes the reader's scale.
    const float scale = json_->scale;
    for (Json* skinMap = deform ? deform->child : nullptr; skinMap; skinMap = skinMap->next) {
        // Gives null for a skin the skeleton does not have; the attachment lookup below checks for
        // that.
        Skin* skin = SkeletonData_FindSkin(data_, skinMap->name);
        for (Json* slotMap = skinMap->child; slotMap; slotMap = slotMap->next) {
            const int32_t slotIndex = SkeletonData_FindSlotIndex(data_, slotMap->name);
            // Mended: a skin may list attachments under a slot name the
            // skeleton lacks (slot index -1); a deform timeline on one
            // applied itself to the slot before the first.
            if (slotIndex == -1) return Fail("Slot not found: ", slotMap->name);
            for (Json* timelineMap = slotMap->child; timelineMap; timelineMap = timelineMap->next) {
                // Mended: an unknown skin was looked into through a null
                // skin, and an attachment that has no vertices (a region) was
                // read as if it had; both now fail as a missing attachment.
                Attachment* found = skin ? Skin_GetAttachment(skin, slotIndex, timelineMap->name) : nullptr;
                // Every attachment type other than Region is handled below as a VertexAttachment.
                if (!found || found->type == AttachmentType::Region) {
                    return Fail("Attachment not found: ", timelineMap->name);
                }
                VertexAttachment* attachment = static_cast<VertexAttachment*>(found);
                // A bones list marks the vertices as weighted.
                const bool weighted = attachment->bones != nullptr;
                // Weighted vertices give two deform values for every three stored numbers, so 12
                // give 8. Unweighted ones take one value per stored number.
                const int32_t length = weighted ? attachment->verticesCount / 3 * 2 : attachment->verticesCount;
                const int32_t frameCount = timelineMap->size;

                DeformTimeline* timeline = DeformTimeline_Create(frameCount, length);
                timeline->slotIndex = slotIndex;
                timeline->attachment = attachment;
                // One zeroed buffer is refilled for every keyframe and freed once the timeline is
                // complete.
                float* scratch = SPINE_CALLOC(float, length);
                int32_t i = 0;
                for (Json* frame = timelineMap->child; frame; frame = frame->next, ++i) {
                    Json* vertices = Json_GetItem(frame, "vertices");
                    if (!vertices) {
                        // A key without vertices holds the setup positions when unweighted, and
                        // all zeros when weighted.
                        for (int32_t v = 0; v < length; ++v) scratch[v] = weighted ? 0 : attachment->vertices[v];
                    } else {
                        std::memset(scratch, 0, sizeof(float) * length);
                        // Mended: numbers reaching past the deform length (or
                        // placed before its start) were written outside the
                        // scratch array; they are ignored. The position counts
                        // in 64 bits: from an offset at the end of the int
                        // range it overflowed.
                        int64_t v = Json_GetInt(frame, "offset", 0);
                        // With offset 1 and vertices [5] over unweighted setup [1, 2, 3, 4],
                        // scratch becomes [0, 5, 0, 0] and then [1, 7, 3, 4] after the setup is
                        // added.
                        for (Json* value = vertices->child; value; value = value->next, ++v) {
                            if (v < 0 || v >= length) continue;
                            scratch[v] = scale != 1 ? value->valueFloat * scale : value->valueFloat;
                        }
                        // Unweighted keys store offsets from the setup vertices, so the setup is
                        // added back. Weighted values are kept as read.
                        if (!weighted) {
                            for (int32_t k = 0; k < length; ++k) scratch[k] += attachment->vertices[k];
                        }
                    }
                    DeformTimeline_SetFrame(timeline, i, Json_GetFloat(frame, "time", 0), scratch);
                    ReadCurve(frame, timeline, i, frameCount);
                }
                SPINE_FREE(scratch);
                Append(timeline, LastTime(timelineMap));
            }
        }
    }
    return true;
}

bool AnimationReader::ReadDrawOrder(Json* drawOrder) {
    // Without a drawOrder group, no timeline is made.
    if (!drawOrder) return true;
    const int32_t slotCount = data_->slotsCount;
    // A single timeline holds every draw-order key, and each key has one position per slot.
    DrawOrderTimeline* timeline = DrawOrderTimeline_Create(drawOrder->size, slotCount);
    int32_t* order = SPINE_MALLOC(int32_t, slotCount);
    int32_t* unchanged = SPINE_MALLOC(int32_t, slotCount);
    bool ok = true;
    int32_t i = 0;
    // The loop ends at the first unknown slot; keys after it are not read.
    for (Json* frame = drawOrder->child; frame && ok; frame = frame->next, ++i) {
        Json* offsets = Json_GetItem(frame, "offsets");
        const float time = Json_GetFloat(frame, "time", 0);
        // A key without offsets stores a null order, the same as an inconsistent key.
        if (!offsets) {
            DrawOrderTimeline_SetFrame(timeline, i, time, nullptr);
            continue;
        }
        // -1 marks a draw position that no slot has taken yet.
        for (int32_t k = 0; k < slotCount; ++k) order[k] = -1;
        int32_t unchangedCount = 0;
        // Cursor walks the slot indices upward. Slots it passes that have no offset entry are
        // queued in unchanged, keeping their relative order.
        int32_t cursor = 0;
        // Mended: offsets out of slot order, placing a slot outside the slot
        // range or onto a taken position wrote outside the order or left
        // holes that later indexed the slots with -1; such a keyframe keeps
        // the setup order instead.
        bool consistent = true;
        for (Json* offsetMap = offsets->child; offsetMap; offsetMap = offsetMap->next) {
            const char* slotName = Json_GetString(offsetMap, "slot", nullptr);
            // An entry without a "slot" text counts as an unknown slot.
            const int32_t slotIndex = slotName ? SkeletonData_FindSlotIndex(data_, slotName) : -1;
            if (slotIndex == -1) {
                ok = Fail("Slot not found: ", slotName ? slotName : "");
                break;
            }
            // Offset entries must name slots in increasing index order; an earlier slot spoils the
            // key but reading goes on.
            if (slotIndex < cursor) {
                consistent = false;
                continue;
            }
            while (cursor != slotIndex) unchanged[unchangedCount++] = cursor++;
            // In 64 bits: an offset near the end of the int range overflowed.
            const int64_t target = static_cast<int64_t>(cursor) + Json_GetInt(offsetMap, "offset", 0);
            // With 4 slots and one entry for slot 2 with offset -1, unchanged gets 0 and 1, and
            // target 2 - 1 = 1 puts slot 2 at position 1.
            if (target < 0 || target >= slotCount || order[target] != -1) {
                consistent = false;
            } else {
                order[static_cast<int32_t>(target)] = cursor;
            }
            ++cursor;
        }
        if (!ok) break;
        while (cursor < slotCount) unchanged[unchangedCount++] = cursor++;
        // Fills the free positions from the end, taking the unchanged slots from the last one. In
        // the example, unchanged [0, 1, 3] fills positions 3, 2 and 0, giving [0, 2, 1, 3].
        for (int32_t k = slotCount - 1; k >= 0 && consistent; --k) {
            if (order[k] != -1) continue;
            // Running out of unchanged slots while a position is still free leaves the key
            // inconsistent.
            if (unchangedCount == 0) {
                consistent = false;
                break;
            }
            order[k] = unchanged[--unchangedCount];
        }
        // An inconsistent key falls back to a null order, the setup draw order.
        DrawOrderTimeline_SetFrame(timeline, i, time, consistent ? order : nullptr);
    }
    SPINE_FREE(unchanged);
    SPINE_FREE(order);
    if (!ok) {
        // The timeline was never appended, so it must be disposed here rather than with the
        // animation.
        Timeline_Dispose(timeline);
        return false;
    }
    // The duration comes from the last key's time in the whole draw-order array, including keys
    // stored as null.
    Append(timeline, LastTime(drawOrder));
    return true;
}

bool AnimationReader::ReadEvents(Json* events) {
    if (!events) return true;
    // A single timeline holds every event key.
    EventTimeline* timeline = EventTimeline_Create(events->size);
    int32_t i = 0;
    for (Json* frame = events->child; frame; frame = frame->next, ++i) {
        const char* name = Json_GetString(frame, "name", nullptr);
        // A key without a "name" is reported as not found, with an empty name in the error.
        EventData* eventData = name ? SkeletonData_FindEvent(data_, name) : nullptr;
        if (!eventData) {
            Timeline_Dispose(timeline);
            return Fail("Event not found: ", name ? name : "");
        }
        Event* event = Event_Create(Json_GetFloat(frame, "time", 0), eventData);
        // The int, float and string values default to the event data's own values.
        event->intValue = Json_GetInt(frame, "int", eventData->intValue);
        event->floatValue = Json_GetFloat(frame, "float", eventData->floatValue);
        const char* text = Json_GetString(frame, "string", eventData->stringValue);
        // The event gets its own copy of the text; when there is none at either level, the value
        // is null.
        event->stringValue = text ? SPINE_COPY_STRING(text) : nullptr;
        // Volume and balance are read only for events that have an audio path; otherwise they keep
        // what Event_Create gave them.
        if (eventData->audioPath) {
            event->volume = Json_GetFloat(frame, "volume", 1);
            event->balance = Json_GetFloat(frame, "balance", 0);
        }
        EventTimeline_SetFrame(timeline, i, event);
    }
    Append(timeline, LastTime(events));
    return true;
}

}  // namespace

// Builds one Animation from a member of "animations". It checks the shape of the groups, sizes the
// timeline array, runs the readers and finally checks every key time. On failure it returns null
// with the reader's error set.
Animation* SkeletonJson_ReadAnimation(SkeletonJson* self, Json* root, SkeletonData* skeletonData) {
    // Mended: an animation that is not an object, or a group of it given as
    // an array (whose members have no names), had its null names compared;
    // such an animation fails the read.
    if (root->type != JsonType::Object || !root->name || !IsNamedGroup(Json_GetItem(root, "slots"), 2) ||
        !IsNamedGroup(Json_GetItem(root, "bones"), 2) || !IsNamedGroup(Json_GetItem(root, "ik"), 1) ||
        !IsNamedGroup(Json_GetItem(root, "transform"), 1) || !IsNamedGroup(Json_GetItem(root, "paths"), 2) ||
        !IsNamedGroup(Json_GetItem(root, "deform"), 3)) {
        // A member without a name reports an empty name.
        SkeletonJson_SetError(self, nullptr, "Invalid animation: ", root->name ? root->name : "");
        return nullptr;
    }
    Json* slots = Json_GetItem(root, "slots");
    Json* bones = Json_GetItem(root, "bones");
    Json* ik = Json_GetItem(root, "ik");
    Json* transform = Json_GetItem(root, "transform");
    Json* paths = Json_GetItem(root, "paths");
    Json* deform = Json_GetItem(root, "deform");
    Json* drawOrder = Json_GetItem(root, "drawOrder");
    Json* events = Json_GetItem(root, "events");

    // Sizes the array as one timeline per keyframe array, plus one each for draw order and events.
    // For deform, each skin is counted two levels down, as attachments per slot.
    int32_t timelinesCount = 0;
    timelinesCount += GrandchildCount(slots);
    timelinesCount += GrandchildCount(bones);
    timelinesCount += MemberCount(ik);
    timelinesCount += MemberCount(transform);
    timelinesCount += GrandchildCount(paths);
    if (deform) {
        for (Json* skinMap = deform->child; skinMap; skinMap = skinMap->next)
            timelinesCount += GrandchildCount(skinMap);
    }
    if (drawOrder) ++timelinesCount;
    if (events) ++timelinesCount;

    // The name passed here is the document's member name.
    Animation* animation = Animation_Create(root->name, timelinesCount);
    // Append fills the array from zero, and the capacity stays as counted above.
    animation->timelinesCount = 0;
    AnimationReader reader(self, skeletonData, animation);
    // Slots and bones come first. A failure stops the chain, so later groups are not read.
    bool ok = reader.ReadSlots(slots) && reader.ReadBones(bones);
    if (ok) {
        // These run only when slots and bones succeeded, and they cannot fail on their own.
        reader.ReadIk(ik);
        reader.ReadTransform(transform);
        ok = reader.ReadPaths(paths) && reader.ReadDeform(deform) && reader.ReadDrawOrder(drawOrder) &&
             reader.ReadEvents(events);
    }
    // Mended: a key time beyond the float range or not a number (read from
    // "1e999" or "0e999") gave the frame searches no order to go by, and as
    // the animation's duration it made every time step of an instance not a
    // number; such an animation fails the read.
    for (int32_t i = 0; ok && i < animation->timelinesCount; ++i) {
        // Stops at the first timeline with a time that is not finite; root->name was already
        // checked to be present.
        if (!KeyTimesFinite(animation->timelines[i])) {
            SkeletonJson_SetError(self, nullptr, "Invalid animation: ", root->name);
            ok = false;
        }
    }
    if (!ok) {
        // A failed read disposes the partly filled animation, together with the timelines appended
        // so far.
        Animation_Dispose(animation);
        return nullptr;
    }
    return animation;
}
