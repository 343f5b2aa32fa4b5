#include <cstring>
#include <vector>

#include "engine/instance/instance.h"
#include "engine/room/room.h"
#include "engine/script/gc.h"
#include "engine/script/runtime_error.h"

int32_t Room_CurrentIndex = -1;
CRoom* Room_Current = nullptr;
CRoomInstances* Room_CurrentInstances = nullptr;

void Room_SetCurrent(CRoom* room) {
    Room_Current = room;
    Room_CurrentInstances = room;
}

namespace {

std::vector<CRoom*> g_Rooms;
bool g_HasSpeedWithoutRoom = false;
int32_t g_SpeedWithoutRoom = 60;

}  // namespace

std::vector<CRoom*>& Room_Table() { return g_Rooms; }

std::vector<CRoom*>& Room_LiveRooms() {
    static std::vector<CRoom*> live;
    return live;
}

int32_t Room_Count() { return static_cast<int32_t>(g_Rooms.size()); }

CRoom* Room_Get(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= g_Rooms.size()) return nullptr;
    return g_Rooms[static_cast<size_t>(index)];
}

bool Room_Exists(int32_t index) { return Room_Get(index) != nullptr; }

const char* Room_GetName(int32_t index) {
    const CRoom* r = Room_Get(index);
    if (!r || !r->name) return "<undefined>";
    return r->name;
}

int32_t Room_Find(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < g_Rooms.size(); ++i) {
        if (g_Rooms[i] && g_Rooms[i]->name && std::strcmp(g_Rooms[i]->name, name) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

bool Room_GetCurrentSpeed(int32_t* speed) {
    if (Room_Current) {
        *speed = Room_Current->speed;
        return true;
    }
    if (!g_HasSpeedWithoutRoom) return false;
    *speed = g_SpeedWithoutRoom;
    return true;
}

void Room_SetCurrentSpeed(int32_t speed) {
    if (Room_Current) {
        Room_Current->speed = speed;
        return;
    }
    g_HasSpeedWithoutRoom = true;
    g_SpeedWithoutRoom = speed;
}

void Room_VisitCollectorRoots(void (*visit)(DVObjectBase* object, void* context), void* context) {
    auto visitRoom = [&](const CRoom* room) {
        for (CInstance* i = room->activeFirst; i != nullptr; i = i->next) visit(i, context);
        for (CInstance* i = room->deactivatedFirst; i != nullptr; i = i->next) visit(i, context);
    };
    if (!Room_Current) return;
    visitRoom(Room_Current);
    // The instances of persistent rooms waiting for their next visit are
    // live too: without them a collection would release what a revisit uses.
    for (const CRoom* room : Room_LiveRooms()) {
        if (room && room != Room_Current) visitRoom(room);
    }
}

int32_t Room_CountUsed() {
    int32_t n = 0;
    for (const CRoom* room : Room_Table()) n += room != nullptr;
    return n;
}

namespace {
const char* CurrentRoomName() { return Room_GetName(Room_CurrentIndex); }
}  // namespace

void Room_InstallHooks() {
    GC_RemoveRootSource(Room_VisitCollectorRoots);
    GC_AddRootSource(Room_VisitCollectorRoots);
    Error_GetEnvironment().currentRoomName = CurrentRoomName;
}
