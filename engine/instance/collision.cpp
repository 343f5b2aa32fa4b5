// Collision bookkeeping (the spatial index, the dirty and event lists) and
// the collision pass of the game step.
#include "engine/instance/collision.h"

#include <algorithm>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/instance/bounding_box.h"
#include "engine/instance/collision/collision_grid.h"
#include "engine/instance/collision_options.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance.h"
#include "engine/instance/collision/instance_collision.h"
#include "engine/instance/object.h"
#include "engine/instance/room_instances.h"
#include "engine/net/profiler.h"
#include "engine/spine/skeleton_instance.h"

bool Collision_AllIndexed = false;

namespace {

// An intrusive list threaded through one InstanceLink member of every
// instance; insertion at the front, constant-time removal.
struct LinkedInstances {
    InstanceLink CInstance::*link;
    CInstance* first = nullptr;
    CInstance* last = nullptr;

    bool Holds(const CInstance* i) const { return (i->*link).list == this; }
    void Unlink(CInstance* i) {
        InstanceLink& l = i->*link;
        if (l.list != this) return;
        if (l.previous) {
            (l.previous->*link).next = l.next;
        } else {
            first = l.next;
        }
        if (l.next) {
            (l.next->*link).previous = l.previous;
        } else {
            last = l.previous;
        }
        l = InstanceLink{};
    }
    void PushFront(CInstance* i) {
        Unlink(i);
        InstanceLink& l = i->*link;
        l.list = this;
        l.previous = nullptr;
        l.next = first;
        if (first) {
            (first->*link).previous = i;
        } else {
            last = i;
        }
        first = i;
    }
    void Clear() {
        while (first) Unlink(first);
    }
};

LinkedInstances g_Dirty{&CInstance::dirtyLink};
LinkedInstances g_EventList{&CInstance::collisionEventLink};
CInstanceRTree* g_Tree = nullptr;
int32_t g_PassNumber = 0;

// The index's entries: every instance entered, with the box it is entered
// with (CInstance::indexBox) and its place here (CInstance::indexSlot). The
// collision pass searches them through the grid, rebuilt from them when any
// entry changed; the tree, which the queries search, learns the changes
// lazily (the instances on g_TreeStale) when a query or a caller asks for it.
std::vector<CInstance*> g_Entries;
// Each entry's box beside it (as in CInstance::indexBox): the grid's build
// reads them in one sweep instead of from every instance.
std::vector<CollisionGridBox> g_EntryBoxes;
CollisionGrid g_Grid;
bool g_GridStale = true;
LinkedInstances g_TreeStale{&CInstance::treeLink};
// Bumped for every new tree: an instance's treeGeneration names the tree it
// sits in.
uint32_t g_TreeGeneration = 1;
// Test seams: the pass searches the tree, which follows every change at
// once; with g_ReferenceSorted its partners are taken in id order too.
bool g_ReferencePass = false;
bool g_ReferenceSorted = false;
// The partners one searching instance found (reused).
std::vector<CInstance*> g_Partners;

struct InstancePair {
    CInstance* first;
    CInstance* second;
};
// Reused from pass to pass; grows to twice the larger of its capacity and 32.
InstancePair* g_Pairs = nullptr;
int32_t g_PairCount = 0;
int32_t g_PairCapacity = 0;

void AppendPair(CInstance* a, CInstance* b) {
    if (g_PairCount >= g_PairCapacity) {
        const int32_t capacity = 2 * std::max(g_PairCapacity, 32);
        auto* grown = static_cast<InstancePair*>(MM_REALLOC(g_Pairs, sizeof(InstancePair) * capacity));
        if (grown == nullptr) return;
        g_Pairs = grown;
        g_PairCapacity = capacity;
    }
    g_Pairs[g_PairCount++] = {a, b};
}

bool Relevant(const CObject* o) { return (o->flags & (ObjectFlag::InCollisionPair | ObjectFlag::Queried)) != 0; }

bool Indexed() { return Collision_IndexOption(); }

CInstanceRTree* EnsureTree() {
    if (!g_Tree) g_Tree = new CInstanceRTree(1024);
    return g_Tree;
}

bool HasEntry(const CInstance* i) {
    return i->indexSlot >= 0 && static_cast<size_t>(i->indexSlot) < g_Entries.size() &&
           g_Entries[static_cast<size_t>(i->indexSlot)] == i;
}

// The tree learns the entries that changed since it last looked.
void SyncTree() {
    if (!g_TreeStale.first) return;
    CInstanceRTree* tree = EnsureTree();
    while (CInstance* i = g_TreeStale.first) {
        g_TreeStale.Unlink(i);
        const bool inTree = i->treeGeneration == g_TreeGeneration;
        const bool entered = HasEntry(i);
        if (inTree && entered && std::equal(i->treeBox, i->treeBox + 4, i->indexBox)) continue;
        if (inTree) {
            tree->Remove({i->treeBox[0], i->treeBox[1], i->treeBox[2], i->treeBox[3]}, i, true);
            i->treeGeneration = 0;
        }
        if (entered) {
            tree->Insert({i->indexBox[0], i->indexBox[1], i->indexBox[2], i->indexBox[3]}, i);
            std::copy(i->indexBox, i->indexBox + 4, i->treeBox);
            i->treeGeneration = g_TreeGeneration;
        }
    }
}

void EntryChanged(CInstance* i) {
    g_GridStale = true;
    if (!g_TreeStale.Holds(i)) g_TreeStale.PushFront(i);
    if (g_ReferencePass) SyncTree();
}

// Enters the instance with the box, or moves its entry there.
void SetEntry(CInstance* i, const RTreeRect& box) {
    if (!HasEntry(i)) {
        i->indexSlot = static_cast<int32_t>(g_Entries.size());
        g_Entries.push_back(i);
        g_EntryBoxes.emplace_back();
    }
    i->indexBox[0] = box.left;
    i->indexBox[1] = box.top;
    i->indexBox[2] = box.right;
    i->indexBox[3] = box.bottom;
    g_EntryBoxes[static_cast<size_t>(i->indexSlot)] = {box.left, box.top, box.right, box.bottom};
    i->flags |= InstanceFlag::InCollisionIndex;
    EntryChanged(i);
}

void DropEntry(CInstance* i) {
    if (HasEntry(i)) {
        CInstance* last = g_Entries.back();
        g_Entries[static_cast<size_t>(i->indexSlot)] = last;
        g_EntryBoxes[static_cast<size_t>(i->indexSlot)] = g_EntryBoxes.back();
        g_EntryBoxes.pop_back();
        last->indexSlot = i->indexSlot;
        g_Entries.pop_back();
        g_GridStale = true;
    }
    i->indexSlot = -1;
}

void NewTree() {
    g_TreeStale.Clear();
    g_Entries.clear();
    g_EntryBoxes.clear();
    g_GridStale = true;
    ++g_TreeGeneration;
    // Rooms reset their index when they start and when they are freed, most
    // of them never holding an entry: an empty tree stays (a new one clears
    // a block of 1024 nodes).
    if (g_Tree != nullptr && g_Tree->Empty()) return;
    delete g_Tree;
    g_Tree = new CInstanceRTree(1024);
}

// Enters an instance that is not yet in the index with its current box.
void EnterInstance(CInstance* i) {
    if (i->flags & InstanceFlag::BBoxDirty) Compute_BoundingBox(i, false);
    EnsureTree();
    SetEntry(i, Collision_NormalisedBox(i));
}

void SetBack(CInstance* i) {
    i->SetPosition(i->xprevious, i->yprevious);
    if (i->pathTimeline && i->pathTimeline->pathIndex >= 0) {
        i->SetPathPosition(i->pathTimeline->pathPositionPrevious);
    }
}

// Whether the pair {searching, found} is one the pass handles.
bool IsPartner(const CInstance* searching, const CInstance* found) {
    if (found == searching) return false;
    if (found->collisionPass == g_PassNumber) return false;
    const CObject* so = searching->object;
    const CObject* fo = found->object;
    return (so && so->HasEvent(EventType::Collision, found->objectIndex)) ||
           (fo && fo->HasEvent(EventType::Collision, searching->objectIndex));
}

// Whether the objects of two instances make them partners, remembered for
// the search loop of one pass (no script runs there, so no object's events
// change): a room meets the same few object pairs thousands of times.
struct PartnerMemo {
    const CObject* searching;
    const CObject* found;
    int32_t searchingIndex, foundIndex;
    bool partners;
};
PartnerMemo g_PartnerMemo[64];

void ForgetPartnerObjects() {
    for (PartnerMemo& m : g_PartnerMemo) m = {nullptr, nullptr, -1, -1, false};
}

// IsPartner's object test, for a searching instance of object `so` (index
// `si`) and a found one of `fo` (`fi`).
bool PartnerObjects(const CObject* so, int32_t si, const CObject* fo, int32_t fi) {
    const uint32_t key = static_cast<uint32_t>(si) * 0x9E3779B1u ^ static_cast<uint32_t>(fi);
    PartnerMemo& m = g_PartnerMemo[(key ^ (key >> 16)) & 63];
    if (m.searchingIndex != si || m.foundIndex != fi || m.searching != so || m.found != fo || si < 0) {
        m = {so, fo, si, fi,
             (so && so->HasEvent(EventType::Collision, fi)) || (fo && fo->HasEvent(EventType::Collision, si))};
    }
    return m.partners;
}

bool FoundPartner(CInstance* found, void* context) {
    auto* searching = static_cast<CInstance*>(context);
    if (IsPartner(searching, found)) g_Partners.push_back(found);
    return true;
}

// Puts one search's partners in id order: a few at most, so an insertion
// sort (stable, like the order the pairs were found in for equal ids).
template <typename T, typename IdOf>
void SortPartnersById(T* partners, size_t n, IdOf idOf) {
    for (size_t k = 1; k < n; ++k) {
        const T p = partners[k];
        size_t j = k;
        for (; j > 0 && idOf(partners[j - 1]) > idOf(p); --j) partners[j] = partners[j - 1];
        partners[j] = p;
    }
}

// The partners one instance found, appended (in id order when sorted).
void AppendPartners(CInstance* searching, bool sorted) {
    const size_t n = g_Partners.size();
    if (sorted) SortPartnersById(g_Partners.data(), n, [](const CInstance* p) { return p->id; });
    for (size_t k = 0; k < n; ++k) AppendPair(searching, g_Partners[k]);
}

// The reference pass: one instance searches the tree.
void FindPartnersInTree(CInstance* i) {
    g_Partners.clear();
    SyncTree();
    g_Tree->Search(Collision_NormalisedBox(i), FoundPartner, i);
    AppendPartners(i, g_ReferenceSorted);
}

// The grid pass. The searching instances are taken in list order (their
// order), each box learns its instance's order, and the searches then run
// in the grid's storage order, one after another through neighbouring
// cells: a search skips the boxes of instances that searched before it in
// list order (they met it already) and of itself, so it finds what it would
// have found in list order. Each search's partners are a run of g_Found;
// the runs are put back in list order, partners in id order, at the end.
struct GridPartner {
    int32_t id;
    CInstance* instance;
};
struct PartnerRun {
    int32_t start, count;
};
// A searching instance whose search box is not its grid box (it has no
// entry, or its box changed without the entry following).
struct LoneSearch {
    CollisionGridBox box;
    const CObject* object;
    int32_t objectIndex;
    int32_t order;
};
std::vector<CInstance*> g_Searchers;  // by order
std::vector<PartnerRun> g_Runs;       // by order
std::vector<GridPartner> g_Found;
std::vector<LoneSearch> g_LoneSearches;

void SearchGrid(const CollisionGridBox& box, const CObject* so, int32_t si, int32_t order) {
    const int32_t start = static_cast<int32_t>(g_Found.size());
    g_Grid.ForEachOverlap(box.left, box.top, box.right, box.bottom, [=](const CollisionGridEntry& e) {
        if (e.order <= order) return;
        if (PartnerObjects(so, si, e.object, e.objectIndex)) g_Found.push_back({e.id, e.instance});
    });
    g_Runs[static_cast<size_t>(order)] = {start, static_cast<int32_t>(g_Found.size()) - start};
}

void SearchAllInGrid() {
    g_Found.clear();
    g_Runs.assign(g_Searchers.size(), PartnerRun{0, 0});
    g_Grid.ForEachSearch([](const CollisionGridBox& box, const CollisionGridEntry& e) {
        SearchGrid(box, e.object, e.objectIndex, e.order);
    });
    for (const LoneSearch& l : g_LoneSearches) SearchGrid(l.box, l.object, l.objectIndex, l.order);
    for (size_t order = 0; order < g_Searchers.size(); ++order) {
        const PartnerRun run = g_Runs[order];
        GridPartner* found = g_Found.data() + run.start;
        SortPartnersById(found, static_cast<size_t>(run.count), [](const GridPartner& p) { return p.id; });
        for (int32_t k = 0; k < run.count; ++k) AppendPair(g_Searchers[order], found[k].instance);
    }
}

// The solid put-back, both Collision events and the move that follows them.
void RunPairEvents(CInstance* first, CInstance* second) {
    const bool solid = ((first->flags | second->flags) & InstanceFlag::Solid) != 0;
    if (solid) {
        SetBack(first);
        SetBack(second);
    }
    PerformEvent(first, second, first->objectIndex, EventType::Collision, second->objectIndex);
    PerformEvent(second, first, second->objectIndex, EventType::Collision, first->objectIndex);
    if (((first->flags | second->flags) & InstanceFlag::Solid) == 0) return;
    for (CInstance* i : {first, second}) {
        i->UpdatePath();
        i->SetPosition(i->x + i->hspeed, i->y + i->vspeed);
    }
    if (Collision_Instance(first, second, true)) {
        SetBack(first);
        SetBack(second);
    }
}

bool MultiFrameMask(const CInstance* i) {
    const CSprite* s = Sprite_Data(i->MaskSprite());
    return s != nullptr && s->frameCount > 1;
}

// The passes walk thousands of instances through their list links, which
// lead all over memory: each asks for the next instance's fields while it
// works on the current one.
void PrefetchSearcher(const CInstance* i) {
    if (!i) return;
    __builtin_prefetch(&i->flags);
    __builtin_prefetch(&i->bboxLeft);
    __builtin_prefetch(&i->collisionEventLink.next);
    __builtin_prefetch(&i->indexSlot);
}

void PrefetchPair(const InstancePair& pair) {
    for (const CInstance* i : {pair.first, pair.second}) {
        __builtin_prefetch(&i->flags);
        __builtin_prefetch(&i->bboxLeft);
        __builtin_prefetch(&i->maskIndex);
    }
}

void HandleIndexed() {
    g_PairCount = 0;
    std::vector<CInstance*> keep;
    if (g_Tree) {
        Collision_ApplyDirty();
        const bool grid = g_EventList.first && !g_ReferencePass;
        if (grid) {
            if (g_GridStale) {
                g_Grid.Build(g_Entries.data(), g_EntryBoxes.data(), static_cast<int32_t>(g_Entries.size()));
                g_GridStale = false;
            } else {
                // An instance may have changed object since the build.
                g_Grid.Refresh();
            }
            g_Searchers.clear();
            g_LoneSearches.clear();
        }
        ForgetPartnerObjects();
        while (CInstance* i = g_EventList.first) {
            PrefetchSearcher(i->collisionEventLink.next);
            if (!i->IsActive()) {
                g_EventList.Unlink(i);
                continue;
            }
            if (grid) {
                const int32_t order = static_cast<int32_t>(g_Searchers.size());
                g_Searchers.push_back(i);
                const RTreeRect box = Collision_NormalisedBox(i);
                const bool entered = HasEntry(i);
                const bool fromEntry = entered && i->indexBox[0] == box.left && i->indexBox[1] == box.top &&
                                       i->indexBox[2] == box.right && i->indexBox[3] == box.bottom;
                if (entered) g_Grid.SetOrder(i->indexSlot, order, fromEntry);
                if (!fromEntry) g_LoneSearches.push_back({{box.left, box.top, box.right, box.bottom}, i->object, i->objectIndex, order});
            } else {
                FindPartnersInTree(i);
                i->collisionPass = g_PassNumber;
            }
            g_EventList.Unlink(i);
            if ((i->flags & InstanceFlag::PreciseMask) && MultiFrameMask(i)) keep.push_back(i);
        }
        if (grid) SearchAllInGrid();
        ++g_PassNumber;
        g_EventList.Clear();
        for (auto it = keep.rbegin(); it != keep.rend(); ++it) g_EventList.PushFront(*it);
    }
    constexpr int32_t kPairsAhead = 4;
    for (int32_t p = 0; p < g_PairCount && p < kPairsAhead; ++p) PrefetchPair(g_Pairs[p]);
    for (int32_t p = 0; p < g_PairCount; ++p) {
        if (p + kPairsAhead < g_PairCount) PrefetchPair(g_Pairs[p + kPairsAhead]);
        CInstance* first = g_Pairs[p].first;
        CInstance* second = g_Pairs[p].second;
        if (!Collision_Instance(first, second, true)) continue;
        if ((first->flags | second->flags) & InstanceFlag::Deactivated) continue;
        if (second->object && (second->object->flags & ObjectFlag::InCollisionPair)) g_EventList.PushFront(second);
        RunPairEvents(first, second);
    }
}

bool Admitted(const CInstance* i, int64_t stamp) { return i->IsActive() && i->creationStamp <= stamp; }

void HandleTable() {
    for (const CollisionPair& pair : Object_CollisionPairs()) {
        if (!pair.active || !pair.a || !pair.b) continue;
        if (pair.a->firstInstance == nullptr) continue;
        const int64_t stamp = InstanceCreationStamp++;
        for (CInstance* a = pair.a->firstInstance; a != nullptr; a = a->objectNext) {
            if (!Admitted(a, stamp)) continue;
            for (CInstance* b = pair.b->firstInstance; b != nullptr; b = b->objectNext) {
                if (!Admitted(b, stamp)) continue;
                if (Collision_Instance(a, b, true)) RunPairEvents(a, b);
            }
        }
    }
}

}  // namespace

