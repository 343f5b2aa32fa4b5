/*
 * Moves and turns a chain of bones along the path attachment shown in the target slot. Apply first
 * writes each bone's spacing into self->spaces. ComputeWorldPositions then turns the running
 * distances into x, y, angle triples along the path, taken either from the stored curve lengths
 * or, for constant speed, from curves measured in world space. Apply then blends each bone's world
 * position and matrix toward those samples by translateMix and rotateMix. Work arrays stay on the
 * constraint between calls and are resized by Size. Bones are edited in world space and marked
 * appliedValid = 0.
 */
#include "engine/spine/runtime/path_constraint.h"

#include <cmath>

#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/path_attachment.h"
#include "engine/spine/runtime/path_constraint_data.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/slot.h"
#include "engine/spine/runtime/slot_data.h"

namespace {

constexpr float kPathPi = 3.1415927f;
constexpr float kPi2 = 6.2831855f;

// Remakes a work array when the length it needs differs from its count; the
// contents are not kept.
float* Size(float*& items, int32_t& count, int32_t needed) {
    // With the same length, the old array comes back with its old values; callers overwrite every
    // slot they read.
    if (count != needed) {
        SPINE_FREE(items);
        items = SPINE_MALLOC(float, needed);
        count = needed;
    }
    return items;
}

// A sample before the start of an open path, on the line through its first
// two points (p is negative).
// `lengths` holds the running length at the end of each curve. Moves `curve`
// on to the curve whose span holds p and gives p as a fraction of that curve.
float PositionInCurve(const float* lengths, int32_t* curve, float p) {
    // curve only moves forward, so callers either sample increasing distances or reset it. With
    // lengths {10, 25} and p = 15, curve 1 gives (15 - 10) / (25 - 10) = 1/3.
    for (;; ++*curve) {
        const float length = lengths[*curve];
        if (p > length) continue;
        if (*curve == 0) return p / length;
        const float prev = lengths[*curve - 1];
        return (p - prev) / (length - prev);
    }
}

void AddBeforePosition(float p, const float* temp, int32_t i, float* out, int32_t o) {
    // Stands at the first point and extends along the direction to the next. With (0, 0), (10, 0)
    // and p = -5 the sample is (-5, 0) at angle 0.
    float x1 = temp[i], y1 = temp[i + 1], dx = temp[i + 2] - x1, dy = temp[i + 3] - y1;
    float r = std::atan2(dy, dx);
    out[o] = x1 + p * std::cos(r);
    out[o + 1] = y1 + p * std::sin(r);
    out[o + 2] = r;
}

// A sample p beyond the end of an open path, on the line through its last two
// points.
void AddAfterPosition(float p, const float* temp, int32_t i, float* out, int32_t o) {
    // Starts at the last point, on the direction from the point before it; p is the distance past
    // the end.
    float x1 = temp[i + 2], y1 = temp[i + 3], dx = x1 - temp[i], dy = y1 - temp[i + 1];
    float r = std::atan2(dy, dx);
    out[o] = x1 + p * std::cos(r);
    out[o + 1] = y1 + p * std::sin(r);
    out[o + 2] = r;
}

}  // namespace

PathConstraint* PathConstraint_Create(PathConstraintData* data, Skeleton* skeleton) {
    PathConstraint* self = SPINE_NEW(PathConstraint);
    self->data = data;
    self->position = data->position;
    self->spacing = data->spacing;
    self->rotateMix = data->rotateMix;
    self->translateMix = data->translateMix;
    self->bonesCount = data->bonesCount;
    self->bones = SPINE_CALLOC(Bone*, data->bonesCount);
    for (int32_t i = 0; i < data->bonesCount; ++i) self->bones[i] = Skeleton_FindBone(skeleton, data->bones[i]->name);
    // The target is a slot, so its current attachment decides the path.
    self->target = data->target ? Skeleton_FindSlot(skeleton, data->target->name) : nullptr;
    return self;
}

void PathConstraint_Dispose(PathConstraint* self) {
    SPINE_FREE(self->bones);
    SPINE_FREE(self->spaces);
    SPINE_FREE(self->positions);
    SPINE_FREE(self->world);
    SPINE_FREE(self->curves);
    SPINE_FREE(self->lengths);
    SPINE_FREE(self);
}

