// Skeleton bounds, collision tests and slot hit-testing. Polygons come from
// the bounding-box attachments the posed skeleton shows (SkeletonBounds);
// point tests use their even-odd rule, segment tests their edge crossings.
#include "engine/spine/skeleton_collision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_list.h"
#include "engine/data/ds_services.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/value_number.h"
#include "engine/spine/runtime/attachment.h"
#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/bounding_box_attachment.h"
#include "engine/spine/runtime/mesh_attachment.h"
#include "engine/spine/runtime/region_attachment.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/skeleton_bounds.h"
#include "engine/spine/runtime/slot.h"
#include "engine/spine/runtime/slot_data.h"
#include "engine/spine/skeleton_instance.h"
#include "engine/spine/skeleton_sprite.h"

namespace {

// Allocation tag for the temporary world-vertex buffer that SlotHit uses.
constexpr const char* kMemoryTag = "Files/Animation/SkeletonAnimation_Class";

// Poses the skeleton (y down) without an instance; false when it has none.
bool Pose(CSkeletonInstance* s, const SkeletonPose& p, CInstance* instance = nullptr) {
    // Bounds are required as well, because every test reads s->bounds after posing; only
    // Skeleton_GetBoundingBox passes an instance.
    if (s == nullptr || s->skeleton == nullptr || s->bounds == nullptr) return false;
    Bone_SetYDown(1);
    s->Update(instance, nullptr, p.imageIndex, p.x, p.y, p.xscale, p.yscale, p.angle);
    return true;
}

bool Segment(const CSkeletonInstance* s, float x1, float y1, float x2, float y2) {
    // Any non-null result from the runtime counts as a hit.
    return SkeletonBounds_IntersectsSegment(s->bounds, x1, y1, x2, y2) != nullptr;
}

bool Point(const CSkeletonInstance* s, float x, float y) {
    return SkeletonBounds_ContainsPoint(s->bounds, x, y) != nullptr;
}

// ((d / r) squared; a zero radius holds only its centre line.
double Term(int64_t d, int64_t r) {
    // d = 3 with r = 2 gives 2.25, and d = -3 gives the same, since the ratio is squared.
    if (r == 0) return d == 0 ? 0.0 : std::numeric_limits<double>::infinity();
    const double q = static_cast<double>(d) / static_cast<double>(r);
    return q * q;
}

// Rounded to the nearest whole pixel. Mended: a coordinate that is not a
// number or lies beyond the int range was converted with undefined behaviour
// (a script's huge scale, position or ellipse); it gives INT32_MIN, as the
// instances' own boxes do.
int32_t Whole(float v) { return Real_TruncToInt32(std::floor(v + 0.5f)); }

// A bounds edge cut toward zero, INT32_MIN beyond the int range.
int32_t Edge(float v) { return Real_TruncToInt32(v); }

// The edge sign of (px, py) against the directed edge a -> b.
float EdgeSign(float xa, float ya, float xb, float yb, float px, float py) {
    // The 2D cross product: zero on the line through a and b, with opposite signs on its two
    // sides.
    return (yb - ya) * (px - xa) - (xb - xa) * (py - ya);
}

// Every edge sign must be strictly negative, so a point on an edge or corner misses, as does any
// point when the corners run the other way round.
bool InsideQuad(const float* v, float px, float py) {
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) & 3;
        if (!(EdgeSign(v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1], px, py) < 0.0f)) return false;
    }
    return true;
}

bool InsideMesh(const float* v, const uint16_t* triangles, int32_t count, float px, float py) {
    // t + 2 < count drops a trailing incomplete triple; a triangle hits only when all three of its
    // signs are strictly negative.
    for (int32_t t = 0; t + 2 < count; t += 3) {
        const int32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (EdgeSign(v[2 * a], v[2 * a + 1], v[2 * b], v[2 * b + 1], px, py) < 0.0f &&
            EdgeSign(v[2 * b], v[2 * b + 1], v[2 * c], v[2 * c + 1], px, py) < 0.0f &&
            EdgeSign(v[2 * c], v[2 * c + 1], v[2 * a], v[2 * a + 1], px, py) < 0.0f)
            return true;
    }
    return false;
}

bool InsidePolygon(const float* v, int32_t n, float px, float py) {
    // Fewer than 3 vertices never hit. Every edge must give a strictly positive sign, the opposite
    // of the quad and mesh tests, so only a convex polygon wound that way can contain a point.
    if (n < 3) return false;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = i + 1 < n ? i + 1 : 0;
        if (!(EdgeSign(v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1], px, py) > 0.0f)) return false;
    }
    return true;
}

