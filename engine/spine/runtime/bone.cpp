/*
 * Turns each bone's local transform into a 2×2 world matrix (a, b, c, d) and a world position,
 * combined with the parent's already computed matrix according to the bone data's transform mode,
 * so a parent must be updated before its children. The values used go into the applied transform.
 * Bone_UpdateAppliedTransform works the other way, recovering applied values from a world matrix
 * changed directly, for example by Bone_RotateWorld. The skeleton's position and scale enter only
 * at the root and in the row scaling of the modes that drop part of the parent. A process-wide
 * flag negates the y scale.
 */
#include "engine/spine/runtime/bone.h"

#include <cmath>

#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/skeleton.h"

namespace {

// One flag for the whole process, read by every world transform of every skeleton, not kept per
// skeleton.
int32_t s_YDown = 0;

constexpr float kHalfPi = 1.5707964f;

// The skeleton's scale as world transforms apply it.
void SkeletonScale(const Bone* self, float* sx, float* sy) {
    *sx = self->skeleton->scaleX;
    *sy = s_YDown ? -self->skeleton->scaleY : self->skeleton->scaleY;
}

}  // namespace

void Bone_SetYDown(int32_t yDown) { s_YDown = yDown; }

int32_t Bone_IsYDown() { return s_YDown; }

Bone* Bone_Create(BoneData* data, Skeleton* skeleton, Bone* parent) {
    Bone* self = SPINE_NEW(Bone);
    self->data = data;
    self->skeleton = skeleton;
    self->parent = parent;
    self->a = 1;
    self->d = 1;
    // a and d are set to 1 first, so the world matrix is the identity until the first world
    // transform update.
    Bone_SetToSetupPose(self);
    return self;
}

void Bone_Dispose(Bone* self) {
    // Only the children array is freed; the child bones themselves are not freed here.
    SPINE_FREE(self->children);
    SPINE_FREE(self);
}

void Bone_SetToSetupPose(Bone* self) {
    const BoneData* data = self->data;
    self->x = data->x;
    self->y = data->y;
    self->rotation = data->rotation;
    self->scaleX = data->scaleX;
    self->scaleY = data->scaleY;
    self->shearX = data->shearX;
    self->shearY = data->shearY;
}

void Bone_UpdateWorldTransform(Bone* self) {
    Bone_UpdateWorldTransformWith(self, self->x, self->y, self->rotation, self->scaleX, self->scaleY, self->shearX,
                                  self->shearY);
}

