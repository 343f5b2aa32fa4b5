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
    if (caption) MM_FREE(caption);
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
    for (int i = 0; i < 8; ++i) views[i] = source->views[i];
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
    UnlinkInstance(inst);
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

void Room_SetTableLength(int32_t count) {
    if (count < 0) count = 0;
    for (size_t i = static_cast<size_t>(count); i < Room_Table().size(); ++i) delete Room_Table()[i];
    Room_Table().resize(static_cast<size_t>(count), nullptr);
}

void Room_SetSlot(int32_t index, CRoom* room) {
    if (index < 0 || static_cast<size_t>(index) >= Room_Table().size()) {
        delete room;
        return;
    }
    delete Room_Table()[static_cast<size_t>(index)];
    Room_Table()[static_cast<size_t>(index)] = room;
}

void Room_FreeAll() {
    for (CRoom* r : Room_Table()) delete r;
    Room_Table().clear();
}