CInstanceRTree* Collision_Tree() {
    EnsureTree();
    SyncTree();
    return g_Tree;
}

CInstanceRTree* Collision_TreeIfAny() {
    if (g_Tree) SyncTree();
    return g_Tree;
}

void Collision_SetReferencePass(bool on, bool sortedPartners) {
    g_ReferencePass = on;
    g_ReferenceSorted = sortedPartners;
    g_GridStale = true;
    if (on && g_Tree) SyncTree();
}

int32_t Collision_LastPassPairs(const CInstance** pairs, int32_t capacity) {
    for (int32_t p = 0; p < g_PairCount && p < capacity; ++p) {
        pairs[2 * p] = g_Pairs[p].first;
        pairs[2 * p + 1] = g_Pairs[p].second;
    }
    return g_PairCount;
}

RTreeRect Collision_NormalisedBox(const CInstance* i) {
    return {std::min(i->bboxLeft, i->bboxRight), std::min(i->bboxTop, i->bboxBottom),
            std::max(i->bboxLeft, i->bboxRight), std::max(i->bboxTop, i->bboxBottom)};
}

int32_t Collision_PassNumber() { return g_PassNumber; }
bool Collision_OnEventList(const CInstance* i) { return g_EventList.Holds(i); }
bool Collision_OnDirtyList(const CInstance* i) { return g_Dirty.Holds(i); }

