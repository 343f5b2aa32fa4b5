// Animations and their timelines. An animation is a named list of timelines
// with a duration; each timeline keys one property of a skeleton at frame
// times and, applied at a time, mixes that property into the current pose by
// an alpha, a blend mode and a direction.
//
// Every timeline starts with its kind and a table of operations; the curve
// timelines add a table of 19 floats per frame gap (a curve type and nine
// sampled Bezier points); the bone, slot and constraint curve timelines keep
// their frames as fixed-size float records in one array.
#pragma once

#include <cstdint>

struct Event;
struct Skeleton;
struct VertexAttachment;

struct Timeline;

struct Animation {
    char* name;      // owned copy
    float duration;  // seconds
    int32_t timelinesCount;
    Timeline** timelines;  // owned array of owned timelines
};

enum class MixBlend : int32_t { Setup = 0, First = 1, Replace = 2, Add = 3 };
enum class MixDirection : int32_t { In = 0, Out = 1 };

// The name is copied; duration 0; the timeline array (timelinesCount entries)
// is left for the reader to fill.
Animation* Animation_Create(const char* name, int32_t timelinesCount);
// Disposes every timeline, then frees the array, the name and the record.
void Animation_Dispose(Animation* self);
// With loop set and a duration, both times are wrapped into the animation
// (lastTime only when above 0); then every timeline is applied in order.
void Animation_Apply(const Animation* self, Skeleton* skeleton, float lastTime, float time, int32_t loop,
                     Event** events, int32_t* eventsCount, float alpha, MixBlend blend, MixDirection direction);

// ---- timeline base ----

enum class TimelineType : int32_t {
    Rotate = 0,
    Translate = 1,
    Scale = 2,
    Shear = 3,
    Attachment = 4,
    Color = 5,
    Deform = 6,
    Event = 7,
    DrawOrder = 8,
    IkConstraint = 9,
    TransformConstraint = 10,
    PathConstraintPosition = 11,
    PathConstraintSpacing = 12,
    PathConstraintMix = 13,
    TwoColor = 14,
};

using TimelineApplyFn = void (*)(const Timeline* self, Skeleton* skeleton, float lastTime, float time, Event** events,
                                 int32_t* eventsCount, float alpha, MixBlend blend, MixDirection direction);
using TimelineGetPropertyIdFn = int32_t (*)(const Timeline* self);
using TimelineDisposeFn = void (*)(Timeline* self);

struct TimelineOps {
    TimelineApplyFn apply;
    TimelineGetPropertyIdFn getPropertyId;
    TimelineDisposeFn dispose;
};

struct Timeline {
    TimelineType type;
    TimelineOps* ops;  // owned
};

void Timeline_Init(Timeline* self, TimelineType type, TimelineDisposeFn dispose, TimelineApplyFn apply,
                   TimelineGetPropertyIdFn getPropertyId);
void Timeline_Deinit(Timeline* self);
void Timeline_Dispose(Timeline* self);
void Timeline_Apply(const Timeline* self, Skeleton* skeleton, float lastTime, float time, Event** events,
                    int32_t* eventsCount, float alpha, MixBlend blend, MixDirection direction);
// Identifies the animated property across animations.
int32_t Timeline_GetPropertyId(const Timeline* self);

// Index into values of the first frame (records of step floats) whose time
// is above target; the last frame's index when none is. The caller makes sure
// there are at least two frames.
int32_t Timeline_BinarySearch(const float* values, int32_t valuesLength, float target, int32_t step);

// ---- curve timelines ----

enum class CurveType : int32_t { Linear = 0, Stepped = 1, Bezier = 2 };

constexpr int32_t kCurveEntrySize = 19;  // type, then nine (x, y) samples

struct CurveTimeline : Timeline {
    float* curves;  // owned, (frameCount - 1) x 19 floats, zero-filled (linear)
};

void CurveTimeline_Init(CurveTimeline* self, TimelineType type, int32_t frameCount, TimelineDisposeFn dispose,
                        TimelineApplyFn apply, TimelineGetPropertyIdFn getPropertyId);
void CurveTimeline_Deinit(CurveTimeline* self);
void CurveTimeline_SetLinear(CurveTimeline* self, int32_t frame);
void CurveTimeline_SetStepped(CurveTimeline* self, int32_t frame);
// A Bezier from (0, 0) to (1, 1) with control points (cx1, cy1), (cx2, cy2),
// stored as its points at t = 0.1 .. 0.9.
void CurveTimeline_SetCurve(CurveTimeline* self, int32_t frame, float cx1, float cy1, float cx2, float cy2);
// The eased fraction of the way from frame to frame + 1; percent is clamped
// to 0..1 first.
float CurveTimeline_GetCurvePercent(const CurveTimeline* self, int32_t frame, float percent);

// A bone, slot or constraint curve timeline: fixed-size float records.
struct BaseTimeline : CurveTimeline {
    int32_t framesCount;  // floats in frames: frame count x entries per frame
    float* frames;        // owned, zero-filled
    int32_t index;        // bone, slot or constraint index
};

BaseTimeline* BaseTimeline_Create(int32_t frameCount, TimelineType type, int32_t entriesPerFrame, TimelineApplyFn apply,
                                  TimelineGetPropertyIdFn getPropertyId);
void BaseTimeline_Dispose(Timeline* self);

// ---- bone timelines ----

using RotateTimeline = BaseTimeline;     // time, degrees
using TranslateTimeline = BaseTimeline;  // time, x, y
using ScaleTimeline = BaseTimeline;      // time, x, y (factors of the setup scale)
using ShearTimeline = BaseTimeline;      // time, x, y