void PathConstraint_Apply(PathConstraint* self) {
    if (!self->target) return;
    Attachment* attachment = self->target->attachment;
    float rotateMix = self->rotateMix, translateMix = self->translateMix;
    // Nothing happens unless the slot shows a path and at least one mix is positive.
    if (!attachment || (rotateMix <= 0 && translateMix <= 0) || attachment->type != AttachmentType::Path) return;
    auto* path = static_cast<PathAttachment*>(attachment);
    // Mended: a path of fewer points than one curve needs (or no lengths for
    // its curves) was read before the start of its lengths and vertices.
    int32_t curveCount = path->worldVerticesLength / 6 - (path->closed ? 0 : 1);
    if (curveCount < 1 || path->lengthsLength < curveCount) return;

    const PathConstraintData* data = self->data;
    bool rotate = rotateMix > 0;
    bool tangents = data->rotateMode == RotateMode::Tangent;
    bool scale = data->rotateMode == RotateMode::ChainScale;
    int32_t boneCount = self->bonesCount;
    // Tangent mode takes one sample per bone; the other modes take one more for the last bone's
    // tip.
    int32_t spacesCount = tangents ? boneCount : boneCount + 1;
    float* spaces = Size(self->spaces, self->spacesCount, spacesCount);
    float* lengths = nullptr;
    float spacing = self->spacing;
    // The first sample sits at the position itself.
    spaces[0] = 0;
    if (scale || data->spacingMode != SpacingMode::Percent) {
        if (scale) lengths = Size(self->lengths, self->lengthsCount, boneCount);
        bool lengthSpacing = data->spacingMode == SpacingMode::Length;
        for (int32_t i = 0; i < spacesCount - 1; ++i) {
            const Bone* bone = self->bones[i];
            float setupLength = bone->data->length;
            // A zero-length bone gets no space, so later its rotation uses the sample's own angle
            // and no chain scale is applied.
            if (setupLength < 0.00001f) {
                if (scale) lengths[i] = 0;
                spaces[i + 1] = 0;
            } else if (data->spacingMode == SpacingMode::Percent) {
                float x = setupLength * bone->a, y = setupLength * bone->c;
                lengths[i] = std::sqrt(x * x + y * y);
                spaces[i + 1] = spacing;
            } else {
                float x = setupLength * bone->a, y = setupLength * bone->c;
                float length = std::sqrt(x * x + y * y);
                if (scale) lengths[i] = length;
                // Scaled by the bone's world-to-setup length ratio. A setup length of 10, a world
                // length of 20 and spacing 5 in length mode give (10 + 5) * 20 / 10 = 30.
                spaces[i + 1] = (lengthSpacing ? setupLength + spacing : spacing) * length / setupLength;
            }
        }
    } else {
        for (int32_t i = 1; i < spacesCount; ++i) spaces[i] = spacing;
    }

    float* positions = PathConstraint_ComputeWorldPositions(self, path, spacesCount, tangents,
                                                            data->positionMode == PositionMode::Percent,
                                                            data->spacingMode == SpacingMode::Percent);
    float boneX = positions[0], boneY = positions[1], offsetRotation = data->offsetRotation;
    bool tip;
    if (offsetRotation == 0) {
        tip = data->rotateMode == RotateMode::Chain;
    } else {
        tip = false;
        const Bone* p = self->target->bone;
        // The offset becomes radians and is negated when the target bone's matrix mirrors, that
        // is, has a negative determinant.
        offsetRotation *= p->a * p->d - p->b * p->c > 0 ? kSpineDegRad : -kSpineDegRad;
    }
    // p indexes sample i + 1, three floats per sample.
    for (int32_t i = 0, p = 3; i < boneCount; ++i, p += 3) {
        Bone* bone = self->bones[i];
        bone->worldX += (boneX - bone->worldX) * translateMix;
        bone->worldY += (boneY - bone->worldY) * translateMix;
        float x = positions[p], y = positions[p + 1], dx = x - boneX, dy = y - boneY;
        // Chain scale stretches the x axis to the distance to the next sample. A length of 10, a
        // distance of 15 and rotateMix 1 give 1.5.
        if (scale && lengths[i] != 0) {
            float s = (std::sqrt(dx * dx + dy * dy) / lengths[i] - 1) * rotateMix + 1;
            bone->a *= s;
            bone->c *= s;
        }
        // The next bone starts at the next sample.
        boneX = x;
        boneY = y;
        if (rotate) {
            float a = bone->a, b = bone->b, c = bone->c, d = bone->d, r;
            // Tangent mode uses sample i's angle, a zero space uses the next sample's angle, and
            // otherwise the bone points at the next sample.
            if (tangents)
                r = positions[p - 1];
            else if (spaces[i + 1] == 0)
                r = positions[p + 2];
            else
                r = std::atan2(dy, dx);
            // Made relative to the bone's current x axis direction.
            r -= std::atan2(c, a);
            float co, si;
            // Tip mode moves the next start to this bone's rotated tip, blended by rotateMix, so
            // the chain stays joined.
            if (tip) {
                co = std::cos(r);
                si = std::sin(r);
                float length = bone->data->length;
                boneX += (length * (co * a - si * c) - dx) * rotateMix;
                boneY += (length * (si * a + co * c) - dy) * rotateMix;
            } else {
                r += offsetRotation;
            }
            // Wrapped into [-pi, pi] before scaling by the mix.
            if (r > kPathPi)
                r -= kPi2;
            else if (r < -kPathPi)
                r += kPi2;
            r *= rotateMix;
            co = std::cos(r);
            si = std::sin(r);
            // Rotates the world matrix by r on the left, which also turns any scale set above.
            bone->a = co * a - si * c;
            bone->b = co * b - si * d;
            bone->c = si * a + co * c;
            bone->d = si * b + co * d;
        }
        // The applied values no longer match the world matrix.
        bone->appliedValid = 0;
    }
}