// Whether (px, py) lies on what the slot shows.
bool SlotHit(Slot* slot, float px, float py) {
    Attachment* attachment = slot->attachment;
    // The attachment must be non-null; FindSlotsAt checks this before calling.
    switch (attachment->type) {
        case AttachmentType::Region: {
            float corners[8];
            RegionAttachment_ComputeWorldVertices(static_cast<RegionAttachment*>(attachment), slot->bone, corners, 0,
                                                  2);
            return InsideQuad(corners, px, py);
        }
        case AttachmentType::Mesh:
        case AttachmentType::BoundingBox: {
            auto* vertices = static_cast<VertexAttachment*>(attachment);
            const int32_t length = vertices->worldVerticesLength;
            // An attachment with no vertices misses without allocating anything.
            if (length <= 0) return false;
            auto* world = static_cast<float*>(
                MemoryManager::Alloc(static_cast<uint64_t>(length) * sizeof(float), kMemoryTag, __LINE__, false));
            // count is length floats at stride 2, so all length / 2 vertices are computed.
            VertexAttachment_ComputeWorldVertices(vertices, slot, 0, length, world, 0, 2);
            bool hit;
            if (attachment->type == AttachmentType::Mesh) {
                const auto* mesh = static_cast<MeshAttachment*>(attachment);
                hit = InsideMesh(world, mesh->triangles, mesh->trianglesCount, px, py);
            } else {
                hit = InsidePolygon(world, length / 2, px, py);
            }
            // Freed on both branches before the result is returned.
            MemoryManager::Free(world);
            return hit;
        }
        default:
            return false;
    }
}

}  // namespace

// Each edge is rounded by adding 0.5 and cutting toward zero: minX 10.6 gives 11, but -10.6 gives
// -10.
bool Skeleton_GetBoundingBox(CSkeletonInstance* s, const SkeletonPose& pose, int32_t box[4]) {
    if (s == nullptr || s->skeleton == nullptr || s->bounds == nullptr) return false;
    Pose(s, pose, Draw_CurrentInstance);
    const SkeletonBounds* b = s->bounds;
    // With no polygon the box is left untouched.
    if (b->count <= 0) return false;
    box[0] = Edge(b->minX + 0.5f);
    box[1] = Edge(b->minY + 0.5f);
    box[2] = Edge(b->maxX + 0.5f);
    box[3] = Edge(b->maxY + 0.5f);
    return true;
}

// Poses nothing: it recomputes the bones' world transforms from the skeleton's current state, then
// rebuilds the polygons from them.
bool Skeleton_GetMinMax(CSkeletonInstance* s, float out[4]) {
    if (s == nullptr || s->skeleton == nullptr || s->bounds == nullptr) return false;
    Bone_SetYDown(1);
    Skeleton_UpdateWorldTransform(s->skeleton);
    SkeletonBounds_Update(s->bounds, s->skeleton, 1);
    const SkeletonBounds* b = s->bounds;
    if (b->count <= 0) return false;
    out[0] = b->minX;
    out[1] = b->minY;
    out[2] = b->maxX;
    out[3] = b->maxY;
    return true;
}

// Unlike GetMinMax it does not recompute world transforms, so the polygons follow the bones' last
// computed world transforms.
int32_t Skeleton_GetBoundsCount(CSkeletonInstance* s) {
    if (s == nullptr || s->skeleton == nullptr || s->bounds == nullptr) return 0;
    Bone_SetYDown(1);
    SkeletonBounds_Update(s->bounds, s->skeleton, 1);
    return s->bounds->count;
}

bool Skeleton_GetBounds(CSkeletonInstance* s, int32_t index, const char** name, int32_t* vertexCount, float* vertices) {
    if (s == nullptr || s->skeleton == nullptr || s->bounds == nullptr) return false;
    // Also checked before the update, so an index already out of range leaves the skeleton
    // untouched.
    if (index < 0 || index >= s->bounds->count) return false;
    Bone_SetYDown(1);
    Skeleton_UpdateWorldTransform(s->skeleton);
    SkeletonBounds_Update(s->bounds, s->skeleton, 1);
    // Mended: the index was checked against the polygons before the update,
    // which may leave fewer of them; it is checked again against the new ones.
    if (index >= s->bounds->count) return false;
    const BoundingBoxAttachment* box = s->bounds->boundingBoxes[index];
    // A missing attachment or name gives an empty string.
    if (name != nullptr) *name = box != nullptr && box->name != nullptr ? box->name : "";
    const Polygon* polygon = s->bounds->polygons[index];
    // The polygon counts floats, so 8 floats mean 4 vertices, and vertices must hold 2 × that many
    // floats.
    const int32_t count = polygon->count / 2;
    if (vertexCount != nullptr) *vertexCount = count;
    if (vertices != nullptr)
        for (int32_t i = 0; i < 2 * count; ++i) vertices[i] = polygon->vertices[i];
    return true;
}

