// Instance motion: the polar pair (direction, speed) and the Cartesian pair
// (hspeed, vspeed) kept in step, friction and gravity, and paths.
#include <cmath>

#include "engine/instance/collision.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_path_source.h"

namespace {

// Keeps an instance's polar motion (direction in degrees, speed) and its components (hspeed,
// vspeed) in step. Each setter writes one side and rebuilds the other through ComputeComponents or
// ComputeDirectionSpeed, and both of those mark the box and collision state as changed. Paths are
// read through the source that Instance_SetPathSource installs. StartPath fills the instance's
// path block, and each UpdatePath call advances it and turns the new point into a SetPosition.
// Angles follow screen axes, where y grows downward, so the vertical component is minus the sine.
constexpr float kPi = 3.1415927f;

// While this is null, PathUsable is false for every index, so StartPath clears pathIndex and
// UpdatePath returns false.
const InstancePathSource* g_Paths = nullptr;

// Within 0.0001 of an integer: that integer.
float Snap(float v) {
    // Trims the error of float trigonometry: the cosine of 90 degrees times a speed gives a tiny
    // nonzero value rather than 0, and this turns it into 0.
    const float r = std::nearbyint(v);
    return std::fabs(v - r) < 0.0001f ? r : v;
}

float Radians(float degrees) { return degrees * kPi / 180.0f; }

void InstanceMotionBoundsChanged(CInstance* inst) {
    inst->flags |= InstanceFlag::BBoxDirty;
    Collision_MarkDirty(inst);
}

bool PathUsable(int32_t path) { return g_Paths && g_Paths->exists(path) && g_Paths->length(path) > 0.0; }

void PathPoint(int32_t path, float position, float* px, float* py, float* factor) {
    float f = 100.0f;
    g_Paths->position(path, position, px, py, factor ? factor : &f);
}

}  // namespace

void Instance_SetPathSource(const InstancePathSource* source) { g_Paths = source; }

void CInstance::ComputeComponents() {
    const float r = Radians(direction);
    hspeed = Snap(std::cos(r) * speed);
    vspeed = Snap(-std::sin(r) * speed);
    InstanceMotionBoundsChanged(this);
}

void CInstance::ComputeDirectionSpeed() {
    const float h = hspeed, v = vspeed;
    float a;
    if (h != 0.0f) {
        // Example: h 3, v -3 gives atan2 -45, so 45 (up and right); h -3, v 3 gives 135, so 360 -
        // 135 = 225 (down and left). A zero h takes the branches below instead.
        a = std::atan2(v, h) * 180.0f / kPi;
        a = a <= 0.0f ? -a : 360.0f - a;
    } else if (v > 0.0f) {
        a = 270.0f;
    } else if (v < 0.0f) {
        a = 90.0f;
    } else {
        a = 0.0f;
    }
    direction = std::fmod(Snap(a), 360.0f);
    // Speed always comes out non-negative, so a negative speed set through SetSpeed turns into the
    // opposite direction here.
    speed = Snap(std::sqrt(h * h + v * v));
    InstanceMotionBoundsChanged(this);
}

void CInstance::SetDirection(float value) {
    direction = std::fmod(value, 360.0f);
    ComputeComponents();
}

void CInstance::SetSpeed(float value) {
    if (value == speed) return;
    speed = value;
    ComputeComponents();
}

void CInstance::SetHSpeed(float value) {
    if (value == hspeed) return;
    hspeed = value;
    ComputeDirectionSpeed();
}

void CInstance::SetVSpeed(float value) {
    if (value == vspeed) return;
    vspeed = value;
    ComputeDirectionSpeed();
}

void CInstance::AddMotion(float dir, float spd) {
    const float r = Radians(dir);
    hspeed += std::cos(r) * spd;
    vspeed -= std::sin(r) * spd;
    ComputeDirectionSpeed();
}

void CInstance::ApplyFrictionAndGravity() {
    if (friction != 0.0f && speed != 0.0f) {
        const float n = speed > 0.0f ? speed - friction : speed + friction;
        // Crossing zero stops the instance rather than reversing it: speed 0.5 with friction 1
        // gives -0.5, so speed becomes 0.
        if ((speed > 0.0f && n < 0.0f) || (speed < 0.0f && n > 0.0f)) {
            speed = 0.0f;
            ComputeComponents();
        } else if (n != speed) {
            speed = n;
            ComputeComponents();
        }
    }
    if (gravity != 0.0f) {
        const float r = Radians(gravityDirection);
        hspeed += std::cos(r) * gravity;
        vspeed -= std::sin(r) * gravity;
        ComputeDirectionSpeed();
    }
}

