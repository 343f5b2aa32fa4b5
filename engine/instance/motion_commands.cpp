// Motion commands on one instance: random places, snapping, contact with and
// escape from obstacles, bouncing and wrapping. Every move goes through
// SetPosition, so the box and the collision bookkeeping follow.
#include <cmath>

#include "engine/assets/sprite.h"
#include "engine/foundation/random.h"
#include "engine/instance/bounding_box.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_commands.h"
#include "engine/instance/instance_iterator.h"

namespace {

// Moves one instance directly: to a random free place, off obstacles in a bounce, into contact
// with or out of them along a direction, across room edges, toward a point, or onto a grid.
// Obstacle tests go through Clear, which asks PlaceFree (solids only) or PlaceEmpty (all
// instances), as the all argument chooses. MoveRandom uses PlaceFree alone.
constexpr float kPiF = 3.1415927f;

// The predicate a command works against: free of solids, or empty of all.
bool Clear(CInstance* i, float x, float y, bool all) {
    return all ? i->PlaceEmpty(kTargetAll, x, y) : i->PlaceFree(x, y);
}

int32_t StepCount(float maxDistance) {
    // A distance that isn't positive means up to 1000 one-pixel steps; a distance of 3.6 rounds to
    // 4 steps.
    return maxDistance > 0.0f ? static_cast<int32_t>(std::lrint(maxDistance)) : 1000;
}

}  // namespace

void CInstance::MoveRandom(int32_t hsnap, int32_t vsnap) {
    int32_t left = 0, top = 0;
    int32_t right = Instance_RoomWidth(), bottom = Instance_RoomHeight();
    if (Sprite_Exists(spriteIndex) || Sprite_Exists(maskIndex)) {
        Compute_BoundingBox(this, true);
        // The range keeps the box inside the room. For example, x 100, bboxLeft 84, bboxRight 116
        // and room width 640 give left 16 and right 624, so at its ends the box touches 0 or 640.
        left = static_cast<int32_t>(std::lrint(x - static_cast<float>(bboxLeft)));
        right = static_cast<int32_t>(std::lrint(static_cast<float>(Instance_RoomWidth()) + x - static_cast<float>(bboxRight)));
        top = static_cast<int32_t>(std::lrint(y - static_cast<float>(bboxTop)));
        bottom = static_cast<int32_t>(std::lrint(static_cast<float>(Instance_RoomHeight()) + y - static_cast<float>(bboxBottom)));
    }
    // A box as large as the room (or larger) leaves no range to draw from:
    // the only place is the range's start, never a draw modulo zero.
    const int32_t hrange = right - left, vrange = bottom - top;
    // After 100 tries with no free place, the instance stays where it is.
    for (int32_t attempt = 0; attempt < 100; ++attempt) {
        int32_t nx = left + (hrange > 0 ? Random_Int(hrange) : 0);
        int32_t ny = top + (vrange > 0 ? Random_Int(vrange) : 0);
        // Snapping here floors: 37 with hsnap 16 becomes 32.
        if (hsnap > 0) nx = hsnap * static_cast<int32_t>(std::floor(static_cast<float>(nx) / static_cast<float>(hsnap)));
        if (vsnap > 0) ny = vsnap * static_cast<int32_t>(std::floor(static_cast<float>(ny) / static_cast<float>(vsnap)));
        if (PlaceFree(static_cast<float>(nx), static_cast<float>(ny))) {
            SetPosition(static_cast<float>(nx), static_cast<float>(ny));
            return;
        }
    }
}

