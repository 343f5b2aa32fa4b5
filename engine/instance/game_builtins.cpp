// The motion, collision, query, creation and activation builtins of the
// game-function family.
#include <cmath>
#include <vector>

#include "engine/data/ds_list.h"
#include "engine/foundation/game_header.h"
#include "engine/instance/bounding_box.h"
#include "engine/instance/collision/collision_query.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_builtins.h"
#include "engine/instance/instance_commands.h"
#include "engine/instance/instance_iterator.h"
#include "engine/instance/room_instances.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

namespace {

using Args = ScriptValue*;

// In object-model mode the result is a reference: Object kind holding the instance, or Null kind
// with a zeroed payload. Otherwise it is the numeric id, or the caller's none value, which is -4
// for finds and -1 for instance_create and instance_create_depth.
void SetInstanceResult(ScriptValue& result, CInstance* i, double none) {
    if (Header_State().objectModel) {
        if (i) {
            result.obj = i;
            result.flags = 0;
            result.kindWord = static_cast<uint32_t>(ValueKind::Object);
        } else {
            result.i64 = 0;
            result.flags = 0;
            result.kindWord = static_cast<uint32_t>(ValueKind::Null);
        }
        return;
    }
    result.setReal(i ? static_cast<double>(i->id) : none);
}

// Always numeric whatever the object model, with -4 when no instance was found.
void SetIdOrNoone(ScriptValue& result, CInstance* i) { result.setReal(i ? static_cast<double>(i->id) : -4.0); }

// --- Motion.

void F_MoveRandom(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    // The result is set first and the arguments are read even without a self, so a call with no
    // instance still returns undefined.
    result.setUndefined();
    const int32_t h = DVGI32(a, 0), v = DVGI32(a, 1);
    if (self) self->MoveRandom(h, v);
}

void F_PlaceSnapped(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    const double hs = DVGR(a, 0), vs = DVGR(a, 1);
    // With no self the answer is 0. A grid step of zero or less skips that axis. Example: x=33,
    // hs=16 gives lrint(2.0625)=2, and 33-32=1 is at least 0.001, so the result is not snapped.
    bool snapped = self != nullptr;
    if (self) {
        const double x = self->x, y = self->y;
        if (hs > 0.0 && std::fabs(x - static_cast<double>(std::lrint(x / hs)) * hs) >= 0.001) snapped = false;
        if (vs > 0.0 && std::fabs(y - static_cast<double>(std::lrint(y / vs)) * vs) >= 0.001) snapped = false;
    }
    result.setReal(snapped ? 1.0 : 0.0);
}

void F_MoveSnap(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    result.setUndefined();
    const float hs = DVGF(a, 0), vs = DVGF(a, 1);
    if (self) self->MoveSnap(hs, vs);
}

void F_MoveTowardsPoint(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    result.setUndefined();
    const float x = DVGF(a, 0), y = DVGF(a, 1), sp = DVGF(a, 2);
    if (self) self->MoveTowardsPoint(x, y, sp);
}

template <bool All>
void F_MoveBounce(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    result.setUndefined();
    const bool advanced = DVGB(a, 0);
    if (self) self->Bounce(advanced, All);
}

void F_MoveContact(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    result.setUndefined();
    const float dir = DVGF(a, 0);
    if (!self) return;
    // If the current spot is free, the instance moves until contact; otherwise it moves out of
    // overlap. Both use -1 as the maximum distance and false, the same flag the _solid forms pass.
    if (self->PlaceFree(self->x, self->y)) {
        self->MoveContact(dir, -1.0f, false);
    } else {
        self->MoveOutside(dir, -1.0f, false);
    }
}

template <bool All>
void F_MoveContactShape(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    result.setUndefined();
    const float dir = DVGF(a, 0), maxDistance = DVGF(a, 1);
    if (self) self->MoveContact(dir, maxDistance, All);
}

template <bool All>
void F_MoveOutside(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    result.setUndefined();
    const float dir = DVGF(a, 0), maxDistance = DVGF(a, 1);
    if (self) self->MoveOutside(dir, maxDistance, All);
}

void F_MoveWrap(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    result.setUndefined();
    const bool hor = DVGB(a, 0), vert = DVGB(a, 1);
    const float margin = DVGF(a, 2);
    if (!self) return;
    // Each side is checked on its own and the shift is the room size plus both margins. Example:
    // w=640, margin=10, x=-15 becomes -15+640+20=645, which is under 650, so the second check
    // leaves it alone.
    const float w = static_cast<float>(Instance_RoomWidth()), h = static_cast<float>(Instance_RoomHeight());
    if (hor) {
        if (self->x < -margin) self->SetPosition(self->x + w + 2.0f * margin, self->y);
        if (self->x > w + margin) self->SetPosition(self->x - w - 2.0f * margin, self->y);
    }
    if (vert) {
        if (self->y < -margin) self->SetPosition(self->x, self->y + h + 2.0f * margin);
        if (self->y > h + margin) self->SetPosition(self->x, self->y - h - 2.0f * margin);
    }
}

void F_MotionSet(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    result.setUndefined();
    const float dir = DVGF(a, 0), sp = DVGF(a, 1);
    if (!self) return;
    self->SetDirection(dir);
    self->SetSpeed(sp);
}

void F_MotionAdd(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    result.setUndefined();
    const float dir = DVGF(a, 0), sp = DVGF(a, 1);
    if (self) self->AddMotion(dir, sp);
}

void F_DistanceToPoint(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    const double x = DVGR(a, 0), y = DVGR(a, 1);
    if (!self) {
        result.setReal(0.0);
        return;
    }
    // The box is refreshed before use. The distance is from the point to the nearest box edge, and
    // zero inside the box. Example: box x 0..10 with x=13 and y inside gives dx=3, result 3.
    Compute_BoundingBox(self, true);
    const double l = self->bboxLeft, r = self->bboxRight, t = self->bboxTop, b = self->bboxBottom;
    const double dx = x < l ? x - l : (x > r ? x - r : 0.0);
    const double dy = y < t ? y - t : (y > b ? y - b : 0.0);
    result.setReal(std::sqrt(dx * dx + dy * dy));
}

void F_DistanceToObject(ScriptValue& result, CInstance* self, CInstance* other, int, Args a) {
    const int32_t target = DVGI32(a, 0);
    // Returned unchanged when there is no self or when no other active instance matches the
    // target.
    float best = 1000000.0f;
    if (self) {
        InstanceIterator it;
        for (it.Begin(target, self, other); CInstance* i = it.Get(); it.Next()) {
            // The caller itself and inactive instances are never measured. Both boxes are
            // recomputed for each candidate before the gaps are taken.
            if (i == self || !i->IsActive()) continue;
            Compute_BoundingBox(self, true);
            Compute_BoundingBox(i, true);
            // Mended: the gaps and their squares overflowed the int range
            // for boxes far apart (a box beyond the room reads as INT32_MIN);
            // the gaps are taken in 64 bits and squared in double precision.
            int64_t gx = 0, gy = 0;
            // The gap on an axis stays zero when the boxes overlap on it, so boxes that touch or
            // overlap give distance 0.
            if (self->bboxRight < i->bboxLeft) {
                gx = int64_t{self->bboxRight} - i->bboxLeft;
            } else if (i->bboxRight < self->bboxLeft) {
                gx = int64_t{self->bboxLeft} - i->bboxRight;
            }
            if (self->bboxBottom < i->bboxTop) {
                gy = int64_t{self->bboxBottom} - i->bboxTop;
            } else if (i->bboxBottom < self->bboxTop) {
                gy = int64_t{self->bboxTop} - i->bboxBottom;
            }
            const double squares = static_cast<double>(gx) * gx + static_cast<double>(gy) * gy;
            const float d = std::sqrt(static_cast<float>(squares));
            if (d < best) best = d;
        }
    }
    result.setReal(best);
}

void F_PathStart(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    result.setUndefined();
    const int32_t path = DVGI32(a, 0);
    const float sp = DVGF(a, 1);
    const int32_t endAction = DVGI32(a, 2);
    const bool absolute = DVGB(a, 3);
    // The relative flag is the inverse of the script's absolute argument; the last two values are
    // fixed.
    if (self) self->StartPath(path, !absolute, endAction, sp, 1.0f, 0.0f);
}

void F_PathEnd(ScriptValue& result, CInstance* self, CInstance*, int, Args) {
    result.setUndefined();
    // Path -1 with zero speed is what this builtin uses to end the current path.
    if (self) self->StartPath(-1, false, 0, 0.0f, 1.0f, 0.0f);
}

// --- Place queries.

void F_PlaceFree(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    const float x = DVGF(a, 0), y = DVGF(a, 1);
    // With no self, place_free answers 0; place_empty below answers 1.
    result.setReal(self && self->PlaceFree(x, y) ? 1.0 : 0.0);
}

void F_PlaceEmpty(ScriptValue& result, CInstance* self, CInstance*, int argc, Args a) {
    const float x = DVGF(a, 0), y = DVGF(a, 1);
    // The optional third argument defaults to every instance.
    const int32_t target = argc >= 3 ? DVGI32(a, 2) : kTargetAll;
    result.setReal(!self || self->PlaceEmpty(target, x, y) ? 1.0 : 0.0);
}

// -1 and -2 name the caller and the other instance for the meeting queries.
int32_t TranslateTarget(int32_t target, CInstance* self, CInstance* other) {
    if (target == kTargetSelf) return self ? self->id : kTargetNoone;
    if (target == kTargetOther) return other ? other->id : kTargetNoone;
    // Any other value, such as an object index or an instance id, passes through unchanged.
    return target;
}

void F_PlaceMeeting(ScriptValue& result, CInstance* self, CInstance* other, int, Args a) {
    const float x = DVGF(a, 0), y = DVGF(a, 1);
    const int32_t target = TranslateTarget(DVGI32(a, 2), self, other);
    result.setReal(self && target != kTargetNoone && self->PlaceMeeting(target, x, y) ? 1.0 : 0.0);
}

void F_PositionEmpty(ScriptValue& result, CInstance*, CInstance*, int, Args a) {
    const float x = DVGF(a, 0), y = DVGF(a, 1);
    // No self is passed, so the caller counts as an occupant of the point.
    result.setReal(Instance_QueryPosition(kTargetAll, nullptr, x, y) == nullptr ? 1.0 : 0.0);
}

void F_PositionMeeting(ScriptValue& result, CInstance* self, CInstance* other, int, Args a) {
    const float x = DVGF(a, 0), y = DVGF(a, 1);
    // The first two arguments are read twice, as floats and as int32, and both forms go to the
    // query.
    const int32_t ix = DVGI32(a, 0), iy = DVGI32(a, 1);
    const int32_t target = TranslateTarget(DVGI32(a, 2), self, other);
    result.setBool(target != kTargetNoone && Instance_PositionMeeting(target, x, y, ix, iy));
}

// --- Shape queries and their list forms.

using ShapeQuery = CInstance* (*)(CInstance*, int32_t, bool, bool, InstanceResults*, float, float, float, float);

// The point form ignores the last two shape slots.
CInstance* PointQuery(CInstance* self, int32_t t, bool p, bool n, InstanceResults* l, float x, float y, float, float) {
    return Collision_QueryPoint(self, t, p, n, l, x, y);
}
CInstance* CircleQuery(CInstance* self, int32_t t, bool p, bool n, InstanceResults* l, float x, float y, float r,
                       float) {
    // The circle is passed as the ellipse inside its bounding square, x-r..x+r by y-r..y+r.
    return Collision_QueryEllipse(self, t, p, n, l, x - r, y - r, x + r, y + r);
}

// The shape's coordinates come first; then obj, prec, notme (and list,
// ordered). `coordinates` is how many; sort point per form.
enum class SortPoint { First, Centre };

template <ShapeQuery Query, int Coordinates>
void F_Collision(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    // Unused coordinate slots stay zero. The remaining arguments follow the coordinates; for
    // collision_circle (3 coordinates), obj is a[3], prec a[4] and notme a[5], which makes the
    // registered count 6.
    float c[4] = {0, 0, 0, 0};
    for (int k = 0; k < Coordinates; ++k) c[k] = DVGF(a, k);
    const int32_t target = DVGI32(a, Coordinates);
    const bool precise = DVGB(a, Coordinates + 1), notMe = DVGB(a, Coordinates + 2);
    SetIdOrNoone(result, Query(self, target, precise, notMe, nullptr, c[0], c[1], c[2], c[3]));
}

template <ShapeQuery Query, int Coordinates, SortPoint Sort>
void F_CollisionList(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    float c[4] = {0, 0, 0, 0};
    for (int k = 0; k < Coordinates; ++k) c[k] = DVGF(a, k);
    const int32_t target = DVGI32(a, Coordinates);
    const bool precise = DVGB(a, Coordinates + 1), notMe = DVGB(a, Coordinates + 2);
    // The list handle and the ordered flag come right after notme, at Coordinates+3 and
    // Coordinates+4.
    const int32_t handle = DVGI32(a, Coordinates + 3);
    const bool ordered = DVGB(a, Coordinates + 4);
    result.setUndefined();
    CDS_List* list = DsList_Get(handle);
    // An unknown list handle leaves the result undefined and runs no query.
    if (!list) return;
    InstanceResults found;
    Query(self, target, precise, notMe, &found, c[0], c[1], c[2], c[3]);
    // Rectangle and ellipse sort from the centre of their two corners, for example (50,25) for
    // 0,0,100,50. Point and circle sort from their first pair, the point or the centre, and line
    // sorts from its start.
    const float sx = Sort == SortPoint::Centre ? (c[0] + c[2]) / 2.0f : c[0];
    const float sy = Sort == SortPoint::Centre ? (c[1] + c[3]) / 2.0f : c[1];
    Query_AppendResults(found, list, ordered, sx, sy);
    // The count is of instances found, whatever the list held before.
    result.setReal(static_cast<double>(found.size()));
}

// --- Instance queries.

void F_InstancePosition(ScriptValue& result, CInstance*, CInstance*, int, Args a) {
    const float x = DVGF(a, 0), y = DVGF(a, 1);
    // The target is the third argument, and no self is given to the query.
    SetIdOrNoone(result, Instance_QueryPosition(DVGI32(a, 2), nullptr, x, y));
}

void F_InstancePlace(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    const float x = DVGF(a, 0), y = DVGF(a, 1);
    const int32_t target = DVGI32(a, 2);
    SetIdOrNoone(result, self ? self->InstancePlace(target, nullptr, x, y) : nullptr);
}

template <bool Place>
void F_InstanceAtList(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    const float x = DVGF(a, 0), y = DVGF(a, 1);
    const int32_t target = DVGI32(a, 2), handle = DVGI32(a, 3);
    const bool ordered = DVGB(a, 4);
    result.setUndefined();
    CDS_List* list = DsList_Get(handle);
    if (!list) return;
    InstanceResults found;
    if (Place) {
        // With no self, nothing is added and the result is 0.
        if (self) self->InstancePlace(target, &found, x, y);
    } else {
        Instance_QueryPosition(target, &found, x, y);
    }
    Query_AppendResults(found, list, ordered, x, y);
    result.setReal(static_cast<double>(found.size()));
}

template <bool Nearest>
void F_InstanceByDistance(ScriptValue& result, CInstance*, CInstance*, int, Args a) {
    const float x = DVGF(a, 0), y = DVGF(a, 1);
    const int32_t target = DVGI32(a, 2);
    SetIdOrNoone(result, Nearest ? Instance_Nearest(target, x, y) : Instance_Furthest(target, x, y));
}

void F_InstanceFind(ScriptValue& result, CInstance* self, CInstance* other, int, Args a) {
    const int32_t target = DVGI32(a, 0), n = DVGI32(a, 1);
    CInstance* found = nullptr;
    // A negative n finds nothing. Counting is zero-based over active instances only, so n=2 gives
    // the third active one, and the result is -4 or null when there is none.
    if (n >= 0) {
        int32_t k = 0;
        InstanceIterator it;
        for (it.Begin(target, self, other); CInstance* i = it.Get(); it.Next()) {
            if (!i->IsActive()) continue;
            if (k++ == n) {
                found = i;
                break;
            }
        }
    }
    SetInstanceResult(result, found, -4.0);
}

void F_InstanceExists(ScriptValue& result, CInstance* self, CInstance* other, int, Args a) {
    result.setReal(Instance_Exists(self, other, DVGI32(a, 0)) ? 1.0 : 0.0);
}

void F_InstanceNumber(ScriptValue& result, CInstance* self, CInstance* other, int, Args a) {
    result.setReal(static_cast<double>(Instance_Number(self, other, DVGI32(a, 0))));
}

void F_InstanceIdGet(ScriptValue& result, CInstance*, CInstance*, int, Args a) {
    const int32_t n = DVGI32(a, 0);
    // Preset to -4 so every early return and a short list both yield noone.
    result.setReal(-4.0);
    CRoomInstances* room = Room_CurrentInstances;
    // n must lie in 0..activeCount-1. The walk follows next links from the first active instance
    // and also stops if a link runs out.
    if (!room || n < 0 || n >= room->activeCount) return;
    CInstance* i = room->activeFirst;
    for (int32_t k = 0; k < n && i != nullptr; ++k) i = i->next;
    if (i) result.setReal(static_cast<double>(i->id));
}

// --- Creating, destroying and changing.

void F_InstanceCreate(ScriptValue& result, CInstance*, CInstance*, int, Args a) {
    const float x = DVGF(a, 0), y = DVGF(a, 1);
    SetInstanceResult(result, Instance_Create(DVGI32(a, 2), x, y), -1.0);
}

void F_InstanceCreateDepth(ScriptValue& result, CInstance*, CInstance*, int, Args a) {
    const float x = DVGF(a, 0), y = DVGF(a, 1), depth = DVGF(a, 2);
    SetInstanceResult(result, Instance_CreateDepth(DVGI32(a, 3), depth, x, y), -1.0);
}

void F_InstanceCreateLayer(ScriptValue& result, CInstance*, CInstance*, int, Args a) {
    const float x = DVGF(a, 0), y = DVGF(a, 1);
    const int32_t object = DVGI32(a, 3);
    // The layer argument a[2] may be a layer-name string or a numeric layer id; the object index
    // is a[3].
    CInstance* made = a[2].is(ValueKind::String) ? Instance_CreateLayerByName(object, DVGS(a, 2), x, y)
                                                 : Instance_CreateLayer(object, DVGI32(a, 2), x, y);
    SetInstanceResult(result, made, -4.0);
}

void F_InstanceCopy(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    const bool events = DVGB(a, 0);
    // Always a number, whatever the object model, and the copy is made even when self is null.
    result.setReal(static_cast<double>(Instance_Copy(self, events)));
}

void F_InstanceChange(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    result.setUndefined();
    const int32_t object = DVGI32(a, 0);
    const bool events = DVGB(a, 1);
    if (self) Instance_Change(self, object, events);
}

void F_InstanceDestroy(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args a) {
    result.setUndefined();
    // The raw argument count and array are passed through, matching the -1 (any count)
    // registration below.
    Instance_Destroy(self, other, argc, a);
}

void F_PositionDestroy(ScriptValue& result, CInstance*, CInstance*, int, Args a) {
    result.setUndefined();
    const float x = DVGF(a, 0), y = DVGF(a, 1);
    Instance_DestroyAtPosition(x, y);
}

void F_PositionChange(ScriptValue& result, CInstance*, CInstance*, int, Args a) {
    result.setUndefined();
    const float x = DVGF(a, 0), y = DVGF(a, 1);
    const int32_t object = DVGI32(a, 2);
    const bool events = DVGB(a, 3);
    Instance_ChangeAtPosition(x, y, object, events);
}

// --- Activation.

void F_DeactivateAll(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    result.setUndefined();
    Instance_DeactivateAll(self, DVGB(a, 0));
}

void F_DeactivateObject(ScriptValue& result, CInstance* self, CInstance* other, int, Args a) {
    result.setUndefined();
    Instance_DeactivateObject(self, other, DVGI32(a, 0));
}

void F_DeactivateRegion(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    result.setUndefined();
    const float l = DVGF(a, 0), t = DVGF(a, 1), w = DVGF(a, 2), h = DVGF(a, 3);
    const bool inside = DVGB(a, 4), notMe = DVGB(a, 5);
    Instance_DeactivateRegion(self, l, t, w, h, inside, notMe);
}

// The numbers of the first row of an array argument; none for other kinds.
std::vector<double> FirstRow(ScriptValue* v) {
    // Only row 0 is read. A non-array, a null array or one with no rows gives an empty vector, and
    // each element goes through ScriptValue_ToReal.
    std::vector<double> out;
    if (!v->is(ValueKind::Array) || !v->arr || v->arr->rowCount <= 0) return out;
    const RefArrayRow& row = v->arr->rows[0];
    for (int32_t k = 0; k < row.length; ++k) out.push_back(ScriptValue_ToReal(&row.values[k]));
    return out;
}

void F_DeactivateRegionSpecial(ScriptValue& result, CInstance* self, CInstance*, int, Args a) {
    result.setUndefined();
    const float l = DVGF(a, 0), t = DVGF(a, 1), w = DVGF(a, 2), h = DVGF(a, 3);
    const bool inside = DVGB(a, 4), notMe = DVGB(a, 5);
    const std::vector<double> keep = FirstRow(&a[6]);
    const std::vector<double> force = FirstRow(&a[7]);
    // The vectors live until this call returns, so their data pointers stay valid for it; an empty
    // vector passes a count of 0.
    Instance_DeactivateRegionSpecial(self, l, t, w, h, inside, notMe, keep.data(), static_cast<int32_t>(keep.size()),
                                     force.data(), static_cast<int32_t>(force.size()));
}

void F_ActivateAll(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.setUndefined();
    Instance_ActivateAll();
}

void F_ActivateObject(ScriptValue& result, CInstance* self, CInstance* other, int, Args a) {
    result.setUndefined();
    Instance_ActivateObject(self, other, DVGI32(a, 0));
}

void F_ActivateRegion(ScriptValue& result, CInstance*, CInstance*, int, Args a) {
    result.setUndefined();
    const float l = DVGF(a, 0), t = DVGF(a, 1), w = DVGF(a, 2), h = DVGF(a, 3);
    Instance_ActivateRegion(l, t, w, h, DVGB(a, 4));
}

}  // namespace

