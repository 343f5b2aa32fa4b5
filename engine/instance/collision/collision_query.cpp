// Collision and position queries, through the spatial index or the
// instance lists.
#include "engine/instance/collision/collision_query.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/data/ds_list.h"
#include "engine/instance/bounding_box.h"
#include "engine/instance/collision.h"
#include "engine/instance/collision_options.h"
#include "engine/instance/instance.h"
#include "engine/instance/collision/instance_collision.h"
#include "engine/instance/instance_iterator.h"
#include "engine/instance/object.h"
#include "engine/instance/room_instances.h"
#include "engine/script/value_number.h"

namespace {

// Calls visit(instance) for every instance the target names in the linear
// path, in list order, until it answers false. Deleted and deactivated
// instances are skipped unless `withInactive`.
template <typename Visit>
void ForEachTarget(int32_t target, bool withInactive, Visit&& visit) {
    if (target == kTargetAll) {
        if (!Room_CurrentInstances) return;
        for (CInstance* i = Room_CurrentInstances->activeFirst; i != nullptr; i = i->next) {
            if (!withInactive && !i->IsActive()) continue;
            if (!visit(i)) return;
        }
    } else if (target >= kTargetInstanceIdBase) {
        CInstance* i = Instance_FindById(target);
        if (i && (withInactive || i->IsActive())) visit(i);
    } else if (CObject* o = Object_Lookup(target)) {
        for (InstanceListNode* n = o->withChildren.first; n != nullptr; n = n->next) {
            CInstance* i = n->instance;
            if (!i || (!withInactive && !i->IsActive())) continue;
            if (!visit(i)) return;
        }
    }
}

bool MatchesTarget(const CInstance* i, int32_t target) {
    if (target == kTargetAll) return true;
    if (target >= kTargetInstanceIdBase) return i->id == target;
    return i->objectIndex == target || (i->object && i->object->HasAncestor(target));
}

// The state of one index search.
struct SearchContext {
    int32_t target;
    CInstance* self;
    bool notMe;
    InstanceResults* list;
    CInstance* found;
    // The exact test of one candidate.
    bool (*test)(CInstance* candidate, const SearchContext& context);
    bool precise;
    float x1, y1, x2, y2;
};

bool SearchVisit(CInstance* i, void* raw) {
    auto& c = *static_cast<SearchContext*>(raw);
    if (!i->IsActive() || i->objectKind != ObjectKind::Instance) return true;
    if (!MatchesTarget(i, c.target)) return true;
    if (c.notMe && i == c.self) return true;
    if (!c.test(i, c)) return true;
    if (!c.list) {
        c.found = i;
        return false;
    }
    c.list->push_back(i);
    return true;
}

bool TestRectangle(CInstance* i, const SearchContext& c) { return i->CollisionRectangle(c.precise, c.x1, c.y1, c.x2, c.y2); }
bool TestLine(CInstance* i, const SearchContext& c) { return i->CollisionLine(c.precise, c.x1, c.y1, c.x2, c.y2); }
bool TestPoint(CInstance* i, const SearchContext& c) { return i->CollisionPoint(true, c.x1, c.y1); }
bool TestPlace(CInstance* i, const SearchContext& c) { return i != c.self && Collision_Instance(i, c.self, true); }
bool TestSolidPlace(CInstance* i, const SearchContext& c) {
    return i != c.self && (i->flags & InstanceFlag::Solid) && Collision_Instance(i, c.self, true);
}

// The linear path of a shape query.
template <typename Test>
CInstance* LinearQuery(CInstance* self, int32_t target, bool notMe, InstanceResults* list, Test&& test) {
    if (notMe && self && target >= kTargetInstanceIdBase && target == self->id) return nullptr;
    CInstance* found = nullptr;
    ForEachTarget(target, false, [&](CInstance* i) {
        if (notMe && i == self) return true;
        if (!test(i)) return true;
        if (!list) {
            found = i;
            return false;
        }
        list->push_back(i);
        return true;
    });
    return found;
}

// The whole pixels a shape with these corners can touch. Cutting the
// corners toward zero instead would leave out instances the exact test
// then meets (a corner at -0.5 reaches the pixel column -1), so an indexed
// query would miss what the list walk finds.
// Mended: a corner beyond the int range or not a number (a script passes
// any) was converted with undefined behaviour. A corner beyond the range
// covers to its end; one that is not a number covers its whole axis, and the
// exact test decides, as in the list walk.
int32_t CoveringLow(double a, double b) {
    return std::isnan(a) || std::isnan(b) ? INT32_MIN : Real_SaturateToInt32(std::floor(std::min(a, b)));
}
int32_t CoveringHigh(double a, double b) {
    return std::isnan(a) || std::isnan(b) ? INT32_MAX : Real_SaturateToInt32(std::ceil(std::max(a, b)));
}
RTreeRect CoveringRect(double x1, double y1, double x2, double y2) {
    return {CoveringLow(x1, x2), CoveringLow(y1, y2), CoveringHigh(x1, x2), CoveringHigh(y1, y2)};
}

// Brings the instance's box up to date after a move, with or without the
// index learning it.
void Refresh(CInstance* i, bool updateIndex) {
    if (i->flags & InstanceFlag::BBoxDirty) Compute_BoundingBox(i, updateIndex);
}

}  // namespace

