/*
 * Keeps the object table keyed by index and, around it, the data the step's sweeps read: instance
 * lists, event maps with inherited and widened handlers, per-event object lists and collision
 * pairs. g_Table and g_Count hold the objects and the number of index slots, while g_EventLists
 * and g_CollisionPairs are derived caches. Object_BuildHierarchy sets parent pointers, copies
 * inherited handlers and widens Collision handlers, in that order. Object_BuildEventLists fills
 * the per-event lists and then rebuilds the pairs. Object_SetParent and Object_Delete redo the
 * affected inheritance and rebuild both caches.
 */
#include "engine/instance/object.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/timing.h"
#include "engine/instance/collision_options.h"
#include "engine/instance/event.h"
#include "engine/instance/instance.h"

namespace {

// Hashes the index; Same and Matches both compare plain equality.
struct IndexKeyPolicy {
    static uint32_t Hash(int32_t index) { return Hash_Integer(index); }
    static bool Same(int32_t a, int32_t b) { return a == b; }
    static bool Matches(int32_t a, int32_t b) { return a == b; }
};
using CObjectTable = RobinHoodMap<int32_t, CObject*, IndexKeyPolicy>;

// Made on first use by Table(); Object_Lookup returns null while it is absent rather than creating
// it.
CObjectTable* g_Table = nullptr;
// Slots, not objects: it grows to the highest stored index plus one and is not lowered by
// Object_Delete.
int32_t g_Count = 0;

constexpr int32_t kListedNumbers = 256;
// One list per event type and number 0..255; numbers above ListedUpTo for the type stay empty.
std::vector<int32_t> g_EventLists[EventType::Count][kListedNumbers];
// What Object_EventList hands back for a type or number outside the arrays.
const std::vector<int32_t> g_NoObjects;

std::vector<CollisionPair> g_CollisionPairs;

CObjectTable& Table() {
    if (!g_Table) g_Table = new CObjectTable(512);
    return *g_Table;
}

// The numbers listed for each event type (inclusive upper bound, -1: none).
int32_t ListedUpTo(int32_t type) {
    // For example, Alarm lists numbers 0..12. Collision, CleanUp and any type not named here
    // return -1, so all their lists stay empty.
    switch (type) {
        case EventType::Create:
        case EventType::Destroy:
        case EventType::PreCreate: return 0;
        case EventType::Alarm: return 12;
        case EventType::Step: return 16;
        case EventType::Keyboard:
        case EventType::KeyPress:
        case EventType::KeyRelease: return 255;
        case EventType::Mouse:
        case EventType::Other:
        case EventType::Gesture: return 128;
        case EventType::Draw: return 77;
        default: return -1;
    }
}

// The object a stored parent index names, or null.
const CObject* ParentByIndex(const CObject* o) {
    // Indices below 0 or at the limit mean no parent; an index naming an empty slot also yields
    // null through the lookup.
    if (o->parentIndex < 0 || o->parentIndex >= kObjectIndexLimit) return nullptr;
    return Object_Lookup(o->parentIndex);
}

bool IsCollisionKey(uint64_t key) { return Event_KeyType(key) == EventType::Collision; }

// Takes a node out of its list and out of its instance's chain.
void UnlinkNode(InstanceListNode* node) {
    // The list is found through the node's owner, so the caller need not know which object holds
    // it.
    InstanceList& list = node->owner->withChildren;
    if (node->previous) {
        node->previous->next = node->next;
    } else {
        list.first = node->next;
    }
    if (node->next) {
        node->next->previous = node->previous;
    } else {
        list.last = node->previous;
    }
    --list.count;
    // Walks the instance's chain by pointer-to-link, so removing the head needs no separate case.
    for (InstanceListNode** link = &node->instance->withChildrenNodes; *link; link = &(*link)->nextOfInstance) {
        if (*link == node) {
            *link = node->nextOfInstance;
            break;
        }
    }
    // Freed only after both the owner's list and the instance's chain no longer reach it.
    MM_FREE(node);
}

void AppendNode(CObject* owner, CInstance* instance) {
    // The node goes to the tail of the owner's list, keeping joining order, but to the head of the
    // instance's chain.
    auto* node = static_cast<InstanceListNode*>(MM_ALLOC(sizeof(InstanceListNode)));
    InstanceList& list = owner->withChildren;
    node->next = nullptr;
    node->previous = list.last;
    node->instance = instance;
    node->owner = owner;
    node->nextOfInstance = instance->withChildrenNodes;
    instance->withChildrenNodes = node;
    if (list.last) {
        list.last->next = node;
    } else {
        list.first = node;
    }
    list.last = node;
    ++list.count;
}

}  // namespace

