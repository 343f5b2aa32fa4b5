// Objects: the resources instances are made from. Each object has a name, the
// defaults its instances take, a parent, and an event map from (event type,
// event number) to the handler that runs; after loading, every object's map
// also holds the handlers it inherits, so a lookup never walks the parents.
// The per-event object lists tell the step's sweeps which objects handle an
// event, in object-index order.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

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
}  // namespace ObjectFlag

inline uint64_t Event_Key(int32_t type, int32_t number) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32) |
           static_cast<uint64_t>(static_cast<int64_t>(number));
}

class CObject {
public:
    CObject() = default;
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Own and inherited handlers.
    CEvent* FindEvent(int32_t type, int32_t number) const {
        auto it = events.find(Event_Key(type, number));
        return it == events.end() ? nullptr : it->second;
    }
    bool HasEvent(int32_t type, int32_t number) const { return FindEvent(type, number) != nullptr; }
    // True when the object with that index is this object's parent,
    // grandparent and so on.
    bool HasAncestor(int32_t index) const;

    // Appends the instance to this object's own instance list.
    void AddInstance(CInstance* instance);
    // Takes the instance out of the own list (nothing when it is not in it).
    void RemoveInstance(CInstance* instance);

    char* name = nullptr;
    CObject* parent = nullptr;
    std::unordered_map<uint64_t, CEvent*> events;
    std::vector<CEvent*> ownEvents;  // the handlers this object defines (owned)
    CInstance* firstInstance = nullptr;  // own instances, in the order they were added
    CInstance* lastInstance = nullptr;
    int32_t instanceCount = 0;
    uint32_t flags = ObjectFlag::Visible | ObjectFlag::CollisionsEnabled;
    int32_t spriteIndex = -1;
    int32_t depth = 0;
    int32_t parentIndex = -1;
    int32_t maskIndex = -1;
    int32_t index = -1;
};

// Set by the object chunk reader when a sprite word carried the marker bit.
extern bool Object_SpriteMarkSeen;

// The object table.
void Object_InitTable();
// Makes `count` empty index slots (objects are then put in with Object_Set).
void Object_SetCount(int32_t count);
int32_t Object_Count();
// Stores an object at its index (the table owns it from now on).
void Object_Set(int32_t index, CObject* object);
CObject* Object_Lookup(int32_t index);
bool Object_Exists(int32_t index);
// "<undefined>" when the index names no object.
const char* Object_GetName(int32_t index);
int32_t Object_FindByName(const char* name);
// Links parents and children and merges every ancestor's handlers into each
// object's map (nearest ancestor first).
void Object_BuildHierarchy();
// Frees every object and the event lists; count 0.
void Object_FreeAll();

// Per-event object lists: for each (type, number) the indices of the objects
// that have or inherit a handler, ascending. Rebuilt at game start.
void Object_BuildEventLists();
// The list of (type, number); an empty list outside the built ranges.
const std::vector<int32_t>& Object_EventList(int32_t type, int32_t number);

// Reads the "OBJT" chunk; false when it is malformed.
bool Object_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
