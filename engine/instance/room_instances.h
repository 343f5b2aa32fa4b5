// The instances of a room: the active list, ordered by sort depth from the
// lowest (first) to the highest, and the deactivated list, both doubly linked
// through the instances. A room is one (CRoom derives from it); the instance
// code walks the running room's lists through Room_CurrentInstances without
// knowing rooms.
#pragma once

#include <cstdint>

#include "engine/instance/instance.h"

struct CRoomInstances {
    // Files an instance into the active list by its depth: after every
    // instance of lower or equal sort depth.
    void InsertByDepth(CInstance* instance);
    void UnlinkActive(CInstance* instance);
    void AppendDeactivated(CInstance* instance);
    void UnlinkDeactivated(CInstance* instance);
    // Takes the instance out of whichever list holds it, without deleting it.
    void UnlinkInstance(CInstance* instance);

    bool persistent = false;  // the room keeps its instances between visits
    CInstance* activeFirst = nullptr;
    CInstance* activeLast = nullptr;
    int32_t activeCount = 0;
    CInstance* deactivatedFirst = nullptr;
    CInstance* deactivatedLast = nullptr;
    int32_t deactivatedCount = 0;
};

// Counts the changes of every room's active list (each insertion and each
// removal), so that what is derived from a list can tell when to derive it
// again.
inline uint64_t g_ActiveListVersion = 0;

// The running room's instances; null before the first room starts. The room
// code sets it together with the running room (Room_SetCurrent).
extern CRoomInstances* Room_CurrentInstances;

inline void CRoomInstances::InsertByDepth(CInstance* inst) {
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

inline void CRoomInstances::UnlinkActive(CInstance* inst) {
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

inline void CRoomInstances::AppendDeactivated(CInstance* inst) {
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

inline void CRoomInstances::UnlinkDeactivated(CInstance* inst) {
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

inline void CRoomInstances::UnlinkInstance(CInstance* inst) {
    if (inst->roomList == RoomList::Deactivated) {
        UnlinkDeactivated(inst);
    } else {
        UnlinkActive(inst);
    }
}