float* PathConstraint_ComputeWorldPositions(PathConstraint* self, PathAttachment* path, int32_t spacesCount,
                                            int32_t tangents, int32_t percentPosition, int32_t percentSpacing) {
    Slot* target = self->target;
    float position = self->position;
    float* spaces = self->spaces;
    // Three floats per sample, plus two spare.
    float* out = Size(self->positions, self->positionsCount, spacesCount * 3 + 2);
    bool closed = path->closed != 0;
    int32_t verticesLength = path->worldVerticesLength;
    int32_t curveCount = verticesLength / 6;
    int32_t prevCurve = -1;

    if (!path->constantSpeed) {
        const float* lengths = path->lengths;
        // Index of the last curve in the stored running lengths, so lengths[curveCount] is the
        // whole path's length.
        curveCount -= closed ? 1 : 2;
        float pathLength = lengths[curveCount];
        if (percentPosition) position *= pathLength;
        if (percentSpacing)
            for (int32_t i = 0; i < spacesCount; ++i) spaces[i] *= pathLength;
        // Holds one curve's four points: start, two controls, end.
        float* world = Size(self->world, self->worldCount, 8);
        for (int32_t i = 0, o = 0, curve = 0; i < spacesCount; ++i, o += 3) {
            float space = spaces[i];
            position += space;
            float p = position;
            // A closed path wraps and restarts the curve search, since the wrapped distance can
            // fall before the last one. For example, -30 on a path of length 100 gives 70.
            if (closed) {
                p = std::fmod(p, pathLength);
                if (p < 0) p += pathLength;
                curve = 0;
            } else if (p < 0) {
                // -2 and -3 mark that the start or end points are already loaded, so repeated
                // samples off the same end reuse them.
                if (prevCurve != -2) {
                    prevCurve = -2;
                    VertexAttachment_ComputeWorldVertices(path, target, 2, 4, world, 0, 2);
                }
                AddBeforePosition(p, world, 0, out, o);
                continue;
            } else if (p > pathLength) {
                if (prevCurve != -3) {
                    prevCurve = -3;
                    VertexAttachment_ComputeWorldVertices(path, target, verticesLength - 6, 4, world, 0, 2);
                }
                AddAfterPosition(p - pathLength, world, 0, out, o);
                continue;
            }
            p = PositionInCurve(lengths, &curve, p);
            if (curve != prevCurve) {
                prevCurve = curve;
                // On a closed path, the last curve ends at the first vertex.
                if (closed && curve == curveCount) {
                    VertexAttachment_ComputeWorldVertices(path, target, verticesLength - 4, 4, world, 0, 2);
                    VertexAttachment_ComputeWorldVertices(path, target, 0, 4, world, 4, 2);
                } else {
                    VertexAttachment_ComputeWorldVertices(path, target, curve * 6 + 2, 8, world, 0, 2);
                }
            }
            // Samples after the first with zero space get an angle, which Apply then uses for
            // their bone.
            PathConstraint_AddCurvePosition(p, world[0], world[1], world[2], world[3], world[4], world[5], world[6],
                                            world[7], out, o, tangents || (i > 0 && space == 0));
        }
        return out;
    }

    // Constant speed: measure the curves in world space.
    float* world;
    // A closed path skips the leading handle, appends the first two pairs and repeats the start
    // point so that the last curve closes.
    if (closed) {
        verticesLength += 2;
        world = Size(self->world, self->worldCount, verticesLength);
        VertexAttachment_ComputeWorldVertices(path, target, 2, verticesLength - 4, world, 0, 2);
        VertexAttachment_ComputeWorldVertices(path, target, 0, 2, world, verticesLength - 4, 2);
        world[verticesLength - 2] = world[0];
        world[verticesLength - 1] = world[1];
    } else {
        --curveCount;
        // An open path drops the handle pairs at both ends.
        verticesLength -= 4;
        world = Size(self->world, self->worldCount, verticesLength);
        VertexAttachment_ComputeWorldVertices(path, target, 2, verticesLength, world, 0, 2);
    }

    float* curves = Size(self->curves, self->curvesCount, curveCount);
    float pathLength = 0;
    float x1 = world[0], y1 = world[1], cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0, x2 = 0, y2 = 0;
    for (int32_t i = 0, w = 2; i < curveCount; ++i, w += 6) {
        cx1 = world[w];
        cy1 = world[w + 1];
        cx2 = world[w + 2];
        cy2 = world[w + 3];
        x2 = world[w + 4];
        y2 = world[w + 5];
        // Forward differences over four equal steps of t. Four chord lengths are summed per curve,
        // and curves holds the running total.
        float tmpx = (x1 - cx1 * 2 + cx2) * 0.1875f, tmpy = (y1 - cy1 * 2 + cy2) * 0.1875f;
        float dddfx = ((cx1 - cx2) * 3 - x1 + x2) * 0.09375f, dddfy = ((cy1 - cy2) * 3 - y1 + y2) * 0.09375f;
        float ddfx = tmpx * 2 + dddfx, ddfy = tmpy * 2 + dddfy;
        float dfx = (cx1 - x1) * 0.75f + tmpx + dddfx * 0.16666667f;
        float dfy = (cy1 - y1) * 0.75f + tmpy + dddfy * 0.16666667f;
        pathLength += std::sqrt(dfx * dfx + dfy * dfy);
        dfx += ddfx;
        dfy += ddfy;
        ddfx += dddfx;
        ddfy += dddfy;
        pathLength += std::sqrt(dfx * dfx + dfy * dfy);
        dfx += ddfx;
        dfy += ddfy;
        pathLength += std::sqrt(dfx * dfx + dfy * dfy);
        dfx += ddfx + dddfx;
        dfy += ddfy + dddfy;
        pathLength += std::sqrt(dfx * dfx + dfy * dfy);
        curves[i] = pathLength;
        x1 = x2;
        y1 = y2;
    }
    // Fixed positions are rescaled by measured over stored length, so they follow the path's world
    // scale. A stored 100, a measured 200 and a position of 10 give 20.
    if (percentPosition)
        position *= pathLength;
    else
        position *= pathLength / path->lengths[curveCount - 1];
    if (percentSpacing)
        for (int32_t i = 0; i < spacesCount; ++i) spaces[i] *= pathLength;

    // Ten running chord lengths of the current curve, measured with ten steps of t.
    float* segments = self->segments;
    float curveLength = 0;
    for (int32_t i = 0, o = 0, curve = 0, segment = 0; i < spacesCount; ++i, o += 3) {
        float space = spaces[i];
        position += space;
        float p = position;
        if (closed) {
            p = std::fmod(p, pathLength);
            if (p < 0) p += pathLength;
            curve = 0;
        } else if (p < 0) {
            AddBeforePosition(p, world, 0, out, o);
            continue;
        } else if (p > pathLength) {
            // Past the end, the last two world points give the line.
            AddAfterPosition(p - pathLength, world, verticesLength - 4, out, o);
            continue;
        }
        p = PositionInCurve(curves, &curve, p);
        if (curve != prevCurve) {
            prevCurve = curve;
            int32_t ii = curve * 6;
            x1 = world[ii];
            y1 = world[ii + 1];
            cx1 = world[ii + 2];
            cy1 = world[ii + 3];
            cx2 = world[ii + 4];
            cy2 = world[ii + 5];
            x2 = world[ii + 6];
            y2 = world[ii + 7];
            float tmpx = (x1 - cx1 * 2 + cx2) * 0.03f, tmpy = (y1 - cy1 * 2 + cy2) * 0.03f;
            float dddfx = ((cx1 - cx2) * 3 - x1 + x2) * 0.006f, dddfy = ((cy1 - cy2) * 3 - y1 + y2) * 0.006f;
            float ddfx = tmpx * 2 + dddfx, ddfy = tmpy * 2 + dddfy;
            float dfx = (cx1 - x1) * 0.3f + tmpx + dddfx * 0.16666667f;
            float dfy = (cy1 - y1) * 0.3f + tmpy + dddfy * 0.16666667f;
            curveLength = std::sqrt(dfx * dfx + dfy * dfy);
            segments[0] = curveLength;
            for (int32_t k = 1; k < 8; ++k) {
                dfx += ddfx;
                dfy += ddfy;
                ddfx += dddfx;
                ddfy += dddfy;
                curveLength += std::sqrt(dfx * dfx + dfy * dfy);
                segments[k] = curveLength;
            }
            dfx += ddfx;
            dfy += ddfy;
            curveLength += std::sqrt(dfx * dfx + dfy * dfy);
            segments[8] = curveLength;
            dfx += ddfx + dddfx;
            dfy += ddfy + dddfy;
            curveLength += std::sqrt(dfx * dfx + dfy * dfy);
            segments[9] = curveLength;
            segment = 0;
        }
        // The fraction becomes a distance along the curve, and the segment search gives a value in
        // 0 to 10. With segments 5 and 11 and a distance of 8, it is 1 + 3/6 = 1.5, so t = 0.15.
        p *= curveLength;
        for (;; ++segment) {
            float length = segments[segment];
            if (p > length) continue;
            if (segment == 0) {
                p /= length;
            } else {
                float prev = segments[segment - 1];
                p = segment + (p - prev) / (length - prev);
            }
            break;
        }
        PathConstraint_AddCurvePosition(p * 0.1f, x1, y1, cx1, cy1, cx2, cy2, x2, y2, out, o,
                                        tangents || (i > 0 && space == 0));
    }
    return out;
}