CInstance* Collision_QueryPoint(CInstance* self, int32_t target, bool precise, bool notMe, InstanceResults* list,
                                float x, float y) {
    return LinearQuery(self, target, notMe, list, [&](CInstance* i) { return i->CollisionPoint(precise, x, y); });
}

CInstance* Collision_QueryRectangle(CInstance* self, int32_t target, bool precise, bool notMe,
                                    InstanceResults* list, float x1, float y1, float x2, float y2) {
    const int32_t how = Collision_PrepareQuery(target, nullptr);
    if (how == -1) return nullptr;
    if (how == 1) {
        Collision_ApplyDirty();
        SearchContext c{target, self, notMe, list, nullptr, TestRectangle, precise, x1, y1, x2, y2};
        Collision_Tree()->Search(CoveringRect(x1, y1, x2, y2), SearchVisit, &c);
        return c.found;
    }
    return LinearQuery(self, target, notMe, list,
                       [&](CInstance* i) { return i->CollisionRectangle(precise, x1, y1, x2, y2); });
}

CInstance* Collision_QueryEllipse(CInstance* self, int32_t target, bool precise, bool notMe, InstanceResults* list,
                                  float x1, float y1, float x2, float y2) {
    return LinearQuery(self, target, notMe, list,
                       [&](CInstance* i) { return i->CollisionEllipse(precise, x1, y1, x2, y2); });
}

CInstance* Collision_QueryLine(CInstance* self, int32_t target, bool precise, bool notMe, InstanceResults* list,
                               float x1, float y1, float x2, float y2) {
    const int32_t how = Collision_PrepareQuery(target, nullptr);
    if (how == -1) return nullptr;
    if (how == 1) {
        Collision_ApplyDirty();
        SearchContext c{target, self, notMe, list, nullptr, TestLine, precise, x1, y1, x2, y2};
        // The segment's covering rectangle: the index's coarse line filter
        // works on ends cut to whole pixels and can pass by an instance that
        // the exact test of the float segment meets.
        Collision_Tree()->Search(CoveringRect(x1, y1, x2, y2), SearchVisit, &c);
        return c.found;
    }
    return LinearQuery(self, target, notMe, list,
                       [&](CInstance* i) { return i->CollisionLine(precise, x1, y1, x2, y2); });
}

CInstance* Instance_QueryPosition(int32_t target, InstanceResults* list, float x, float y) {
    return LinearQuery(nullptr, target, false, list, [&](CInstance* i) { return i->CollisionPoint(true, x, y); });
}

namespace {

CInstance* ByDistance(int32_t target, float x, float y, bool nearest) {
    if (target != kTargetAll && (target < 0 || target >= kTargetInstanceIdBase)) return nullptr;
    CInstance* best = nullptr;
    float bestDistance = nearest ? FLT_MAX : -1.0f;
    ForEachTarget(target, false, [&](CInstance* i) {
        const float dx = i->x - x, dy = i->y - y;
        const float d = dx * dx + dy * dy;
        if (nearest ? d < bestDistance : d > bestDistance) {
            bestDistance = d;
            best = i;
        }
        return true;
    });
    return best;
}

}  // namespace

CInstance* Instance_Nearest(int32_t target, float x, float y) { return ByDistance(target, x, y, true); }
CInstance* Instance_Furthest(int32_t target, float x, float y) { return ByDistance(target, x, y, false); }

