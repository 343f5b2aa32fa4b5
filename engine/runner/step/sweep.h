// What every sweep of the game step shares: which instances take part in a
// sweep, and the walk over the instances of the objects listed for an event.
#pragma once

#include <cstdint>

#include "engine/instance/instance.h"
#include "engine/instance/object.h"

// An instance takes part in a sweep when it is active and existed when the
// sweep (stamp) began.
inline bool Sweep_TakesPart(const CInstance* inst, int64_t stamp) {
    return inst->IsActive() && inst->creationStamp <= stamp;
}

// Calls visit(instance) for every instance of every object listed for
// (type, number); the next link is read first, so visit may unlink.
template <typename Visit>
void Sweep_ForEachListedInstance(int32_t type, int32_t number, Visit visit) {
    for (int32_t objectIndex : Object_EventList(type, number)) {
        CObject* o = Object_Lookup(objectIndex);
        if (!o) continue;
        CInstance* next = nullptr;
        for (CInstance* inst = o->firstInstance; inst != nullptr; inst = next) {
            next = inst->objectNext;
            visit(inst);
        }
    }
}