// Point of the cubic Bezier at t = p, with its angle stored when tangents is set; otherwise the
// angle slot is left unwritten.
void PathConstraint_AddCurvePosition(float p, float x1, float y1, float cx1, float cy1, float cx2, float cy2, float x2,
                                     float y2, float* out, int32_t o, int32_t tangents) {
    // Mended: only the NaN of one bit pattern (0x7FC00000) was taken for the
    // start of the curve; the NaN that a curve or segment of length zero
    // gives (0/0 has the sign bit set here) went on into the curve formula
    // and made NaN bone positions. Every NaN is the start now.
    if (p == 0 || std::isnan(p)) {
        // At the start, the angle points toward the first control point.
        out[o] = x1;
        out[o + 1] = y1;
        out[o + 2] = std::atan2(cy1 - y1, cx1 - x1);
        return;
    }
    float tt = p * p, ttt = tt * p, u = 1 - p, uu = u * u, uuu = uu * u;
    float ut = u * p, ut3 = ut * 3, uut3 = u * ut3, utt3 = ut3 * p;
    float x = x1 * uuu + cx1 * uut3 + cx2 * utt3 + x2 * ttt, y = y1 * uuu + cy1 * uut3 + cy2 * utt3 + y2 * ttt;
    out[o] = x;
    out[o + 1] = y;
    if (tangents) {
        // Near t = 0 the start direction is used. Otherwise the angle is the direction from the
        // quadratic of the first three points at t to the cubic point, which lies along the
        // curve's tangent.
        if (static_cast<double>(p) < 0.001)
            out[o + 2] = std::atan2(cy1 - y1, cx1 - x1);
        else
            out[o + 2] = std::atan2(y - (y1 * uu + cy1 * ut * 2 + cy2 * tt), x - (x1 * uu + cx1 * ut * 2 + cx2 * tt));
    }
}