void Collision_MarkDirty(CInstance* i) {
    if (!Indexed()) return;
    const CObject* o = i->object;
    if ((o && Relevant(o)) || (i->flags & InstanceFlag::Solid)) g_Dirty.PushFront(i);
    if (o && (o->flags & ObjectFlag::InCollisionPair)) g_EventList.PushFront(i);
}

void Collision_AddInstance(CInstance* i) {
    if (!Indexed()) return;
    EnsureTree();
    Compute_BoundingBox(i, true);
    if (i->object && (i->object->flags & ObjectFlag::InCollisionPair)) g_EventList.PushFront(i);
}

void Collision_RemoveInstance(CInstance* i) {
    if (g_Tree && i->treeGeneration == g_TreeGeneration) {
        g_Tree->Remove({i->treeBox[0], i->treeBox[1], i->treeBox[2], i->treeBox[3]}, i, true);
    }
    i->treeGeneration = 0;
    DropEntry(i);
    i->flags &= ~InstanceFlag::InCollisionIndex;
    g_Dirty.Unlink(i);
    g_EventList.Unlink(i);
    g_TreeStale.Unlink(i);
}

void Collision_UpdateTreeEntry(CInstance* i, const int32_t previous[4]) {
    if (!Indexed()) return;
    const bool inIndex = (i->flags & InstanceFlag::InCollisionIndex) != 0;
    if (!inIndex && !i->IsActive()) return;
    const CObject* o = i->object;
    if (!o || !(o->flags & ObjectFlag::CollisionsEnabled)) return;
    if (!((i->flags & InstanceFlag::Solid) || Relevant(o) || Collision_AllIndexed)) return;
    EnsureTree();
    const RTreeRect before{std::min(previous[0], previous[2]), std::min(previous[1], previous[3]),
                           std::max(previous[0], previous[2]), std::max(previous[1], previous[3])};
    const RTreeRect now = Collision_NormalisedBox(i);
    if (inIndex && before.left == now.left && before.top == now.top && before.right == now.right &&
        before.bottom == now.bottom) {
        return;
    }
    SetEntry(i, now);
}

