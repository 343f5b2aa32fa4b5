// The room table: every room of the game (read from the ROOM chunk or added
// while the game runs), the room order of the header and the two id counters
// that placed instances and tiles draw from.
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/foundation/game_header.h"
#include "engine/foundation/memory_manager.h"
#include "engine/instance/instance.h"
#include "engine/room/camera_manager.h"
#include "engine/room/draw_room.h"
#include "engine/room/layer.h"
#include "engine/room/room.h"
#include "engine/room/room_setup.h"
#include "engine/script/gc.h"
#include "engine/script/runtime_error.h"

int32_t Room_CurrentIndex = -1;

namespace {

CRoom* g_CurrentRoom = nullptr;

std::vector<CRoom*> g_Rooms;
std::vector<int32_t> g_RoomOrder;
int32_t g_LastInstanceId = 0;
int32_t g_LastTileId = 0;
bool g_HasSpeedWithoutRoom = false;
int32_t g_SpeedWithoutRoom = 60;

// "__newroom<n>" with the number of rooms in the table before the add.
char* NewRoomName() {
    char text[32];
    std::snprintf(text, sizeof text, "__newroom%d", static_cast<int>(g_Rooms.size()));
    return String_Duplicate(text);
}

void DeleteRoom(CRoom* room) {
    if (!room) return;
    if (room == Room_Current()) Room_SetCurrent(nullptr);
    room->Clear();
    delete room;
}

}  // namespace

CRoom* Room_Current() { return g_CurrentRoom; }

void Room_SetCurrent(CRoom* room) {
    g_CurrentRoom = room;
    Room_CurrentInstances = room;
}

std::vector<CRoom*>& Room_Table() { return g_Rooms; }

std::vector<CRoom*>& Room_LiveRooms() {
    static std::vector<CRoom*> live;
    return live;
}

void Room_Init() {
    Room_FreeAll();
    g_LastInstanceId = 0;
    g_LastTileId = 0;
}

// Rooms need no preparation of their own after the chunk walk.
bool Room_Prepare() { return true; }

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

void RoomArray_SetLength(int32_t count) {
    if (count < 0) count = 0;
    for (size_t i = static_cast<size_t>(count); i < g_Rooms.size(); ++i) {
        CRoom* room = g_Rooms[i];
        g_Rooms[i] = nullptr;
        DeleteRoom(room);
    }
    g_Rooms.resize(static_cast<size_t>(count), nullptr);
    if (count == 0) std::vector<CRoom*>().swap(g_Rooms);
}

void Room_SetTableLength(int32_t count) { RoomArray_SetLength(count); }

void Room_SetSlot(int32_t index, CRoom* room) {
    if (index < 0 || static_cast<size_t>(index) >= g_Rooms.size()) {
        DeleteRoom(room);
        return;
    }
    CRoom* old = g_Rooms[static_cast<size_t>(index)];
    g_Rooms[static_cast<size_t>(index)] = room;
    if (old != room) DeleteRoom(old);
}

void Room_LoadOrder(const GameHeader& header) {
    g_RoomOrder.clear();
    for (int32_t i = 0; i < header.roomOrderCount; ++i) g_RoomOrder.push_back(Header_RoomOrderAt(header, i));
}

void Room_HeaderLoaded(const GameHeader& header) {
    Room_LoadOrder(header);
    g_LastInstanceId = header.lastInstanceId;
    g_LastTileId = header.lastTileId;
    AppSurface_SetInitialSize(header.windowWidth, header.windowHeight);
    if (header.majorVersion > 1) {
        // The layer format: the default camera (id 0) comes before the
        // cameras of the room views.
        Camera_Manager().Clear();
        Camera_SetDefaultId(Camera_Manager().CreateCamera()->id);
    }
}

int32_t Room_OrderCount() { return static_cast<int32_t>(g_RoomOrder.size()); }

int32_t Room_First() { return g_RoomOrder.empty() ? -1 : g_RoomOrder.front(); }

int32_t Room_Last() { return g_RoomOrder.empty() ? -1 : g_RoomOrder.back(); }

int32_t Room_Previous(int32_t room) {
    const size_t n = g_RoomOrder.size();
    if (n < 2) return -1;
    for (size_t i = 1; i < n; ++i) {
        if (g_RoomOrder[i] == room) return g_RoomOrder[i - 1];
    }
    return g_RoomOrder[n - 2];
}

int32_t Room_Next(int32_t room) {
    const size_t n = g_RoomOrder.size();
    if (n < 2) return -1;
    for (size_t i = n - 1; i-- > 0;) {
        if (g_RoomOrder[i] == room) return g_RoomOrder[i + 1];
    }
    return g_RoomOrder[1];
}

int32_t Room_Add() {
    CRoom* room = new CRoom();
    room->name = NewRoomName();
    room->InitEmpty();
    g_Rooms.push_back(room);
    return static_cast<int32_t>(g_Rooms.size()) - 1;
}

int32_t Room_Duplicate(int32_t index) {
    const CRoom* source = Room_Get(index);
    if (!source) return -1;
    CRoom* room = new CRoom();
    room->name = NewRoomName();
    room->ownsStoredForm = true;
    g_Rooms.push_back(room);
    room->CopyFrom(source, false, false);
    return static_cast<int32_t>(g_Rooms.size()) - 1;
}

// The new room is a copy with a stored form of its own, made before the
// destination slot changes, so that assigning a room to itself keeps it;
// the room it replaces is torn down and freed. It makes no live instances.
bool Room_Assign(int32_t destination, int32_t source) {
    CRoom* from = Room_Get(source);
    if (!from || !Room_Exists(destination)) return false;
    CRoom* room = new CRoom();
    room->ownsStoredForm = true;
    room->CopyFrom(from, false, false);
    const CRoom* old = Room_Get(destination);
    room->name = String_Duplicate(old->name);
    Room_SetSlot(destination, room);
    return true;
}

int32_t Room_GetLastInstanceId() { return g_LastInstanceId; }
void Room_SetLastInstanceId(int32_t id) { g_LastInstanceId = id; }
int32_t Room_GetLastTileId() { return g_LastTileId; }
void Room_SetLastTileId(int32_t id) { g_LastTileId = id; }

void Room_FreeAll() {
    Room_SetCurrent(nullptr);
    std::vector<CRoom*>& live = Room_LiveRooms();
    std::vector<CRoom*> rooms = std::move(live);
    live.clear();
    for (CRoom* r : rooms) DeleteRoom(r);
    RoomArray_SetLength(0);
    std::vector<int32_t>().swap(g_RoomOrder);
}

void Room_Shutdown() { Room_FreeAll(); }

bool Room_GetCurrentSpeed(int32_t* speed) {
    if (Room_Current()) {
        *speed = Room_Current()->speed;
        return true;
    }
    if (!g_HasSpeedWithoutRoom) return false;
    *speed = g_SpeedWithoutRoom;
    return true;
}

void Room_SetCurrentSpeed(int32_t speed) {
    if (Room_Current()) {
        Room_Current()->speed = speed;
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
    if (!Room_Current()) return;
    visitRoom(Room_Current());
    // The instances of persistent rooms waiting for their next visit are
    // live too: without them a collection would release what a revisit uses.
    for (const CRoom* room : Room_LiveRooms()) {
        if (room && room != Room_Current()) visitRoom(room);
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