void CInstance::StartPath(int32_t path, bool relative, int32_t endAction, float pathSpeed, float scale,
                          float orientation) {
    InstancePathTimeline* p = PathTimeline();
    // This is written before any check, so a negative path simply ends the current one.
    p->pathIndex = path;
    if (path < 0) return;
    if (!PathUsable(path)) {
        p->pathIndex = -1;
        return;
    }
    p->pathSpeed = pathSpeed;
    // A negative speed runs the path backwards from its end.
    p->pathPosition = pathSpeed >= 0.0f ? 0.0f : 1.0f;
    p->pathPositionPrevious = p->pathPosition;
    p->pathScale = scale;
    if (scale < 0.0f) {
        p->pathIndex = -1;
        return;
    }
    p->pathOrientation = orientation;
    p->pathEndAction = endAction;
    if (relative) {
        p->pathStartX = x;
        p->pathStartY = y;
    } else {
        float px, py;
        PathPoint(path, pathSpeed >= 0.0f ? 0.0f : 1.0f, &px, &py, nullptr);
        SetPosition(px, py);
        // SetPosition may not have made the block anew, but read it again
        // all the same: nothing else owns it.
        p = PathTimeline();
        // With the start at point 0, UpdatePath's offset from point 0 plus this start gives the
        // path's own coordinates at scale 1 and orientation 0.
        PathPoint(path, 0.0f, &p->pathStartX, &p->pathStartY, nullptr);
    }
}

bool CInstance::UpdatePath() {
    InstancePathTimeline* p = pathTimeline;
    if (!p || !PathUsable(p->pathIndex)) return false;
    const int32_t path = p->pathIndex;
    const float length = static_cast<float>(g_Paths->length(path));
    float px, py, factor = 100.0f;
    PathPoint(path, p->pathPosition, &px, &py, &factor);
    // Example: length 200, speed 4, scale 1 and factor 100 add 0.02 a step; scale 2 halves that,
    // because the path is twice as long on screen.
    float position = p->pathPosition + (factor / (p->pathScale * 100.0f)) * p->pathSpeed / length;
    if (std::isnan(position)) position = p->pathPosition;  // a scale of 0 at no speed
    position = position < 0.0f ? 0.0f : (position > 1.0f ? 1.0f : position);
    p->pathPosition = position;

    const float o = Radians(p->pathOrientation);
    const float co = std::cos(o), so = std::sin(o);
    bool ended = false;
    if (position == 0.0f || position == 1.0f) {
        // ended holds for any nonzero speed at an end, while the actions below act only when the
        // motion points out of the path.
        ended = p->pathSpeed != 0.0f;
        const bool atStartBackwards = position == 0.0f && p->pathSpeed < 0.0f;
        const bool atEndForwards = position == 1.0f && p->pathSpeed > 0.0f;
        switch (p->pathEndAction) {
            case 0:
                if (atStartBackwards || atEndForwards) p->pathIndex = -1;
                break;
            case 1:
                if (atStartBackwards) p->pathPosition = 1.0f;
                if (atEndForwards) p->pathPosition = 0.0f;
                break;
            case 2: {
                float x0, y0, x1, y1;
                PathPoint(path, 0.0f, &x0, &y0, nullptr);
                PathPoint(path, 1.0f, &x1, &y1, nullptr);
                const float dx = x1 - x0, dy = y1 - y0;
                // The vector from the path's first point to its last, turned and scaled as below,
                // moves the start so that the next lap begins where this one ended.
                const float ddx = (co * dx + so * dy) * p->pathScale;
                const float ddy = (co * dy - so * dx) * p->pathScale;
                if (atStartBackwards) {
                    p->pathStartX -= ddx;
                    p->pathStartY -= ddy;
                    p->pathPosition = 1.0f;
                }
                if (atEndForwards) {
                    p->pathStartX += ddx;
                    p->pathStartY += ddy;
                    p->pathPosition = 0.0f;
                }
                break;
            }
            case 3:
                if (atStartBackwards) p->pathSpeed = std::fabs(p->pathSpeed);
                if (atEndForwards) p->pathSpeed = -std::fabs(p->pathSpeed);
                break;
            default:
                p->pathPosition = 1.0f;
                p->pathIndex = -1;
                break;
        }
    }

    float x0, y0;
    PathPoint(path, 0.0f, &x0, &y0, nullptr);
    PathPoint(path, p->pathPosition, &px, &py, nullptr);
    px -= x0;
    py -= y0;
    // Example: orientation 90 gives co 0 and so 1, so a point 10 right of point 0 lands 10 above
    // the start.
    const float tx = (co * px + so * py) * p->pathScale + p->pathStartX;
    const float ty = (co * py - so * px) * p->pathScale + p->pathStartY;
    if (tx - x != hspeed) {
        hspeed = tx - x;
        ComputeDirectionSpeed();
    }
    if (ty - y != vspeed) {
        vspeed = ty - y;
        ComputeDirectionSpeed();
    }
    // Routing the step through hspeed and vspeed leaves direction along the path. Zeroing speed
    // then clears the components too, so only SetPosition moves the instance.
    if (speed != 0.0f) {
        speed = 0.0f;
        ComputeComponents();
    }
    SetPosition(tx, ty);
    return ended;
}
