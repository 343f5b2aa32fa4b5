// Objects: the resources instances are made from. Each object has a name, the
// defaults its instances take, a parent, and an event map from (event type,
// event number) to the handler that runs; after loading, every object's map
// also holds the handlers it inherits, so a lookup never walks the parents.
// The per-event object lists tell the step's sweeps which objects handle an
// event, in object-index order.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/instance/event_map.h"

class CEvent;
class CInstance;

// Event types.
namespace EventType {
constexpr int32_t Create = 0;
constexpr int32_t Destroy = 1;
constexpr int32_t Alarm = 2;
constexpr int32_t Step = 3;
constexpr int32_t Collision = 4;
constexpr int32_t Keyboard = 5;
constexpr int32_t Mouse = 6;
constexpr int32_t Other = 7;
constexpr int32_t Draw = 8;
constexpr int32_t KeyPress = 9;
constexpr int32_t KeyRelease = 10;
constexpr int32_t CleanUp = 12;
constexpr int32_t Gesture = 13;
constexpr int32_t PreCreate = 14;
constexpr int32_t Count = 15;
}  // namespace EventType

// Numbers of the Step event type.
namespace StepEvent {
constexpr int32_t Normal = 0;
constexpr int32_t Begin = 1;
constexpr int32_t End = 2;
}  // namespace StepEvent

// Numbers of the Mouse event type. Button, press and release events come in
// threes: left, right, middle (mouse button 1, 2, 3).
namespace MouseEvent {
constexpr int32_t LeftButton = 0;
constexpr int32_t NoButton = 3;
constexpr int32_t LeftPress = 4;
constexpr int32_t LeftRelease = 7;
constexpr int32_t Enter = 10;
constexpr int32_t Leave = 11;
constexpr int32_t GlobalPress = 12;
constexpr int32_t GlobalRelease = 13;
constexpr int32_t GlobalLeftButton = 50;
constexpr int32_t GlobalLeftPress = 53;
constexpr int32_t GlobalLeftRelease = 56;
constexpr int32_t WheelUp = 60;
constexpr int32_t WheelDown = 61;
}  // namespace MouseEvent

// Numbers of the Other event type.
namespace OtherEvent {
constexpr int32_t OutsideRoom = 0;
constexpr int32_t IntersectBoundary = 1;
constexpr int32_t GameStart = 2;
constexpr int32_t GameEnd = 3;
constexpr int32_t RoomStart = 4;
constexpr int32_t RoomEnd = 5;
constexpr int32_t NoMoreLives = 6;
constexpr int32_t AnimationEnd = 7;
constexpr int32_t EndOfPath = 8;
constexpr int32_t NoMoreHealth = 9;
// Outside View and Intersect View Boundary of view 0; view v adds v.
constexpr int32_t OutsideView0 = 40;
constexpr int32_t BoundaryView0 = 50;
constexpr int32_t AsyncFirst = 60;
constexpr int32_t Networking = 68;
constexpr int32_t AsyncLast = 75;
}  // namespace OtherEvent

namespace ObjectFlag {
constexpr uint32_t Solid = 0x01;
constexpr uint32_t Visible = 0x02;
constexpr uint32_t Persistent = 0x04;
constexpr uint32_t InCollisionPair = 0x08;
constexpr uint32_t CollisionsEnabled = 0x10;
constexpr uint32_t Queried = 0x20;
constexpr uint32_t CollisionsWidened = 0x40;
}  // namespace ObjectFlag

// Object indices a parent index may name; anything else means no parent.
constexpr int32_t kObjectIndexLimit = 100000;

// One entry of an object's with-children instance list. An instance keeps
// the nodes that hold it chained through nextOfInstance, so leaving every
// list costs one step per list.
struct InstanceListNode {
    InstanceListNode* next;
    InstanceListNode* previous;
    CInstance* instance;
    CObject* owner;  // the object whose list holds the node
    InstanceListNode* nextOfInstance;
};

struct InstanceList {
    InstanceListNode* first = nullptr;
    InstanceListNode* last = nullptr;
    int32_t count = 0;
};

class CObject {
public:
    CObject();
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // No name, no parent, empty maps and lists, sprite -1, depth 0, parent
    // index -1, mask -1, flags visible and collisions enabled. Handlers the
    // object owns are freed; its instances leave its lists.
    void Clear();

    // Own, inherited and widened handlers.
    CEvent* FindEvent(int32_t type, int32_t number) const {
        CEvent* const* e = events.Find(Event_Key(type, number));
        return e != nullptr ? *e : nullptr;
    }
    bool HasEvent(int32_t type, int32_t number) const { return FindEvent(type, number) != nullptr; }
    // As FindEvent, but null when another object defined the handler.
    CEvent* FindOwnEvent(int32_t type, int32_t number) const;
    // Enters a handler this object defines (the object owns it from now on;
    // its owner becomes this object's index). A handler under the same key
    // is replaced in the map.
    void AddEvent(int32_t type, int32_t number, CEvent* handler);
    // Walks the parent indices upward from this object's parent through
    // existing objects; true when the index is met.
    bool HasAncestor(int32_t index) const;

    // Appends to the own list, then to the with-children lists of this
    // object and of every ancestor.
    void AddInstance(CInstance* instance);
    // Takes the instance out of the own list and out of every with-children
    // list that holds it.
    void RemoveInstance(CInstance* instance);