void Collision_ApplyDirty() {
    while (CInstance* i = g_Dirty.first) {
        if (const CInstance* n = i->dirtyLink.next) {
            // What the box and the index entry read and write.
            __builtin_prefetch(&n->flags);
            __builtin_prefetch(&n->x);
            __builtin_prefetch(&n->bboxLeft);
            __builtin_prefetch(&n->maskIndex);
            __builtin_prefetch(&n->dirtyLink.next);
            __builtin_prefetch(&n->treeLink);
        }
        g_Dirty.Unlink(i);
        if (!i->IsActive()) continue;
        if (CSkeletonInstance* skeleton = i->GetSkeleton()) {
            const int32_t previous[4] = {i->bboxLeft, i->bboxTop, i->bboxRight, i->bboxBottom};
            int32_t box[4];
            if (Skeleton_GetBoundingBox(skeleton,
                                        {i->imageIndex, i->x, i->y, i->imageXScale, i->imageYScale, i->imageAngle},
                                        box)) {
                i->bboxLeft = box[0];
                i->bboxTop = box[1];
                i->bboxRight = box[2];
                i->bboxBottom = box[3];
                i->flags &= ~InstanceFlag::BBoxDirty;
            }
            Collision_UpdateTreeEntry(i, previous);
        } else {
            Compute_BoundingBox(i, true);
        }
    }
}