constexpr int32_t kRotateEntries = 2;
constexpr int32_t kTranslateEntries = 3;

RotateTimeline* RotateTimeline_Create(int32_t frameCount);
void RotateTimeline_SetFrame(RotateTimeline* self, int32_t frame, float time, float degrees);
TranslateTimeline* TranslateTimeline_Create(int32_t frameCount);
// Also the set-frame operation of the scale and shear timelines.
void TranslateTimeline_SetFrame(TranslateTimeline* self, int32_t frame, float time, float x, float y);
ScaleTimeline* ScaleTimeline_Create(int32_t frameCount);
ShearTimeline* ShearTimeline_Create(int32_t frameCount);

// ---- slot timelines ----

using ColorTimeline = BaseTimeline;     // time, r, g, b, a
using TwoColorTimeline = BaseTimeline;  // time, r, g, b, a, r2, g2, b2

constexpr int32_t kColorEntries = 5;
constexpr int32_t kTwoColorEntries = 8;

ColorTimeline* ColorTimeline_Create(int32_t frameCount);
void ColorTimeline_SetFrame(ColorTimeline* self, int32_t frame, float time, float r, float g, float b, float a);
TwoColorTimeline* TwoColorTimeline_Create(int32_t frameCount);
void TwoColorTimeline_SetFrame(TwoColorTimeline* self, int32_t frame, float time, float r, float g, float b, float a,
                               float r2, float g2, float b2);

struct AttachmentTimeline : Timeline {
    int32_t framesCount;  // number of frames
    float* frames;        // owned frame times
    int32_t slotIndex;
    char** attachmentNames;  // owned array of owned copies; an entry may be none
};

AttachmentTimeline* AttachmentTimeline_Create(int32_t frameCount);
// Frees the frame's old name and stores a copy of the new one (none stays none).
void AttachmentTimeline_SetFrame(AttachmentTimeline* self, int32_t frame, float time, const char* attachmentName);

struct DeformTimeline : CurveTimeline {
    int32_t framesCount;         // number of frames
    float* frames;               // owned frame times
    int32_t frameVerticesCount;  // floats per vertex array
    float** frameVertices;       // owned arrays of frameVerticesCount floats; an entry may be none
    int32_t slotIndex;
    VertexAttachment* attachment;  // not owned
};

DeformTimeline* DeformTimeline_Create(int32_t frameCount, int32_t frameVerticesCount);
// Frees the frame's old array and stores a copy of frameVerticesCount floats
// (none stays none).
void DeformTimeline_SetFrame(DeformTimeline* self, int32_t frame, float time, const float* vertices);

// ---- event, draw-order and constraint timelines ----

struct EventTimeline : Timeline {
    int32_t framesCount;
    float* frames;   // owned frame times
    Event** events;  // owned array of owned events
};

EventTimeline* EventTimeline_Create(int32_t frameCount);
// The frame's time becomes the event's time; the timeline takes the event
// (one stored there before is released).
void EventTimeline_SetFrame(EventTimeline* self, int32_t frame, Event* event);

struct DrawOrderTimeline : Timeline {
    int32_t framesCount;
    float* frames;         // owned frame times
    int32_t** drawOrders;  // owned arrays of slotsCount slot indexes; none means the setup order
    int32_t slotsCount;
};

DrawOrderTimeline* DrawOrderTimeline_Create(int32_t frameCount, int32_t slotsCount);
void DrawOrderTimeline_SetFrame(DrawOrderTimeline* self, int32_t frame, float time, const int32_t* drawOrder);

using IkConstraintTimeline = BaseTimeline;            // time, mix, bend direction, compress, stretch
using TransformConstraintTimeline = BaseTimeline;     // time, rotate, translate, scale, shear mixes
using PathConstraintPositionTimeline = BaseTimeline;  // time, position
using PathConstraintSpacingTimeline = BaseTimeline;   // time, spacing
using PathConstraintMixTimeline = BaseTimeline;       // time, rotate mix, translate mix

constexpr int32_t kIkConstraintEntries = 5;
constexpr int32_t kTransformConstraintEntries = 5;
constexpr int32_t kPathConstraintPositionEntries = 2;
constexpr int32_t kPathConstraintMixEntries = 3;

IkConstraintTimeline* IkConstraintTimeline_Create(int32_t frameCount);
void IkConstraintTimeline_SetFrame(IkConstraintTimeline* self, int32_t frame, float time, float mix,
                                   int32_t bendDirection, int32_t compress, int32_t stretch);
TransformConstraintTimeline* TransformConstraintTimeline_Create(int32_t frameCount);
void TransformConstraintTimeline_SetFrame(TransformConstraintTimeline* self, int32_t frame, float time, float rotateMix,
                                          float translateMix, float scaleMix, float shearMix);
PathConstraintPositionTimeline* PathConstraintPositionTimeline_Create(int32_t frameCount);
PathConstraintSpacingTimeline* PathConstraintSpacingTimeline_Create(int32_t frameCount);
// Serves the position and the spacing timeline.
void PathConstraintPositionTimeline_SetFrame(PathConstraintPositionTimeline* self, int32_t frame, float time,
                                             float value);
PathConstraintMixTimeline* PathConstraintMixTimeline_Create(int32_t frameCount);
void PathConstraintMixTimeline_SetFrame(PathConstraintMixTimeline* self, int32_t frame, float time, float rotateMix,
                                        float translateMix);