void CInstance::Bounce(bool advanced, bool all) {
    bool met = false;
    // An instance that already overlaps first steps back to its previous place.
    if (!Clear(this, x, y, all)) {
        SetPosition(xprevious, yprevious);
        met = true;
    }
    if (!advanced) {
        const bool h = Clear(this, x + hspeed, y, all);
        const bool v = Clear(this, x, y + vspeed, all);
        const bool d = Clear(this, x + hspeed, y + vspeed, all);
        // Both axes blocked, or only the diagonal (a corner hit), reverses both components;
        // otherwise only the blocked axis is reversed.
        if ((!h && !v) || (h && v && !d)) {
            SetHSpeed(-hspeed);
            SetVSpeed(-vspeed);
        } else if (!h) {
            SetHSpeed(-hspeed);
        } else if (!v) {
            SetVSpeed(-vspeed);
        }
        return;
    }
    // Mended: a direction that is not a finite number (or a huge one) was
    // rounded to a long and multiplied, which overflowed.
    const float d0 = std::nearbyint(direction / 10.0f) * 10.0f;
    auto probe = [&](float angle) {
        const float radians = angle * kPiF / 180.0f;
        const double px = static_cast<double>(x) + std::cos(static_cast<double>(radians)) * speed;
        const double py = static_cast<double>(y) - std::sin(static_cast<double>(radians)) * speed;
        return Clear(this, static_cast<float>(px), static_cast<float>(py), all);
    };
    // These values apply when no angle on that side is clear within 350 degrees.
    float a = d0 - 350.0f, b = d0 + 350.0f;
    // Searches from d0 clockwise in 10-degree steps for the first clear place at distance speed.
    for (int32_t k = 1; k <= 35; ++k) {
        const float angle = d0 - 10.0f * static_cast<float>(k);
        if (probe(angle)) {
            a = angle;
            break;
        }
        met = true;
    }
    for (int32_t k = 1; k <= 35; ++k) {
        const float angle = d0 + 10.0f * static_cast<float>(k);
        if (probe(angle)) {
            b = angle;
            break;
        }
        met = true;
    }
    // Mirrors d0 about the clear angles: d0 0 with clear angles at -40 and 40 gives -40 + 40 + 180
    // - 0 = 180, straight back.
    if (met) SetDirection(a + b + 180.0f - d0);
}

void CInstance::MoveContact(float dir, float maxDistance, bool all) {
    const int32_t steps = StepCount(maxDistance);
    // An instance that is already blocked doesn't move; otherwise it stops before the first
    // blocked one-pixel step.
    if (!Clear(this, x, y, all)) return;
    const float radians = dir * kPiF / 180.0f;
    const float dx = std::cos(radians), dy = -std::sin(radians);
    for (int32_t k = 0; k < steps; ++k) {
        const float nx = x + dx, ny = y + dy;
        if (!Clear(this, nx, ny, all)) return;
        SetPosition(nx, ny);
    }
}

void CInstance::MoveOutside(float dir, float maxDistance, bool all) {
    const int32_t steps = StepCount(maxDistance);
    const double radians = static_cast<double>(dir * kPiF / 180.0f);
    const float dx = static_cast<float>(std::cos(radians)), dy = static_cast<float>(-std::sin(radians));
    for (int32_t k = 0; k < steps && !Clear(this, x, y, all); ++k) SetPosition(x + dx, y + dy);
}

void CInstance::WrapByMotion(bool horizontal, bool vertical) {
    float w = 0.0f, h = 0.0f;
    if (const CSprite* s = Sprite_Data(spriteIndex)) {
        w = static_cast<float>(s->width) * imageXScale;
        h = static_cast<float>(s->height) * imageYScale;
    }
    const float roomW = static_cast<float>(Instance_RoomWidth()), roomH = static_cast<float>(Instance_RoomHeight());
    if (horizontal) {
        // Wrapping adds the scaled sprite width: with room width 640 and sprite width 32, x -1
        // moving left becomes 671.
        if (hspeed < 0.0f && x < 0.0f) SetPosition(x + roomW + w, y);
        if (hspeed > 0.0f && x >= roomW) SetPosition(x - roomW - w, y);
    }
    if (vertical) {
        if (vspeed < 0.0f && y < 0.0f) SetPosition(x, y + roomH + h);
        if (vspeed > 0.0f && y >= roomH) SetPosition(x, y - roomH - h);
    }
}

void CInstance::MoveTowardsPoint(float px, float py, float speed) {
    // The parameter speed hides the member. Example: from (0, 0) toward (30, 40) at 5, the
    // components become 30 and 40, then SetSpeed scales them to 3 and 4.
    SetHSpeed(px - x);
    SetVSpeed(py - y);
    SetSpeed(speed);
}

void CInstance::MoveSnap(float hsnap, float vsnap) {
    float nx = x, ny = y;
    // Rounds to the nearest multiple, unlike MoveRandom's floor: x 37 with hsnap 16 becomes 32,
    // and x 41 becomes 48.
    if (hsnap > 0.0f) nx = static_cast<float>(std::lrint(x / hsnap)) * hsnap;
    if (vsnap > 0.0f) ny = static_cast<float>(std::lrint(y / vsnap)) * vsnap;
    SetPosition(nx, ny);
}