void InstanceBuiltins_RegisterMotion() {
    // The third argument is the script argument count, and -1 means any count.
    Function_Register("move_random", F_MoveRandom, 2);
    Function_Register("place_free", F_PlaceFree, 2);
    Function_Register("place_empty", F_PlaceEmpty, 2);
    Function_Register("place_meeting", F_PlaceMeeting, 3);
    Function_Register("place_snapped", F_PlaceSnapped, 2);
    Function_Register("move_snap", F_MoveSnap, 2);
    Function_Register("move_towards_point", F_MoveTowardsPoint, 3);
    Function_Register("move_contact", F_MoveContact, 1);
    Function_Register("move_contact_solid", F_MoveContactShape<false>, 2);
    Function_Register("move_contact_all", F_MoveContactShape<true>, 2);
    Function_Register("move_outside_solid", F_MoveOutside<false>, 2);
    Function_Register("move_outside_all", F_MoveOutside<true>, 2);
    Function_Register("move_bounce", F_MoveBounce<false>, 1);
    // move_bounce and move_bounce_solid share the solid-only (false) instantiation.
    Function_Register("move_bounce_solid", F_MoveBounce<false>, 1);
    Function_Register("move_bounce_all", F_MoveBounce<true>, 1);
    Function_Register("move_wrap", F_MoveWrap, 3);
    Function_Register("motion_set", F_MotionSet, 2);
    Function_Register("motion_add", F_MotionAdd, 2);
    Function_Register("distance_to_point", F_DistanceToPoint, 2);
    Function_Register("distance_to_object", F_DistanceToObject, 1);
    Function_Register("path_start", F_PathStart, 4);
    Function_Register("path_end", F_PathEnd, 0);
}