CObject::CObject() = default;

CObject::~CObject() {
    // Runs first so no instance or list node still points at this object when the rest is torn
    // down.
    FreeLists();
    Instance_ForgetObject(this);
    // Only handlers this object defined are deleted; inherited entries in its map belong to other
    // objects.
    for (CEvent* e : ownEvents) delete e;
    if (name) MM_FREE(name);
    MM_FREE(shapePoints);
}

void CObject::FreeLists() {
    // RemoveInstance unlinks firstInstance each pass, so the loop ends; object pointers are
    // cleared only where they name this object.
    while (CInstance* inst = firstInstance) {
        RemoveInstance(inst);
        if (inst->object == this) inst->object = nullptr;
        if (inst->oldObject == this) inst->oldObject = nullptr;
    }
    while (withChildren.first) UnlinkNode(withChildren.first);
}

// The index is kept, so a cleared object stays at its table slot.
void CObject::Clear() {
    FreeLists();
    for (CEvent* e : ownEvents) delete e;
    ownEvents.clear();
    events.Clear();
    children.Clear();
    if (name) MM_FREE(name);
    name = nullptr;
    MM_FREE(shapePoints);
    shapePoints = nullptr;
    parent = nullptr;
    usesPhysics = sensor = awake = kinematic = false;
    shape = collisionGroup = pointCount = 0;
    density = restitution = linearDamping = angularDamping = friction = 0.0f;
    flags = ObjectFlag::Visible | ObjectFlag::CollisionsEnabled;
    spriteIndex = -1;
    depth = 0;
    parentIndex = -1;
    maskIndex = -1;
}

CEvent* CObject::FindOwnEvent(int32_t type, int32_t number) const {
    CEvent* e = FindEvent(type, number);
    // Inherited and widened entries carry another object's index as owner, so they are filtered
    // out here.
    return e != nullptr && e->owner == index ? e : nullptr;
}

void CObject::AddEvent(int32_t type, int32_t number, CEvent* handler) {
    // A replaced handler stays in ownEvents and is freed with the object.
    handler->owner = index;
    ownEvents.push_back(handler);
    events.Insert(Event_Key(type, number), handler);
}

bool CObject::HasAncestor(int32_t target) const {
    // A parent cycle among the stored indices ends after every slot once.
    int32_t steps = 0;
    for (const CObject* o = ParentByIndex(this); o != nullptr; o = ParentByIndex(o)) {
        if (o->index == target) return true;
        // With 3 slots and a cycle, at most four parents are checked before the walk gives up and
        // reports false.
        if (++steps > Object_Count()) break;
    }
    return false;
}

void CObject::AppendOwn(CInstance* instance) {
    // Precondition: the instance is in no own list; AddInstance takes it out of its previous one
    // first.
    instance->objectPrev = lastInstance;
    instance->objectNext = nullptr;
    if (lastInstance) {
        lastInstance->objectNext = instance;
    } else {
        firstInstance = instance;
    }
    lastInstance = instance;
    instance->inObjectList = this;
    ++instanceCount;
}

void CObject::AddInstance(CInstance* instance) {
    // Leaving the old object also drops every with-children node of the instance, so only the new
    // chain's nodes remain.
    if (instance->inObjectList) instance->inObjectList->RemoveInstance(instance);
    AppendOwn(instance);
    // Parent links never form a cycle (Object_BuildHierarchy refuses one).
    for (CObject* o = this; o != nullptr; o = o->parent) AppendNode(o, instance);
}