bool Skeleton_CollisionPoint(CSkeletonInstance* s, const SkeletonPose& pose, float x, float y) {
    // The && stops at a failed pose, so no test reads missing bounds.
    return Pose(s, pose) && Point(s, x, y);
}

bool Skeleton_CollisionLine(CSkeletonInstance* s, const SkeletonPose& pose, float x1, float y1, float x2, float y2) {
    return Pose(s, pose) && Segment(s, x1, y1, x2, y2);
}

bool Skeleton_CollisionRectangle(CSkeletonInstance* s, const SkeletonPose& pose, float x1, float y1, float x2,
                                 float y2) {
    if (!Pose(s, pose)) return false;
    // The diagonal comes first, then the four sides in turn; the first crossing ends the test.
    return Segment(s, x1, y1, x2, y2) || Segment(s, x1, y1, x2, y1) || Segment(s, x2, y1, x2, y2) ||
           Segment(s, x2, y2, x1, y2) || Segment(s, x1, y2, x1, y1);
}

bool Skeleton_CollisionEllipse(CSkeletonInstance* s, const SkeletonPose& pose, float fx1, float fy1, float fx2,
                               float fy2) {
    if (!Pose(s, pose)) return false;
    // The corners are rounded to whole pixels, so the scan below visits integer pixel positions.
    const int32_t x1 = Whole(fx1), y1 = Whole(fy1), x2 = Whole(fx2), y2 = Whole(fy2);
    const SkeletonBounds* b = s->bounds;
    // The scan covers only the overlap of the skeleton's bounds (cut toward zero) and the
    // ellipse's box; no overlap gives false.
    const int32_t left = std::max(Edge(b->minX), x1);
    const int32_t right = std::min(Edge(b->maxX), x2);
    const int32_t top = std::max(Edge(b->minY), y1);
    const int32_t bottom = std::min(Edge(b->maxY), y2);
    if (left > right || top > bottom) return false;
    // In 64 bits: corners far apart overflow the int sums.
    const int64_t cx = (int64_t{x1} + x2) / 2, rx = (int64_t{x2} - x1) / 2, cy = (int64_t{y1} + y2) / 2,
                  ry = (int64_t{y2} - y1) / 2;
    // The pose origin's offset from the bounds' top-left, used to move rotated pixels back into
    // bounds space.
    const float dx = pose.x - b->minX, dy = pose.y - b->minY;
    const float width = b->maxX - b->minX, height = b->maxY - b->minY;
    // Unit scale with an angle under 0.0001 degrees skips the rotation.
    const bool plain = pose.xscale == 1.0f && pose.yscale == 1.0f && std::fabs(pose.angle) < 0.0001f;
    const float a = pose.angle * -3.14159265f / 180.0f;
    const float sn = std::sin(a), cs = std::cos(a);
    // The unscaled pose's whole-pixel corner.
    const int64_t cornerX = Edge(pose.x - dx - 0.5f), cornerY = Edge(pose.y - dy - 0.5f);
    for (int32_t j = top; j <= bottom; ++j) {
        for (int32_t i = left; i <= right; ++i) {
            // A zero radius keeps only the pixels on the centre line.
            if (Term(i - cx, rx) + Term(j - cy, ry) > 1.0) continue;
            float u, v;
            if (plain) {
                u = static_cast<float>(int64_t{i} - cornerX);
                v = static_cast<float>(int64_t{j} - cornerY);
            } else {
                // The pixel's offset from the pose origin is rotated by the negated angle, divided
                // by the scale, shifted by dx and dy, then floored.
                const float di = static_cast<float>(i) - pose.x, dj = static_cast<float>(j) - pose.y;
                u = std::floor((sn * dj + cs * di) / pose.xscale + dx);
                v = std::floor((dj * cs - di * sn) / pose.yscale + dy);
            }
            // The pixel counts only when it falls within the bounds' width and height in that
            // space and inside a bounding-box polygon.
            if (u >= 0.0f && u < width && v >= 0.0f && v < height &&
                Point(s, static_cast<float>(i), static_cast<float>(j)))
                return true;
        }
    }
    return false;
}

bool Skeleton_CollisionSkeleton(CSkeletonInstance* a, const SkeletonPose& poseA, CSkeletonInstance* b,
                                const SkeletonPose& poseB) {
    // Both skeletons are posed; then b's polygon edges are tested as segments against a's
    // polygons.
    if (!Pose(a, poseA) || !Pose(b, poseB)) return false;
    const SkeletonBounds* other = b->bounds;
    for (int32_t p = 0; p < other->count; ++p) {
        const Polygon* polygon = other->polygons[p];
        // Fewer than 2 floats give no vertex to start an edge from.
        if (polygon->count <= 1) continue;
        const int32_t n = polygon->count / 2;
        const float* v = polygon->vertices;
        for (int32_t i = 0; i < n; ++i) {
            // The last vertex joins back to the first, closing the polygon.
            const int32_t j = i + 1 < n ? i + 1 : 0;
            if (Segment(a, v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1])) return true;
        }
    }
    return false;
}