    // Copies each ancestor's handlers where this map lacks the key, nearest
    // ancestor first.
    void InheritEvents();
    // Removes every entry whose handler another object defined.
    void RemoveInheritedEvents();
    // Widens Collision handlers to the descendants of the object they name
    // (a more specific handler covers its subtree) and takes the parent's.
    void ExpandCollisionEvents();
    // Sets the queried flag here and on every descendant, stopping at an
    // object that already takes part in collisions.
    void MarkQueried();

    char* name = nullptr;
    CObject* parent = nullptr;
    CChildMap children{kChildMapFirstCapacity};
    CEventMap events{kEventMapFirstCapacity};
    float* shapePoints = nullptr;  // pointCount pairs {x, y}
    bool usesPhysics = false;
    bool sensor = false;
    bool awake = false;
    bool kinematic = false;
    int32_t shape = 0;  // 0 circle, 1 box, 2 polygon
    int32_t collisionGroup = 0;
    float density = 0.0f;
    float restitution = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float friction = 0.0f;
    int32_t pointCount = 0;
    // Own instances (object exactly this one), linked through the instances.
    CInstance* firstInstance = nullptr;
    CInstance* lastInstance = nullptr;
    int32_t instanceCount = 0;
    // Instances of this object and of all its descendants, in joining order.
    InstanceList withChildren;
    uint32_t flags = ObjectFlag::Visible | ObjectFlag::CollisionsEnabled;
    int32_t spriteIndex = -1;
    int32_t depth = 0;
    int32_t parentIndex = -1;
    int32_t maskIndex = -1;
    int32_t index = -1;
    // The handlers this object defined (owned; the map may hold them under
    // several keys once collision handlers are widened).
    std::vector<CEvent*> ownEvents;

private:
    void AppendOwn(CInstance* instance);
    void FreeLists();
};

// Set by the object chunk reader when a sprite word carried the marker bit.
extern bool Object_SpriteMarkSeen;

// The object table, keyed by object index. The count is the number of index
// slots, absent objects included.
void Object_InitTable();
int32_t Object_Count();
// Sets the number of index slots (objects are put in with Object_Set).
void Object_SetCount(int32_t count);
// Stores an object at its index (the table owns it from now on); an object
// already there is deleted first.
void Object_Set(int32_t index, CObject* object);
CObject* Object_Lookup(int32_t index);
bool Object_Exists(int32_t index);
// The object's name (null when it has none); "<undefined>" when the index
// names no object.
const char* Object_GetName(int32_t index);
// First object in table order whose name equals the text; -1 when none.
int32_t Object_FindByName(const char* name);
// A new empty object "__newobject<index>" at index = count.
int32_t Object_Add();
// Removes and frees the object; its instances are left unbound and no other
// object keeps a handler it defined. False when the index names no object.
bool Object_Delete(int32_t index);
// Links parents and children, then inherits and widens every object's
// handlers; logs the time taken.
void Object_BuildHierarchy();

// What Object_SetParent did.
enum class ObjectParentChange {
    Done,           // the parent changed (or was set again)
    Ignored,        // no object has the index, or the object was to be its own parent
    MissingParent,  // the parent index names no object: nothing changed
    Cycle,          // the parent has the object among its ancestors: nothing changed
};
// Makes `parent` (below 0: none) the object's parent while the game runs.
// The object and its descendants take their inherited handlers from the new
// chain, their instances leave the with-children lists of the old ancestors
// and join those of the new ones, and the per-event lists are rebuilt.
ObjectParentChange Object_SetParent(int32_t index, int32_t parent);
// Reports the object count on the debug console.
bool Object_Prepare();
// Frees every object, the event lists and the collision pairs; count 0.
void Object_FreeAll();
// Empties both instance lists of every object.
void Object_ClearAllInstanceLists();
// Looks the handler up; *owner is the handler's owner, or the object's
// index when there is none.
CEvent* Object_FindEvent(CObject* object, int32_t type, int32_t number, int32_t* owner);

// Calls fn(object) for every object in table order: bucket by bucket of the
// index's low 9 bits, each bucket in ascending index.
template <typename Fn>
void Object_ForEach(Fn&& fn) {
    const int32_t count = Object_Count();
    for (int32_t bucket = 0; bucket < 512 && bucket < count; ++bucket) {
        for (int32_t i = bucket; i < count; i += 512) {
            if (CObject* o = Object_Lookup(i)) fn(o);
        }
    }
}

// Per-event object lists: for each (type, number) the indices of the objects
// that have or inherit a handler, ascending. Rebuilt at game start.
void Object_BuildEventLists();
// The list of (type, number); an empty list outside the built ranges.
const std::vector<int32_t>& Object_EventList(int32_t type, int32_t number);

// Pairs of objects with a Collision event for each other, A the object
// whose handler names B; each unordered pair once.
struct CollisionPair {
    int32_t objectA;
    int32_t objectB;
    CObject* a;
    CObject* b;
    bool active;
};
// Builds the pair list when an object uses physics, the collision-index
// option is off or the header asks for it; otherwise marks the objects of
// every Collision handler as in a collision pair.
void Object_BuildCollisionPairs();
const std::vector<CollisionPair>& Object_CollisionPairs();

// Reads the "OBJT" chunk; false when it is malformed.
bool Object_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
