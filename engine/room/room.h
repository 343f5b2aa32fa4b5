// Rooms. A room of the room table holds the stored form read from the game
// file: its properties, background slots and the placements of its
// instances. Starting a room makes a live copy (CopyFrom with instantiate),
// whose instances sit in two doubly linked lists: the active list, ordered
// by sort depth from the lowest (first) to the highest, and the deactivated
// list.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/instance/instance.h"

class CCode;

struct RoomBackground {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    float x = 0.0f, y = 0.0f;
    bool tileX = true, tileY = true;
    float hspeed = 0.0f, vspeed = 0.0f;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
};

// One view of a room: the part of the room it shows, and its rotation in
// degrees.
struct RoomView {
    bool visible = false;
    float xview = 0.0f, yview = 0.0f;
    float wview = 640.0f, hview = 480.0f;
    float angle = 0.0f;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    int32_t hborder = 32, vborder = 32, hspeed = -1, vspeed = -1;
    int32_t object = -1;
    int32_t surfaceId = -1;
    int32_t camera = -1;
};

// One placed instance of the stored form.
struct RoomInstancePlacement {
    float x = 0.0f, y = 0.0f;
    int32_t objectIndex = -1;
    int32_t id = 0;
    CCode* creationCode = nullptr;
    CCode* preCreationCode = nullptr;
    float xscale = 1.0f, yscale = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0.0f;
};

class CRoom {
public:
    CRoom() = default;
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Copies the properties of the stored room; with instantiate, makes its
    // placed instances (in placement order, into the active list, the id map
    // and their objects' lists) and records their ids in createdIds.
    void CopyFrom(const CRoom* source, bool instantiate);

    // Files an instance into the active list by its depth: after every
    // instance of lower or equal sort depth.
    void InsertByDepth(CInstance* instance);
    void UnlinkActive(CInstance* instance);
    void AppendDeactivated(CInstance* instance);
    void UnlinkDeactivated(CInstance* instance);
    // Takes the instance out of whichever list holds it, without deleting it.
    void UnlinkInstance(CInstance* instance);
    // Moves instances between the lists after activation changes.
    void ApplyActivation();
    // Deletes every active instance marked for destruction.
    void RemoveDeadInstances();
    // Out of the id map, its object's list and the room's lists; deleted.
    void DeleteInstance(CInstance* instance);
    // Deletes every instance of both lists.
    void ClearInstances();
    // Every background slot moves by its speeds.
    void ScrollBackgrounds();
    // With the game-clock flag: layer offsets and animated layer elements
    // advance once per step.
    void UpdateLayers();

    char* name = nullptr;
    char* caption = nullptr;  // memory-manager text, or null
    int32_t speed = 30;
    int32_t width = 640, height = 480;
    bool persistent = false;
    uint32_t colour = 0xC0C0C0;
    bool showColour = true;
    bool viewsEnabled = false;
    RoomBackground backgrounds[8];
    RoomView views[8];
    CCode* creationCode = nullptr;  // shared with the stored room, owned by the code table

    CInstance* activeFirst = nullptr;
    CInstance* activeLast = nullptr;
    int32_t activeCount = 0;
    CInstance* deactivatedFirst = nullptr;
    CInstance* deactivatedLast = nullptr;
    int32_t deactivatedCount = 0;

    // Ids of the instances the last CopyFrom made, in placement order.
    std::vector<int32_t> createdIds;
    // The stored form (rooms of the table only).
    std::vector<RoomInstancePlacement> placements;
    bool stored = false;  // read from the game file
};

// Counts the changes of every room's active list (each insertion and each
// removal), so that what is derived from a list can tell when to derive it
// again.
inline uint64_t g_ActiveListVersion = 0;