bool Instance_PositionMeeting(int32_t target, float x, float y, int32_t ix, int32_t iy) {
    const int32_t how = Collision_PrepareQuery(target, nullptr);
    if (how == -1) return false;
    if (how == 2) return Instance_QueryPosition(target, nullptr, x, y) != nullptr;
    Collision_ApplyDirty();
    SearchContext c{target, nullptr, false, nullptr, nullptr, TestPoint, true,
                    static_cast<float>(ix), static_cast<float>(iy), 0.0f, 0.0f};
    Collision_Tree()->Search({ix, iy, ix, iy}, SearchVisit, &c);
    return c.found != nullptr;
}

CInstance* CInstance::InstancePlace(int32_t target, std::vector<CInstance*>* list, float px, float py) {
    const int32_t how = Collision_PrepareQuery(target, nullptr);
    if (how == -1) return nullptr;
    const float savedX = x, savedY = y;
    if (how == 1) {
        Collision_ApplyDirty();
        Refresh(this, true);
        const int32_t saved[4] = {bboxLeft, bboxTop, bboxRight, bboxBottom};
        SetPosition(px, py);
        Refresh(this, false);
        SearchContext c{target, this, false, list, nullptr, TestPlace, true, 0.0f, 0.0f, 0.0f, 0.0f};
        Collision_Tree()->Search(Collision_NormalisedBox(this), SearchVisit, &c);
        SetPosition(savedX, savedY);
        bboxLeft = saved[0];
        bboxTop = saved[1];
        bboxRight = saved[2];
        bboxBottom = saved[3];
        flags &= ~InstanceFlag::BBoxDirty;
        return c.found;
    }
    SetPosition(px, py);
    CInstance* found = LinearQuery(this, target, false, list,
                                   [&](CInstance* i) { return Collision_Instance(i, this, true); });
    SetPosition(savedX, savedY);
    return found;
}

bool CInstance::PlaceEmpty(int32_t target, float px, float py) {
    const int32_t how = Collision_PrepareQuery(target, nullptr);
    if (how == -1) return true;
    const float savedX = x, savedY = y;
    bool met = false;
    if (how == 1) {
        Collision_ApplyDirty();
        Refresh(this, true);
        SetPosition(px, py);
        Refresh(this, true);
        SearchContext c{target, this, false, nullptr, nullptr, TestPlace, true, 0.0f, 0.0f, 0.0f, 0.0f};
        Collision_Tree()->Search(Collision_NormalisedBox(this), SearchVisit, &c);
        met = c.found != nullptr;
    } else {
        SetPosition(px, py);
        const bool byId = target >= kTargetInstanceIdBase;
        // Lists are tested whole: the exact test itself refuses deleted
        // instances; a single id also refuses a deactivated one.
        ForEachTarget(target, true, [&](CInstance* i) {
            if (byId && !i->IsActive()) return true;
            met = Collision_Instance(i, this, true);
            return !met;
        });
    }
    SetPosition(savedX, savedY);
    return !met;
}

bool CInstance::PlaceFree(float px, float py) {
    const float savedX = x, savedY = y;
    bool met = false;
    SetPosition(px, py);
    if (Collision_IndexOption()) {
        Collision_ApplyDirty();
        Refresh(this, true);
        SearchContext c{kTargetAll, this, false, nullptr, nullptr, TestSolidPlace, true, 0.0f, 0.0f, 0.0f, 0.0f};
        Collision_Tree()->Search(Collision_NormalisedBox(this), SearchVisit, &c);
        met = c.found != nullptr;
    } else if (Room_CurrentInstances) {
        for (CInstance* i = Room_CurrentInstances->activeFirst; i != nullptr && !met; i = i->next) {
            if (i == this || !i->IsActive() || !(i->flags & InstanceFlag::Solid)) continue;
            met = Collision_Instance(i, this, true);
        }
    }
    SetPosition(savedX, savedY);
    return !met;
}

void Query_AppendResults(const InstanceResults& found, CDS_List* list, bool ordered, float sx, float sy) {
    if (found.empty() || !list) return;
    struct Entry {
        int32_t id;
        float distance;
    };
    std::vector<Entry> entries;
    entries.reserve(found.size());
    for (CInstance* i : found) {
        const float dy = i->y - sy, dx = i->x - sx;
        const float d = dy * dy + dx * dx;
        // A position that is not a number sorts last: the sort needs a
        // strict order to stay inside the array.
        entries.push_back({i->id, std::isnan(d) ? HUGE_VALF : d});
    }
    if (ordered) {
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.distance < b.distance; });
    }
    for (const Entry& e : entries) {
        ScriptValue v;
        v.setReal(static_cast<double>(e.id));
        list->Add(&v);
    }
}
