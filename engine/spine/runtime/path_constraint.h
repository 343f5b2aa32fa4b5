// A posed path constraint: places its bones one after another along the path
// attachment of a target slot, optionally turning and scaling them along it.
// Owned by its Skeleton.
#pragma once

#include <cstdint>

struct Bone;
struct PathAttachment;
struct PathConstraintData;
struct Skeleton;
struct Slot;

constexpr int32_t kPathSegmentCount = 10;

struct PathConstraint {
    PathConstraintData* data;  // setup record, not owned
    int32_t bonesCount;
    Bone** bones;  // owned array of references, in chain order
    Slot* target;  // the slot whose attachment is the path
    float position, spacing, rotateMix, translateMix;
    // Work arrays, kept between applications and remade only when the length
    // they need changes.
    int32_t spacesCount;
    float* spaces;  // distance before each sample
    int32_t positionsCount;
    float* positions;  // x, y, angle per sample, plus 2
    int32_t worldCount;
    float* world;  // path world vertices
    int32_t curvesCount;
    float* curves;  // cumulative curve lengths
    int32_t lengthsCount;
    float* lengths;                     // bone lengths for chainScale
    float segments[kPathSegmentCount];  // cumulative lengths within the current curve
};

PathConstraint* PathConstraint_Create(PathConstraintData* data, Skeleton* skeleton);
// Frees the bones array and every work array, then the record.
void PathConstraint_Dispose(PathConstraint* self);
void PathConstraint_Apply(PathConstraint* self);
// The samples along the path for the constraint's spaces: 3 floats each
// (x, y, angle) from index 0, in the positions work array.
float* PathConstraint_ComputeWorldPositions(PathConstraint* self, PathAttachment* path, int32_t spacesCount,
                                            int32_t tangents, int32_t percentPosition, int32_t percentSpacing);
// One sample at p (0..1) of the curve: x, y at out[o], out[o + 1] and, with
// tangents, the direction at out[o + 2].
void PathConstraint_AddCurvePosition(float p, float x1, float y1, float cx1, float cy1, float cx2, float cy2, float x2,
                                     float y2, float* out, int32_t o, int32_t tangents);
