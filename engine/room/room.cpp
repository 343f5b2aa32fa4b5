#include "engine/room/room.h"

#include "engine/foundation/memory_manager.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/script/current_event.h"

int32_t g_InstancesMarkedForDeath = 0;

CRoom::~CRoom() {
    ClearInstances();
    if (name) MM_FREE(name);
}

void CRoom::CopyFrom(const CRoom* source, bool instantiate) {
    if (!source) return;
    speed = source->speed;
    width = source->width;
    height = source->height;
    persistent = source->persistent;
    colour = source->colour;
    showColour = source->showColour;
    viewsEnabled = source->viewsEnabled;
    for (int i = 0; i < 8; ++i) backgrounds[i] = source->backgrounds[i];
    creationCode = source->creationCode;
    if (!instantiate) return;
    createdIds.clear();
    createdIds.reserve(source->placements.size());
    for (const RoomInstancePlacement& p : source->placements) {
        if (p.objectIndex < 0) continue;
        CInstance* inst = new CInstance(p.id, p.objectIndex, true, p.x, p.y);
        inst->creationCode = p.creationCode;
        inst->preCreationCode = p.preCreationCode;
        inst->imageSpeed = p.imageSpeed;
        inst->imageIndex = static_cast<float>(p.imageIndex);
        CurrentEvent.objectIndex = inst->objectIndex;
        InsertByDepth(inst);
        Instance_AddToIdMap(inst);
        createdIds.push_back(inst->id);
    }
}

void CRoom::InsertByDepth(CInstance* inst) {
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
    inst->sortDepth = d;
    ++activeCount;
}

void CRoom::UnlinkActive(CInstance* inst) {
    if (inst->previous) {
        inst->previous->next = inst->next;
    } else if (activeFirst == inst) {
        activeFirst = inst->next;
    } else {
        return;  // not in this list
    }
    if (inst->next) {
        inst->next->previous = inst->previous;
    } else {
        activeLast = inst->previous;
    }
    inst->next = inst->previous = nullptr;
    --activeCount;
}

void CRoom::AppendDeactivated(CInstance* inst) {
    inst->next = nullptr;
    inst->previous = deactivatedLast;
    if (deactivatedLast) {
        deactivatedLast->next = inst;
    } else {
        deactivatedFirst = inst;
    }
    deactivatedLast = inst;
    ++deactivatedCount;
}

void CRoom::UnlinkDeactivated(CInstance* inst) {
    if (inst->previous) {
        inst->previous->next = inst->next;
    } else if (deactivatedFirst == inst) {
        deactivatedFirst = inst->next;
    } else {
        return;
    }
    if (inst->next) {
        inst->next->previous = inst->previous;
    } else {
        deactivatedLast = inst->previous;
    }
    inst->next = inst->previous = nullptr;
    --deactivatedCount;
}

void CRoom::UnlinkInstance(CInstance* inst) {
    for (CInstance* i = deactivatedFirst; i != nullptr; i = i->next) {
        if (i == inst) {
            UnlinkDeactivated(inst);
            return;
        }
    }
    UnlinkActive(inst);
}

void CRoom::ApplyActivation() {
    CInstance* next = nullptr;
    for (CInstance* inst = deactivatedFirst; inst != nullptr; inst = next) {
        next = inst->next;
        if (inst->flags & InstanceFlag::Deactivated) continue;
        UnlinkDeactivated(inst);
        InsertByDepth(inst);
        if (inst->object) inst->object->AddInstance(inst);
    }
    for (CInstance* inst = activeFirst; inst != nullptr; inst = next) {
        next = inst->next;
        if (!(inst->flags & InstanceFlag::Deactivated)) continue;
        UnlinkActive(inst);
        AppendDeactivated(inst);
        if (inst->inObjectList) inst->inObjectList->RemoveInstance(inst);
    }
}

void CRoom::RemoveDeadInstances() {
    CInstance* next = nullptr;
    for (CInstance* inst = activeFirst; inst != nullptr; inst = next) {
        next = inst->next;
        if (!(inst->flags & InstanceFlag::Deleted)) continue;
        g_DepthChangedList.Remove(inst);
        DeleteInstance(inst);
    }
    g_InstancesMarkedForDeath = 0;
}

void CRoom::DeleteInstance(CInstance* inst) {
    Instance_RemoveFromIdMap(inst);
    if (inst->flags & InstanceFlag::Deactivated) {
        UnlinkDeactivated(inst);
    } else {
        UnlinkActive(inst);
    }
    delete inst;
}

void CRoom::ClearInstances() {
    while (activeFirst) {
        CInstance* inst = activeFirst;
        UnlinkActive(inst);
        Instance_RemoveFromIdMap(inst);
        delete inst;
    }
    while (deactivatedFirst) {
        CInstance* inst = deactivatedFirst;
        UnlinkDeactivated(inst);
        Instance_RemoveFromIdMap(inst);
        delete inst;
    }
}

void CRoom::ScrollBackgrounds() {
    for (RoomBackground& b : backgrounds) {
        b.x += b.hspeed;
        b.y += b.vspeed;
    }
}