void Collision_ResetTree() {
    NewTree();
    g_Dirty.Clear();
    g_EventList.Clear();
}

void Collision_RebuildTree(bool clearMarks) {
    NewTree();
    CRoomInstances* room = Room_CurrentInstances;
    if (!room) return;
    if (clearMarks) Object_ForEach([](CObject* o) { o->flags &= ~ObjectFlag::Queried; });
    for (CInstance* i = room->activeFirst; i != nullptr; i = i->next) {
        i->flags &= ~InstanceFlag::InCollisionIndex;
        i->flags |= InstanceFlag::BBoxDirty;
        Collision_MarkDirty(i);
        if (i->IsActive() && i->object && (i->object->flags & ObjectFlag::CollisionsEnabled)) {
            Compute_BoundingBox(i, true);
        }
    }
    for (CInstance* i = room->deactivatedFirst; i != nullptr; i = i->next) i->flags &= ~InstanceFlag::InCollisionIndex;
}

int32_t Collision_PrepareQuery(int32_t target, CObject** object) {
    if (object) *object = nullptr;
    if (target >= kObjectIndexLimit || !Indexed()) return 2;
    if (target == -3) {
        if (Collision_AllIndexed) return 1;
        Collision_AllIndexed = true;
        EnsureTree();
        Object_ForEach([](CObject* o) {
            if (Relevant(o)) return;
            o->flags |= ObjectFlag::Queried;
            for (CInstance* i = o->firstInstance; i != nullptr; i = i->objectNext) {
                if ((i->flags & InstanceFlag::InCollisionIndex) || !i->IsActive()) continue;
                if (!Sprite_Exists(i->MaskSprite())) continue;
                EnterInstance(i);
            }
        });
        return 1;
    }
    CObject* o = Object_Lookup(target);
    if (object) *object = o;
    if (!o || o->withChildren.count == 0) return -1;
    const CInstanceRTree* tree = Collision_Tree();
    if (o->withChildren.count < tree->RootLevel()) return 2;
    if (Relevant(o) || Collision_AllIndexed) return 1;
    o->MarkQueried();
    for (InstanceListNode* n = o->withChildren.first; n != nullptr; n = n->next) {
        CInstance* i = n->instance;
        if (!i || (i->flags & InstanceFlag::InCollisionIndex) || !i->IsActive()) continue;
        EnterInstance(i);
    }
    return 1;
}

void HandleCollision() {
    ProfileSection section(ProfileMarker::HandleCollision);
    if (Indexed()) {
        HandleIndexed();
    } else {
        HandleTable();
    }
}

void Collision_Finalise() {
    delete g_Tree;
    g_Tree = nullptr;
    g_Dirty.Clear();
    g_EventList.Clear();
    g_TreeStale.Clear();
    std::vector<CInstance*>().swap(g_Entries);
    std::vector<CollisionGridBox>().swap(g_EntryBoxes);
    std::vector<CInstance*>().swap(g_Partners);
    std::vector<CInstance*>().swap(g_Searchers);
    std::vector<PartnerRun>().swap(g_Runs);
    std::vector<GridPartner>().swap(g_Found);
    std::vector<LoneSearch>().swap(g_LoneSearches);
    g_Grid.Clear();
    g_GridStale = true;
    ++g_TreeGeneration;
    g_ReferencePass = g_ReferenceSorted = false;
    MM_FREE(g_Pairs);
    g_Pairs = nullptr;
    g_PairCount = g_PairCapacity = 0;
    g_PassNumber = 0;
    Collision_AllIndexed = false;
}
