// Deactivating and reactivating instances: whole objects, everything, or by
// region, and the two caches of active and deactivated instances the
// builtins walk.
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/instance/bounding_box.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_commands.h"
#include "engine/instance/instance_iterator.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/instance/room_instances.h"

namespace {

// A list of instances built on demand from the room's lists, reused until marked stale or the
// lists change.
struct InstanceCache {
    std::vector<CInstance*> items;
    // Starts stale so that the first request builds it.
    bool stale = true;
    // The room lists' change count when the cache was built: instances made
    // or removed since then (a new room, instance_create) make it stale as
    // well, or a later deactivate-all would pass over a new instance.
    uint64_t listVersion = 0;

    bool NeedsRebuild() const { return stale || listVersion != g_ActiveListVersion; }
};
InstanceCache g_Active;
InstanceCache g_Inactive;

// Deleted instances are left out of every cache and every activation pass.
bool Live(const CInstance* i) { return !(i->flags & InstanceFlag::Deleted); }
bool IsDeactivated(const CInstance* i) { return (i->flags & InstanceFlag::Deactivated) != 0; }

// Rebuilds a cache from the room's lists, passing each taken instance to
// the callback first. The active list is walked, and the deactivated list
// while activations are pending (instances waiting to move).
void Rebuild(InstanceCache& cache, bool wantDeactivated, ActivationVisit visit, void* context, bool activeList) {
    // Marks the cache fresh and records the list version before walking; with no room the cache is
    // fresh and empty.
    cache.items.clear();
    cache.stale = false;
    cache.listVersion = g_ActiveListVersion;
    CRoomInstances* room = Room_CurrentInstances;
    if (!room) return;
    // The visit runs before the push, so an instance the visit deactivates is still stored in this
    // cache.
    auto take = [&](CInstance* i) {
        if (!Live(i) || IsDeactivated(i) != wantDeactivated) return;
        if (visit) visit(i, context);
        cache.items.push_back(i);
    };
    // While activations are pending, an instance may sit in either list, so both lists are walked
    // and filtered by flag.
    const bool pending = InstanceLists_ActivationChanged().Count() > 0;
    if (activeList || pending) {
        // The next pointer is read before the visit, so the walk does not rely on i's link after
        // the callback.
        for (CInstance* i = room->activeFirst; i != nullptr;) {
            CInstance* next = i->next;
            take(i);
            i = next;
        }
    }
    if (!activeList || pending) {
        for (CInstance* i = room->deactivatedFirst; i != nullptr;) {
            CInstance* next = i->next;
            take(i);
            i = next;
        }
    }
}

// Whether the box lies wholly outside the region (touching counts as in).
bool BoxOutside(CInstance* i, float left, float top, float right, float bottom) {
    // The bounding box is recomputed first, so the test uses the current position.
    Compute_BoundingBox(i, true);
    return static_cast<float>(i->bboxLeft) > right || top > static_cast<float>(i->bboxBottom) ||
           static_cast<float>(i->bboxTop) > bottom || left > static_cast<float>(i->bboxRight);
}

// right and bottom are computed as left + width and top + height; keep and force hold object
// indices or instance ids.
struct Region {
    float left, top, right, bottom;
    bool inside;
    const double* keep;
    int32_t keepCount;
    const double* force;
    int32_t forceCount;
};

void DeactivateByRegion(CInstance* i, void* raw) {
    const Region& r = *static_cast<const Region*>(raw);
    // With inside set, instances that are not outside get deactivated; with inside clear, only
    // those wholly outside do.
    if (BoxOutside(i, r.left, r.top, r.right, r.bottom) != r.inside) Activation_Set(i, true);
}

// A value matches the instance's object index, its id, or an existing object that is an ancestor
// of its object. Only whole numbers are tried as ancestors: 3.5 matches nothing that way.
bool Names(const double* values, int32_t count, const CInstance* i) {
    for (int32_t k = 0; k < count; ++k) {
        const double v = values[k];
        if (v == static_cast<double>(i->objectIndex) || v == static_cast<double>(i->id)) return true;
        const int32_t index = static_cast<int32_t>(v);
        if (static_cast<double>(index) == v && Object_Exists(index) && i->object && i->object->HasAncestor(index)) {
            return true;
        }
    }
    return false;
}

void DeactivateSpecial(CInstance* i, void* raw) {
    const Region& r = *static_cast<const Region*>(raw);
    // Force takes priority over keep when an instance is named in both.
    if (Names(r.force, r.forceCount, i)) {
        Activation_Set(i, true);
        return;
    }
    if (Names(r.keep, r.keepCount, i)) return;
    DeactivateByRegion(i, raw);
}

void ActivateByRegion(CInstance* i, void* raw) {
    const Region& r = *static_cast<const Region*>(raw);
    bool outside;
    // Only instances with a sprite or a mask are tested by their box.
    if (Sprite_Exists(i->spriteIndex) || Sprite_Exists(i->maskIndex)) {
        outside = BoxOutside(i, r.left, r.top, r.right, r.bottom);
    } else {
        // Other instances are tested by their x, y point, which counts as inside when it lies on
        // the edge.
        outside = i->y > r.bottom || i->x > r.right || i->y < r.top || r.left > i->x;
    }
    // Only live instances that are still deactivated are reactivated.
    if (outside != r.inside && IsDeactivated(i) && Live(i)) Activation_Set(i, false);
}

// notme: the caller, when deactivated by the call, is active again.
void KeepCaller(CInstance* self, bool notMe) {
    // Runs after the region pass, so it undoes only what that pass did to the caller.
    if (self && notMe && IsDeactivated(self) && Live(self)) Activation_Set(self, false);
}

}  // namespace