void CObject::RemoveInstance(CInstance* instance) {
    // The own list is touched only when it is this object's; the with-children nodes below are
    // dropped either way, whatever objects hold them.
    if (instance->inObjectList == this) {
        if (instance->objectPrev) {
            instance->objectPrev->objectNext = instance->objectNext;
        } else {
            firstInstance = instance->objectNext;
        }
        if (instance->objectNext) {
            instance->objectNext->objectPrev = instance->objectPrev;
        } else {
            lastInstance = instance->objectPrev;
        }
        instance->objectNext = instance->objectPrev = nullptr;
        instance->inObjectList = nullptr;
        --instanceCount;
    }
    while (instance->withChildrenNodes) UnlinkNode(instance->withChildrenNodes);
}

void CObject::InheritEvents() {
    int32_t steps = 0;
    // Follows stored parent indices, not parent pointers. The nearest ancestor is copied first, so
    // a farther one cannot override it. For example, a parent with Step and a grandparent with
    // Step and Draw give the parent's Step and the grandparent's Draw. An entry whose handler is
    // null is also filled.
    for (const CObject* a = ParentByIndex(this); a != nullptr && a != this; a = ParentByIndex(a)) {
        a->events.ForEach([&](const CEventMap::Entry& e) {
            CEvent* const* mine = events.Find(e.key);
            if (mine == nullptr || *mine == nullptr) events.Insert(e.key, e.value);
        });
        if (++steps > Object_Count()) break;
    }
}

void CObject::RemoveInheritedEvents() {
    std::vector<uint64_t> foreign;
    events.ForEach([&](const CEventMap::Entry& e) {
        // Keys are collected first and removed after the walk over the map ends; entries with a
        // null handler go too.
        if (e.value == nullptr || e.value->owner != index) foreign.push_back(e.key);
    });
    for (uint64_t key : foreign) events.Remove(key);
}

namespace {

// Enters the handler for every descendant of `other` that this map does not
// name yet; a descendant with its own entry keeps it for its whole subtree.
void WidenToChildren(CObject* self, CEvent* handler, const CObject* other, int32_t depth) {
    // Caps the recursion at the slot count when children maps form a cycle.
    if (depth > Object_Count()) return;
    other->children.ForEach([&](const CChildMap::Entry& c) {
        CObject* child = c.value;
        if (child == nullptr) return;
        const uint64_t key = Event_Key(EventType::Collision, child->index);
        // An existing key, own or already widened, stops the descent, so that child's subtree
        // keeps whatever its own entry gives it.
        if (self->events.Contains(key)) return;
        self->events.Insert(key, handler);
        WidenToChildren(self, handler, child, depth + 1);
    });
}

}  // namespace

void CObject::ExpandCollisionEvents() {
    // The flag makes each object widen once per build.
    if (flags & ObjectFlag::CollisionsWidened) return;
    // Marked first, so that a parent chain is widened once even when the
    // table is visited out of order.
    flags |= ObjectFlag::CollisionsWidened;
    // The parent is widened first, so its map is complete, widened keys included, before it is
    // copied below.
    if (parent && !(parent->flags & ObjectFlag::CollisionsWidened)) parent->ExpandCollisionEvents();

    struct Pending {
        CEvent* handler;
        CObject* other;
    };
    // Handlers are gathered before any insert, so the walk over events sees only the entries
    // present at the start.
    std::vector<Pending> pending;
    pending.reserve(256);
    events.ForEach([&](const CEventMap::Entry& e) {
        if (!IsCollisionKey(e.key)) return;
        CObject* other = Object_Lookup(Event_KeyNumber(e.key));
        // Example: a Collision handler for B, where B has children C and D, later adds C and D
        // keys with that handler unless this map already names them.
        if (other != nullptr && other->children.Count() > 0) pending.push_back({e.value, other});
    });
    for (const Pending& p : pending) WidenToChildren(this, p.handler, p.other, 0);

    if (parent) {
        parent->events.ForEach([&](const CEventMap::Entry& e) {
            // Keys naming no existing object are skipped, and own or widened entries win over the
            // parent's.
            if (!IsCollisionKey(e.key) || !Object_Exists(Event_KeyNumber(e.key))) return;
            if (!events.Contains(e.key)) events.Insert(e.key, e.value);
        });
    }
}