void Bone_UpdateWorldTransformWith(Bone* self, float x, float y, float rotation, float scaleX, float scaleY,
                                   float shearX, float shearY) {
    self->ax = x;
    self->ay = y;
    self->arotation = rotation;
    self->ascaleX = scaleX;
    self->ascaleY = scaleY;
    self->ashearX = shearX;
    self->ashearY = shearY;
    self->appliedValid = 1;

    float sx, sy;
    SkeletonScale(self, &sx, &sy);
    const Skeleton* skeleton = self->skeleton;
    const Bone* parent = self->parent;
    // rx and ry are the angles of the local x and y axes: the y axis sits 90 degrees past the
    // rotation, and each axis adds its own shear.
    float rx = (rotation + shearX) * kSpineDegRad;
    float ry = (rotation + 90 + shearY) * kSpineDegRad;

    if (!parent) {
        // The root takes the skeleton scale on its matrix columns.
        self->a = std::cos(rx) * scaleX * sx;
        self->b = std::cos(ry) * scaleY * sy;
        self->c = std::sin(rx) * scaleX * sx;
        self->d = std::sin(ry) * scaleY * sy;
        // Example: local y 10 with the y-down flag on, scale 1 and skeleton y 100 gives worldY =
        // 10 × -1 + 100 = 90.
        self->worldX = x * sx + skeleton->x;
        self->worldY = y * sy + skeleton->y;
        return;
    }

    float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    // The child's position is always the parent's matrix applied to the local offset, whatever the
    // mode; only the matrix below depends on the mode.
    self->worldX = pa * x + pb * y + parent->worldX;
    self->worldY = pc * x + pd * y + parent->worldY;

    switch (self->data->transformMode) {
        case TransformMode::Normal: {
            float la = std::cos(rx) * scaleX, lb = std::cos(ry) * scaleY;
            float lc = std::sin(rx) * scaleX, ld = std::sin(ry) * scaleY;
            // The world matrix is the parent's matrix times the local one; the parent already
            // carries the skeleton scale, so this case returns before the row scaling at the end.
            self->a = pa * la + pb * lc;
            self->b = pa * lb + pb * ld;
            self->c = pc * la + pd * lc;
            self->d = pc * lb + pd * ld;
            return;
        }
        case TransformMode::OnlyTranslation:
            // The parent's matrix is ignored; only the local matrix is used, later scaled by the
            // skeleton.
            self->a = std::cos(rx) * scaleX;
            self->b = std::cos(ry) * scaleY;
            self->c = std::sin(rx) * scaleX;
            self->d = std::sin(ry) * scaleY;
            break;
        case TransformMode::NoRotationOrReflection: {
            // s is the squared length of the parent's x axis; near zero, the x axis gives no
            // usable direction.
            float s = pa * pa + pc * pc;
            float prx;
            if (s > 0.0001f) {
                // s becomes |det| / |x axis|², so pb and pd make a second axis perpendicular to
                // the parent's x axis, with the parent's area but no mirroring.
                s = std::fabs(pa * pd - pb * pc) / s;
                pb = pc * s;
                pd = pa * s;
                prx = std::atan2(pc, pa) * kSpineRadDeg;
            } else {
                // When the x axis has collapsed, the parent's rotation is read from its y axis,
                // shifted back by 90 degrees.
                pa = 0;
                pc = 0;
                prx = 90 - std::atan2(pd, pb) * kSpineRadDeg;
            }
            // The rebuilt parent basis still turns by prx, so taking prx off the local angles
            // leaves the parent's rotation out of the result.
            float nrx = (rotation + shearX - prx) * kSpineDegRad;
            float nry = (rotation + shearY - prx + 90) * kSpineDegRad;
            float la = std::cos(nrx) * scaleX, lb = std::cos(nry) * scaleY;
            float lc = std::sin(nrx) * scaleX, ld = std::sin(nry) * scaleY;
            // The minus signs use (-pb, pd), which is the parent's x axis turned +90 degrees, so
            // the basis keeps a positive orientation.
            self->a = pa * la - pb * lc;
            self->b = pa * lb - pb * ld;
            self->c = pc * la + pd * lc;
            self->d = pc * lb + pd * ld;
            break;
        }
        case TransformMode::NoScale:
        case TransformMode::NoScaleOrReflection:
        default: {
            // The parent's axes are turned by the bone's rotation, and the skeleton scale is
            // divided out, so the normalising below drops only the parent's scale.
            float co = std::cos(rotation * kSpineDegRad), si = std::sin(rotation * kSpineDegRad);
            float za = (pa * co + pb * si) / sx;
            float zc = (pc * co + pd * si) / sy;
            float n = std::sqrt(za * za + zc * zc);
            // A rotated axis shorter than the threshold is not inverted, so it stays near zero
            // instead of blowing up.
            if (n > 0.00001f) n = 1 / n;
            za *= n;
            zc *= n;
            n = std::sqrt(za * za + zc * zc);
            // The y axis is placed 90 degrees past the x axis with the same length n, which is 1
            // after a normal normalise.
            float r = kHalfPi + std::atan2(zc, za);
            float zb = std::cos(r) * n;
            float zd = std::sin(r) * n;
            // The rotation already sits in za and zc, so the local matrix here carries only shear
            // and scale.
            float la = std::cos(shearX * kSpineDegRad) * scaleX;
            float lb = std::cos((90 + shearY) * kSpineDegRad) * scaleY;
            float lc = std::sin(shearX * kSpineDegRad) * scaleX;
            float ld = std::sin((90 + shearY) * kSpineDegRad) * scaleY;
            self->a = za * la + zb * lc;
            self->b = za * lb + zb * ld;
            self->c = zc * la + zd * lc;
            self->d = zc * lb + zd * ld;
            break;
        }
    }
    // The modes that drop part of the parent's transform take the skeleton
    // scale on the matrix rows.
    self->a *= sx;
    self->b *= sx;
    self->c *= sy;
    self->d *= sy;
}