void InstanceBuiltins_RegisterQueries() {
    // Each shape form takes its coordinates plus obj, prec and notme, and each list form adds a
    // list handle and the ordered flag.
    Function_Register("collision_point", F_Collision<PointQuery, 2>, 5);
    Function_Register("collision_point_list", F_CollisionList<PointQuery, 2, SortPoint::First>, 7);
    Function_Register("collision_rectangle", F_Collision<Collision_QueryRectangle, 4>, 7);
    Function_Register("collision_rectangle_list", F_CollisionList<Collision_QueryRectangle, 4, SortPoint::Centre>, 9);
    Function_Register("collision_circle", F_Collision<CircleQuery, 3>, 6);
    Function_Register("collision_circle_list", F_CollisionList<CircleQuery, 3, SortPoint::First>, 8);
    Function_Register("collision_ellipse", F_Collision<Collision_QueryEllipse, 4>, 7);
    Function_Register("collision_ellipse_list", F_CollisionList<Collision_QueryEllipse, 4, SortPoint::Centre>, 9);
    Function_Register("collision_line", F_Collision<Collision_QueryLine, 4>, 7);
    Function_Register("collision_line_list", F_CollisionList<Collision_QueryLine, 4, SortPoint::First>, 9);
    Function_Register("instance_find", F_InstanceFind, 2);
    Function_Register("instance_exists", F_InstanceExists, 1);
    Function_Register("instance_number", F_InstanceNumber, 1);
    Function_Register("instance_position", F_InstancePosition, 3);
    Function_Register("instance_position_list", F_InstanceAtList<false>, 5);
    Function_Register("instance_nearest", F_InstanceByDistance<true>, 3);
    Function_Register("instance_furthest", F_InstanceByDistance<false>, 3);
    Function_Register("instance_place", F_InstancePlace, 3);
    Function_Register("instance_place_list", F_InstanceAtList<true>, 5);
    Function_Register("instance_create", F_InstanceCreate, 3);
    Function_Register("instance_create_depth", F_InstanceCreateDepth, 4);
    Function_Register("instance_create_layer", F_InstanceCreateLayer, 4);
    Function_Register("instance_copy", F_InstanceCopy, 1);
    Function_Register("instance_change", F_InstanceChange, 2);
    Function_Register("instance_destroy", F_InstanceDestroy, -1);
    Function_Register("position_empty", F_PositionEmpty, 2);
    Function_Register("position_meeting", F_PositionMeeting, 3);
    Function_Register("position_destroy", F_PositionDestroy, 2);
    Function_Register("position_change", F_PositionChange, 4);
    Function_Register("instance_id_get", F_InstanceIdGet, 1);
    Function_Register("instance_deactivate_all", F_DeactivateAll, 1);
    Function_Register("instance_deactivate_object", F_DeactivateObject, 1);
    Function_Register("instance_deactivate_region", F_DeactivateRegion, 6);
    Function_Register("instance_activate_all", F_ActivateAll, 0);
    Function_Register("instance_activate_object", F_ActivateObject, 1);
    Function_Register("instance_activate_region", F_ActivateRegion, 5);
    Function_Register("instance_deactivate_region_special", F_DeactivateRegionSpecial, 8);
}