void CObject::MarkQueried() {
    // An object already in a collision pair, or already queried, stops the walk; its descendants
    // are not reached through it.
    if (flags & (ObjectFlag::InCollisionPair | ObjectFlag::Queried)) return;
    flags |= ObjectFlag::Queried;
    children.ForEach([](const CChildMap::Entry& c) {
        if (c.value) c.value->MarkQueried();
    });
}

void Object_InitTable() {
    // Any earlier table is freed with all its objects before a new empty one is made.
    Object_FreeAll();
    Table();
}

int32_t Object_Count() { return g_Count; }

void Object_SetCount(int32_t count) {
    Object_FreeAll();
    // Everything is freed first; a negative count becomes 0.
    g_Count = count > 0 ? count : 0;
}

void Object_Set(int32_t index, CObject* object) {
    // Ownership passes even for a negative index: the object is deleted at once.
    if (index < 0) {
        delete object;
        return;
    }
    // Storing at index 9 with 5 slots gives 10 slots.
    if (index >= g_Count) g_Count = index + 1;
    if (CObject** old = Table().Find(index)) {
        // The replaced object's destructor unbinds its instances and frees its handlers.
        delete *old;
    }
    object->index = index;
    Table().Insert(index, object);
}

CObject* Object_Lookup(int32_t index) {
    if (!g_Table) return nullptr;
    CObject* const* o = g_Table->Find(index);
    return o != nullptr ? *o : nullptr;
}

bool Object_Exists(int32_t index) { return Object_Lookup(index) != nullptr; }

const char* Object_GetName(int32_t index) {
    const CObject* o = Object_Lookup(index);
    // A found object may still have a null name.
    if (!o) return "<undefined>";
    return o->name;
}

int32_t Object_FindByName(const char* name) {
    if (!name) return -1;
    int32_t found = -1;
    // Table order is by bucket. With more than 512 slots, index 512 comes before index 1, so
    // "first" follows that order.
    Object_ForEach([&](const CObject* o) {
        if (found < 0 && o->name && std::strcmp(o->name, name) == 0) found = o->index;
    });
    return found;
}

int32_t Object_Add() {
    // The new slot is just past every existing one; Object_Set then grows the count.
    const int32_t index = g_Count;
    CObject* o = new CObject();
    char text[32];
    std::snprintf(text, sizeof text, "__newobject%d", index);
    o->name = static_cast<char*>(MM_ALLOC(std::strlen(text) + 1));
    std::memcpy(o->name, text, std::strlen(text) + 1);
    Object_Set(index, o);
    return index;
}

bool Object_Delete(int32_t index) {
    CObject* o = Object_Lookup(index);
    if (!o) return false;
    // Taken out of the table first, so the walks below no longer see it and parent indices naming
    // it lead nowhere.
    Table().Remove(index);
    if (o->parent) o->parent->children.Remove(index);
    // Children lose their parent pointer (their parent index stays), and no
    // map may keep a handler this object defined.
    Object_ForEach([&](CObject* other) {
        if (other->parent == o) other->parent = nullptr;
    });
    // Every map is stripped of borrowed entries before any refill, so none of this object's
    // handlers survives. Handlers the others inherit through other ancestors are then copied back.
    Object_ForEach([](CObject* other) { other->RemoveInheritedEvents(); });
    Object_ForEach([](CObject* other) { other->InheritEvents(); });
    // Its destructor unbinds its instances and frees its handlers once no map holds them.
    delete o;
    Object_BuildEventLists();
    return true;
}