bool Skeleton_CollisionMask(CSkeletonInstance* s, const SkeletonPose& pose, const CSprite* mask,
                            const SpriteMaskPose& maskPose) {
    if (!Pose(s, pose) || mask == nullptr || mask->frameCount <= 0) return false;
    // The masks are unpacked before masks.size() is read.
    mask->UnpackFileMasks();
    int32_t frame = maskPose.frame;
    const int32_t maskCount = static_cast<int32_t>(mask->masks.size());
    // With no masks the frame stays unwrapped, and bits stays null below.
    if (maskCount > 0) frame = Sprite_WrapIndex(frame, maskCount);
    const SkeletonBounds* b = s->bounds;
    const int32_t left = std::max(Edge(b->minX), maskPose.bboxLeft);
    const int32_t right = std::min(Edge(b->maxX), maskPose.bboxRight);
    const int32_t top = std::max(Edge(b->minY), maskPose.bboxTop);
    const int32_t bottom = std::min(Edge(b->maxY), maskPose.bboxBottom);
    // Degrees to radians, negated, as in the ellipse test.
    const float a = maskPose.angle * -0.017453292f;
    const float sn = std::sin(a), cs = std::cos(a);
    const float sx = static_cast<float>(maskPose.x), sy = static_cast<float>(maskPose.y);
    const std::vector<uint8_t>* bits = maskCount > 0 ? &mask->masks[static_cast<size_t>(frame)] : nullptr;
    for (int32_t j = top; j <= bottom; ++j) {
        for (int32_t i = left; i <= right; ++i) {
            const float di = static_cast<float>(i) - sx, dj = static_cast<float>(j) - sy;
            // Each pixel is rotated into the mask's frame, scaled by the inverse scale, cut toward
            // zero and offset by the sprite's origin; 64 bits keep the origin sum from
            // overflowing.
            const int64_t mx = int64_t{mask->xOrigin} + Edge((sn * dj + cs * di) * (1.0f / maskPose.xscale));
            const int64_t my = int64_t{mask->yOrigin} + Edge((dj * cs - di * sn) * (1.0f / maskPose.yscale));
            // Pixels that map outside the sprite's frame never count.
            if (mx < 0 || mx >= mask->width || my < 0 || my >= mask->height) continue;
            // A sprite that is not precise counts every pixel inside its frame.
            if (mask->precise) {
                // Mended: a precise sprite without masks, or a mask smaller
                // than the sprite, was read out of range; such pixels miss.
                const size_t at = static_cast<size_t>(mx) + static_cast<size_t>(my) * static_cast<size_t>(mask->width);
                if (bits == nullptr || at >= bits->size() || (*bits)[at] == 0) continue;
            }
            // The pixel must also lie inside a bounding-box polygon.
            if (Point(s, static_cast<float>(i), static_cast<float>(j))) return true;
        }
    }
    return false;
}

void CSkeletonSprite::FindSlotsAt(CInstance* instance, const CSprite* sprite, CSkeletonInstance* s, int32_t list,
                                  float frame, float x, float y, float xscale, float yscale, float angle, float px,
                                  float py) {
    CDS_List* target = DsList_Get(list);
    if (target == nullptr || s == nullptr) return;
    // The list is emptied first, so it ends up empty when the update leaves no skeleton.
    target->Clear();
    Bone_SetYDown(1);
    const float count = s->GetTrackFrameCount(sprite, 0);
    // The frame wraps into [0, count): frame 25 with count 10 gives 5, and frame -3 gives 7.
    if (count > 0.0f) frame = (frame / count - std::floor(frame / count)) * count;
    s->Update(instance, sprite, frame, x, y, xscale, yscale, angle);
    if (s->skeleton == nullptr) return;
    std::vector<const char*> hits;
    for (int32_t n = 0; n < s->skeleton->slotsCount; ++n) {
        Slot* slot = s->skeleton->drawOrder[n];
        // Slots are taken in draw order, so hits runs from the slot drawn first to the one drawn
        // last.
        if (slot != nullptr && slot->attachment != nullptr && SlotHit(slot, px, py)) hits.push_back(slot->data->name);
    }
    // Added in reverse, so the list starts with the slot drawn on top.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) DsList_AddString(list, *it);
}