void Activation_MarkStale() {
    g_Active.stale = true;
    g_Inactive.stale = true;
}

CInstance* const* Activation_ActiveCache(ActivationVisit visit, void* context, int32_t* count) {
    // A visit always forces a rebuild, so the callback runs over every matching instance. The
    // returned pointer holds only until the next rebuild.
    if (visit || g_Active.NeedsRebuild()) Rebuild(g_Active, false, visit, context, true);
    *count = static_cast<int32_t>(g_Active.items.size());
    return g_Active.items.data();
}

CInstance* const* Activation_InactiveCache(ActivationVisit visit, void* context, int32_t* count) {
    if (visit || g_Inactive.NeedsRebuild()) Rebuild(g_Inactive, true, visit, context, false);
    *count = static_cast<int32_t>(g_Inactive.items.size());
    return g_Inactive.items.data();
}

void Activation_Set(CInstance* i, bool deactivate) {
    // AddUnique records each instance once however often its state flips.
    InstanceLists_ActivationChanged().AddUnique(i);
    i->SetDeactivated(deactivate);
}

void Activation_Finalise() {
    // Fresh caches are empty and stale, so the next request rebuilds them.
    g_Active = InstanceCache{};
    g_Inactive = InstanceCache{};
}

void Instance_DeactivateAll(CInstance* self, bool notMe) {
    int32_t n = 0;
    CInstance* const* cache = Activation_ActiveCache(nullptr, nullptr, &n);
    // The cache goes stale as instances change; walk a copy.
    const std::vector<CInstance*> all(cache, cache + n);
    for (CInstance* i : all) {
        // IsActive is checked per instance, because the flags may have changed since the cache was
        // built.
        if (i->IsActive()) Activation_Set(i, true);
    }
    // The caller is reactivated if it is live, without checking that it was deactivated.
    if (self && notMe && Live(self)) Activation_Set(self, false);
}

void Instance_DeactivateObject(CInstance* self, CInstance* other, int32_t target) {
    // Flags are set during the iteration, and the instances are recorded in the changed list only
    // afterwards.
    std::vector<CInstance*> taken;
    taken.reserve(32);
    InstanceIterator it;
    for (it.Begin(target, self, other); CInstance* i = it.Get(); it.Next()) {
        if (!i->IsActive()) continue;
        i->SetDeactivated(true);
        taken.push_back(i);
    }
    for (CInstance* i : taken) InstanceLists_ActivationChanged().AddUnique(i);
}

void Instance_DeactivateRegion(CInstance* self, float left, float top, float width, float height, bool inside,
                               bool notMe) {
    // Width and height become edges: left 0 and width 100 give right 100.
    Region r{left, top, left + width, top + height, inside, nullptr, 0, nullptr, 0};
    int32_t n = 0;
    // The region test runs as the visit while the active cache is rebuilt; the count is not used.
    Activation_ActiveCache(DeactivateByRegion, &r, &n);
    KeepCaller(self, notMe);
}

void Instance_DeactivateRegionSpecial(CInstance* self, float left, float top, float width, float height,
                                      bool inside, bool notMe, const double* keep, int32_t keepCount,
                                      const double* force, int32_t forceCount) {
    Region r{left, top, left + width, top + height, inside, keep, keepCount, force, forceCount};
    int32_t n = 0;
    // The force and keep lists are checked per instance before the region test.
    Activation_ActiveCache(DeactivateSpecial, &r, &n);
    KeepCaller(self, notMe);
}

void Instance_ActivateAll() {
    int32_t n = 0;
    CInstance* const* cache = Activation_InactiveCache(nullptr, nullptr, &n);
    const std::vector<CInstance*> all(cache, cache + n);
    for (CInstance* i : all) {
        // Re-checked per instance, since the flags may have changed since the cache was built.
        if (IsDeactivated(i) && Live(i)) Activation_Set(i, false);
    }
}

void Instance_ActivateObject(CInstance* self, CInstance* other, int32_t target) {
    // The target is matched as all, self or other, an instance id at or above
    // kTargetInstanceIdBase, or else an object index.
    if (target == kTargetAll) {
        Instance_ActivateAll();
        return;
    }
    if (target == kTargetOther || target == kTargetSelf) {
        CInstance* i = target == kTargetOther ? other : self;
        // Self and other are set active whenever they are live, even if they were not deactivated.
        if (i && Live(i)) Activation_Set(i, false);
        return;
    }
    if (target >= kTargetInstanceIdBase) {
        CInstance* i = Instance_FindById(target);
        if (i && IsDeactivated(i) && Live(i)) Activation_Set(i, false);
        return;
    }
    int32_t n = 0;
    CInstance* const* cache = Activation_InactiveCache(nullptr, nullptr, &n);
    const std::vector<CInstance*> all(cache, cache + n);
    for (CInstance* i : all) {
        if (!IsDeactivated(i) || !Live(i)) continue;
        // Instances of the target object and of any object descending from it are activated.
        if (i->objectIndex == target || (i->object && i->object->HasAncestor(target))) Activation_Set(i, false);
    }
}

void Instance_ActivateRegion(float left, float top, float width, float height, bool inside) {
    Region r{left, top, left + width, top + height, inside, nullptr, 0, nullptr, 0};
    int32_t n = 0;
    // The region test runs as the visit over the deactivated list, and over the active list as
    // well while activations are pending.
    Activation_InactiveCache(ActivateByRegion, &r, &n);
}