void Object_BuildHierarchy() {
    // Parent links, in table order; a link that would close a cycle is left
    // out, so every walk up the parents ends.
    Object_ForEach([](CObject* o) {
        // Reset first, so a repeated build starts from no links.
        o->parent = nullptr;
        o->children.Clear();
    });
    Object_ForEach([](CObject* o) {
        if (o->parentIndex < 0 || o->parentIndex >= kObjectIndexLimit) return;
        CObject* p = Object_Lookup(o->parentIndex);
        if (!p) return;
        // Only links made earlier in table order are seen. For A→B and B→A, A links to B, and then
        // B's link would close the cycle and is dropped.
        for (const CObject* a = p; a != nullptr; a = a->parent) {
            if (a == o) return;
        }
        o->parent = p;
        p->children.Insert(o->index, o);
    });
    // The logged time covers inheritance and widening only.
    const int64_t start = Timing_Time();
    Object_ForEach([](CObject* o) { o->InheritEvents(); });
    Object_ForEach([](CObject* o) { o->ExpandCollisionEvents(); });
    MainConsole->Output("Collision Event time(microsecs)=%ld\n", static_cast<long>(Timing_Time() - start));
}

ObjectParentChange Object_SetParent(int32_t index, int32_t parentIndex) {
    CObject* o = Object_Lookup(index);
    // Also Ignored when the object is asked to be its own parent.
    if (o == nullptr || index == parentIndex) return ObjectParentChange::Ignored;
    CObject* parent = nullptr;
    if (parentIndex >= 0) {
        parent = Object_Lookup(parentIndex);
        if (parent == nullptr) return ObjectParentChange::MissingParent;
        // Checked on stored indices, the same chain HasAncestor and InheritEvents walk.
        if (parent->HasAncestor(index)) return ObjectParentChange::Cycle;
    }

    // The object first, then its descendants by the stored parent indices.
    std::vector<CObject*> subtree{o};
    // Descendants are found by stored parent index, in table order after the object itself.
    Object_ForEach([&](CObject* other) {
        if (other != o && other->HasAncestor(index)) subtree.push_back(other);
    });
    auto inSubtree = [&](const CObject* owner) {
        return std::find(subtree.begin(), subtree.end(), owner) != subtree.end();
    };

    // Instances leave the lists of the ancestors above the object; the lists
    // inside the subtree keep their order.
    for (CObject* s : subtree) {
        for (CInstance* inst = s->firstInstance; inst != nullptr; inst = inst->objectNext) {
            InstanceListNode* node = inst->withChildrenNodes;
            while (node != nullptr) {
                InstanceListNode* next = node->nextOfInstance;
                // Nodes owned inside the subtree stay, so those lists keep their order.
                if (!inSubtree(node->owner)) UnlinkNode(node);
                node = next;
            }
        }
    }

    if (o->parent != nullptr) o->parent->children.Remove(index);
    o->parentIndex = parent != nullptr ? parentIndex : -1;
    // An index at or above kObjectIndexLimit is stored but gives no parent pointer.
    o->parent = parentIndex < kObjectIndexLimit ? parent : nullptr;
    if (o->parent != nullptr) o->parent->children.Insert(index, o);

    // All of the subtree is stripped before any member inherits, so no member copies a stale entry
    // from another member's map.
    for (CObject* s : subtree) s->RemoveInheritedEvents();
    for (CObject* s : subtree) s->InheritEvents();

    for (CObject* s : subtree) {
        for (CInstance* inst = s->firstInstance; inst != nullptr; inst = inst->objectNext) {
            int32_t steps = 0;
            // New nodes go to the tails of the new ancestors' lists, after the instances already
            // there; the step count bounds the walk by the slot count.
            for (CObject* a = o->parent; a != nullptr && ++steps <= g_Count; a = a->parent) AppendNode(a, inst);
        }
    }
    Object_BuildEventLists();
    return ObjectParentChange::Done;
}

bool Object_Prepare() {
    // Always reports success.
    DebugConsole->Output("Preparing %d objects:\n", g_Count);
    return true;
}

void Object_FreeAll() {
    if (g_Table) {
        std::vector<CObject*> all;
        g_Table->ForEach([&](const CObjectTable::Entry& e) { all.push_back(e.value); });
        // The table is deleted and nulled before the objects, so Object_Lookup finds nothing while
        // their destructors run.
        delete g_Table;
        g_Table = nullptr;
        for (CObject* o : all) delete o;
    }
    g_Count = 0;
    for (auto& type : g_EventLists)
        for (auto& list : type) list.clear();
    g_CollisionPairs.clear();
}