// The list links are kept here, inline, so that the instance code can keep
// them in step without calling into the room library.
inline void CRoom::InsertByDepth(CInstance* inst) {
    const float d = inst->depth;
    CInstance* after = activeLast;
    while (after != nullptr && after->sortDepth > d) after = after->previous;
    inst->previous = after;
    if (after) {
        inst->next = after->next;
        after->next = inst;
    } else {
        inst->next = activeFirst;
        activeFirst = inst;
    }
    if (inst->next) {
        inst->next->previous = inst;
    } else {
        activeLast = inst;
    }
    inst->roomList = RoomList::Active;
    inst->ownerRoom = this;
    inst->sortDepth = d;
    ++activeCount;
    ++g_ActiveListVersion;
}

inline void CRoom::UnlinkActive(CInstance* inst) {
    if (inst->roomList != RoomList::Active || inst->ownerRoom != this) return;
    if (inst->previous) {
        inst->previous->next = inst->next;
    } else {
        activeFirst = inst->next;
    }
    if (inst->next) {
        inst->next->previous = inst->previous;
    } else {
        activeLast = inst->previous;
    }
    inst->next = inst->previous = nullptr;
    inst->roomList = RoomList::None;
    inst->ownerRoom = nullptr;
    --activeCount;
    ++g_ActiveListVersion;
}

inline void CRoom::AppendDeactivated(CInstance* inst) {
    inst->next = nullptr;
    inst->previous = deactivatedLast;
    if (deactivatedLast) {
        deactivatedLast->next = inst;
    } else {
        deactivatedFirst = inst;
    }
    deactivatedLast = inst;
    inst->roomList = RoomList::Deactivated;
    inst->ownerRoom = this;
    ++deactivatedCount;
}

inline void CRoom::UnlinkDeactivated(CInstance* inst) {
    if (inst->roomList != RoomList::Deactivated || inst->ownerRoom != this) return;
    if (inst->previous) {
        inst->previous->next = inst->next;
    } else {
        deactivatedFirst = inst->next;
    }
    if (inst->next) {
        inst->next->previous = inst->previous;
    } else {
        deactivatedLast = inst->previous;
    }
    inst->next = inst->previous = nullptr;
    inst->roomList = RoomList::None;
    inst->ownerRoom = nullptr;
    --deactivatedCount;
}

inline void CRoom::UnlinkInstance(CInstance* inst) {
    if (inst->roomList == RoomList::Deactivated) {
        UnlinkDeactivated(inst);
    } else {
        UnlinkActive(inst);
    }
}

// Instances marked for destruction since the dead instances were last removed.
extern int32_t g_InstancesMarkedForDeath;

// The current room and its index (Room_CurrentIndex -1, Room_Current null
// before the first room starts).
extern int32_t Room_CurrentIndex;
extern CRoom* Room_Current;

// The room table.
std::vector<CRoom*>& Room_Table();
// Rooms the room table holds (empty slots are not counted).
int32_t Room_CountUsed();
// The live state of each room index (kept between the visits of a
// persistent room); the room start and end fill and empty it.
std::vector<CRoom*>& Room_LiveRooms();
void Room_SetTableLength(int32_t count);
int32_t Room_Count();
bool Room_Exists(int32_t index);
CRoom* Room_Get(int32_t index);
// Stores a room (the table owns it) at an index inside the table.
void Room_SetSlot(int32_t index, CRoom* room);
// "<undefined>" when the index names no room.
const char* Room_GetName(int32_t index);
int32_t Room_Find(const char* name);
// The first and last entry of the room order; -1 when the order is empty.
int32_t Room_First();
int32_t Room_Last();
// Frees every room of the table.
void Room_FreeAll();

// The current room's speed for the frame pacing; false when no room has
// started and no speed was set. Before the first room starts a speed set
// here is kept for the pacing on its own.
bool Room_GetCurrentSpeed(int32_t* speed);
void Room_SetCurrentSpeed(int32_t speed);

struct DVObjectBase;
// Calls `visit` for every collector root the rooms hold: the instances of the
// running room's active list, then of its deactivated list, then those of
// the persistent rooms kept for a later visit.
void Room_VisitCollectorRoots(void (*visit)(DVObjectBase* object, void* context), void* context);