void Bone_UpdateAppliedTransform(Bone* self) {
    // The flag is set first, since every path below produces a complete applied transform.
    self->appliedValid = 1;
    const Bone* parent = self->parent;
    if (!parent) {
        // Mended: the root's world matrix and position carry the skeleton's
        // scale and position; reading the applied transform straight off them
        // made a later local solve move and scale a positioned or scaled
        // skeleton's root a second time. They are taken out first (with scale
        // 1 at the origin this is the plain reading).
        const Skeleton* skeleton = self->skeleton;
        float sx, sy;
        SkeletonScale(self, &sx, &sy);
        // Dividing out the skeleton scale undoes the root case above; for example sx 2 and a 2 at
        // rotation 0 give back scaleX 1.
        float a = self->a / sx, b = self->b / sy, c = self->c / sx, d = self->d / sy;
        self->ax = (self->worldX - skeleton->x) / sx;
        self->ay = (self->worldY - skeleton->y) / sy;
        self->arotation = std::atan2(c, a) * kSpineRadDeg;
        self->ascaleX = std::sqrt(a * a + c * c);
        self->ascaleY = std::sqrt(b * b + d * d);
        self->ashearX = 0;
        // shearY is the angle by which the y axis departs from perpendicular to the x axis, and
        // shearX is always recovered as 0.
        self->ashearY = std::atan2(a * b + c * d, a * d - b * c) * kSpineRadDeg;
        return;
    }
    float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    // pid is the inverse of the parent's determinant; the inverse matrix is built from it and the
    // swapped diagonal.
    float pid = 1 / (pa * pd - pb * pc);
    float dx = self->worldX - parent->worldX, dy = self->worldY - parent->worldY;
    // The world offset from the parent is mapped through the parent's inverse, which gives the
    // local position.
    self->ax = dx * pd * pid - dy * pb * pid;
    self->ay = dy * pa * pid - dx * pc * pid;
    float ia = pid * pd, id = pid * pa, ib = pid * pb, ic = pid * pc;
    // r is the parent's inverse times the bone's world matrix, which is the bone's local matrix to
    // be split into scale, rotation and shear.
    float ra = ia * self->a - ib * self->c;
    float rb = ia * self->b - ib * self->d;
    float rc = id * self->c - ic * self->a;
    float rd = id * self->d - ic * self->b;
    self->ashearX = 0;
    self->ascaleX = std::sqrt(ra * ra + rc * rc);
    // With a collapsed local x axis, scaleX becomes 0, and the rotation and scaleY come from the y
    // axis alone.
    if (self->ascaleX > 0.0001f) {
        float det = ra * rd - rb * rc;
        // Dividing the determinant by scaleX signs scaleY, so a mirrored local matrix shows up as
        // a negative y scale.
        self->ascaleY = det / self->ascaleX;
        self->ashearY = std::atan2(ra * rb + rc * rd, det) * kSpineRadDeg;
        self->arotation = std::atan2(rc, ra) * kSpineRadDeg;
    } else {
        self->ascaleX = 0;
        self->ascaleY = std::sqrt(rb * rb + rd * rd);
        self->ashearY = 0;
        self->arotation = 90 - std::atan2(rd, rb) * kSpineRadDeg;
    }
}

void Bone_WorldToLocal(const Bone* self, float worldX, float worldY, float* localX, float* localY) {
    // Applies the inverse of the world matrix to the offset from the bone's world position.
    float invDet = 1 / (self->a * self->d - self->b * self->c);
    float x = worldX - self->worldX, y = worldY - self->worldY;
    *localX = x * self->d * invDet - y * self->b * invDet;
    *localY = y * self->a * invDet - x * self->c * invDet;
}

// The bone's world matrix and position applied to a point in its local space.
void Bone_LocalToWorld(const Bone* self, float localX, float localY, float* worldX, float* worldY) {
    *worldX = localX * self->a + localY * self->b + self->worldX;
    *worldY = localX * self->c + localY * self->d + self->worldY;
}

float Bone_WorldToLocalRotation(const Bone* self, float worldRotation) {
    float s = std::sin(worldRotation * kSpineDegRad), co = std::cos(worldRotation * kSpineDegRad);
    // The world direction goes through the adjugate of the world matrix into the bone's frame, and
    // the bone's rotation minus its x shear is added back.
    return std::atan2(self->a * s - self->c * co, self->d * co - self->b * s) * kSpineRadDeg + self->rotation -
           self->shearX;
}

float Bone_LocalToWorldRotation(const Bone* self, float localRotation) {
    float r = (localRotation - (self->rotation - self->shearX)) * kSpineDegRad;
    float s = std::sin(r), co = std::cos(r);
    // Inverse of the above: the local angle without the bone's rotation and x shear is mapped
    // through the world matrix.
    return std::atan2(co * self->c + s * self->d, co * self->a + s * self->b) * kSpineRadDeg;
}

void Bone_RotateWorld(Bone* self, float degrees) {
    float a = self->a, b = self->b, c = self->c, d = self->d;
    float co = std::cos(degrees * kSpineDegRad), s = std::sin(degrees * kSpineDegRad);
    // Multiplies the matrix on the left by a rotation, which turns both axes and leaves the world
    // position alone.
    self->a = co * a - s * c;
    self->b = co * b - s * d;
    self->c = s * a + co * c;
    self->d = s * b + co * d;
    // The applied transform no longer matches, so a later local solve needs
    // Bone_UpdateAppliedTransform first.
    self->appliedValid = 0;
}

// The world angle of the bone's x axis, the first matrix column (a, c).
float Bone_GetWorldRotationX(const Bone* self) { return std::atan2(self->c, self->a) * kSpineRadDeg; }

float Bone_GetWorldRotationY(const Bone* self) { return std::atan2(self->d, self->b) * kSpineRadDeg; }

// World scales are the lengths of the matrix columns, so shear and reflection do not show in them.
float Bone_GetWorldScaleX(const Bone* self) { return std::sqrt(self->a * self->a + self->c * self->c); }

float Bone_GetWorldScaleY(const Bone* self) { return std::sqrt(self->b * self->b + self->d * self->d); }