void Object_ClearAllInstanceLists() {
    // Unlike FreeLists, the instances' object pointers are left as they are.
    Object_ForEach([](CObject* o) {
        while (CInstance* inst = o->firstInstance) o->RemoveInstance(inst);
        while (o->withChildren.first) UnlinkNode(o->withChildren.first);
    });
}

CEvent* Object_FindEvent(CObject* object, int32_t type, int32_t number, int32_t* owner) {
    CEvent* e = object ? object->FindEvent(type, number) : nullptr;
    // With a null object and no handler the owner is -1.
    if (owner) *owner = e ? e->owner : (object ? object->index : -1);
    return e;
}

void Object_BuildEventLists() {
    for (int32_t type = 0; type < EventType::Count; ++type) {
        const int32_t upTo = ListedUpTo(type);
        for (int32_t number = 0; number < kListedNumbers; ++number) {
            std::vector<int32_t>& list = g_EventLists[type][number];
            list.clear();
            if (number > upTo) continue;
            // Walks ascending index rather than table order, so each list comes out ascending.
            for (int32_t i = 0; i < g_Count; ++i) {
                const CObject* o = Object_Lookup(i);
                if (o && o->HasEvent(type, number)) list.push_back(i);
            }
        }
    }
    // Pairs depend on the same maps, so they are rebuilt with every list build.
    Object_BuildCollisionPairs();
}

const std::vector<int32_t>& Object_EventList(int32_t type, int32_t number) {
    if (type < 0 || type >= EventType::Count || number < 0 || number >= kListedNumbers) return g_NoObjects;
    return g_EventLists[type][number];
}

void Object_BuildCollisionPairs() {
    g_CollisionPairs.clear();
    bool physics = false;
    Object_ForEach([&](const CObject* o) { physics = physics || o->usesPhysics; });
    const bool headerAsks = (Header_State().header.featureBits >> 57) & 1u;
    // Pairs are built when any of the three conditions holds; otherwise only the flags below are
    // set.
    const bool withPairs = physics || !g_CollisionIndexOption || headerAsks;
    for (int32_t a = 0; a < g_Count; ++a) {
        CObject* oa = Object_Lookup(a);
        if (!oa) continue;
        // The handlers' other objects in ascending index.
        std::vector<int32_t> others;
        oa->events.ForEach([&](const CEventMap::Entry& e) {
            if (!IsCollisionKey(e.key)) return;
            const int32_t b = Event_KeyNumber(e.key);
            // Handlers naming an index outside the slots are left out.
            if (b >= 0 && b < g_Count) others.push_back(b);
        });
        std::sort(others.begin(), others.end());
        for (int32_t b : others) {
            CObject* ob = Object_Lookup(b);
            // In indexed mode the pass finds its pairs through the event
            // list, so the flags are set even where a pair list is built
            // (physics objects, the header's request, old headers):
            // otherwise no instance would ever search for partners.
            if (g_CollisionIndexOption) {
                oa->flags |= ObjectFlag::InCollisionPair;
                if (ob) ob->flags |= ObjectFlag::InCollisionPair;
            }
            if (withPairs) {
                // Pairs are compared unordered. Object 2's handler for 5 adds {2, 5}, and object
                // 5's handler for 2 later finds it listed, so A is the lower index whose handler
                // came first.
                const int32_t lo = a < b ? a : b, hi = a < b ? b : a;
                bool listed = false;
                for (const CollisionPair& p : g_CollisionPairs) {
                    if ((p.objectA < p.objectB ? p.objectA : p.objectB) == lo &&
                        (p.objectA < p.objectB ? p.objectB : p.objectA) == hi) {
                        listed = true;
                        break;
                    }
                }
                // b may name an empty slot, leaving ob null in the pair.
                if (!listed) g_CollisionPairs.push_back({a, b, oa, ob, true});
            }
        }
    }
}

const std::vector<CollisionPair>& Object_CollisionPairs() { return g_CollisionPairs; }
