// Rooms. A room of the room table holds the stored form read from the game
// file: its properties, 8 background slots, 8 views, the records of its
// placed instances and tiles, and its layers. Starting a room makes a live
// copy (CopyFrom with instantiate), whose instances sit in two doubly linked
// lists: the active list, ordered by sort depth from the lowest (first) to
// the highest, and the deactivated list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/instance/instance.h"
#include "engine/instance/room_instances.h"
#include "engine/room/room_tile.h"

class CCode;
class IBuffer;
class SaveCheck;
struct CLayer;
struct CLayerElement;
struct CLayerInstanceElement;
struct CPhysicsWorld;
struct IdKeyPolicy;
template <typename Key, typename Value, typename Policy>
class RobinHoodMap;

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

// A view port's position or size as a game file, a saved game or a script
// gives it, clamped to +-kViewPortLimit pixels (no window is that large):
// a port's far edge, and the port scaled to the application surface, are
// then always inside the integer range.
constexpr int32_t kViewPortLimit = 1 << 16;
inline int32_t View_ClampPort(int32_t value) {
    return value < -kViewPortLimit ? -kViewPortLimit : (value > kViewPortLimit ? kViewPortLimit : value);
}

// One placed instance of the stored form (the 48-byte record of the game
// file). The two code fields hold slots of the code table (-1: no code).
struct RoomInstanceRecord {
    int32_t x = 0, y = 0;
    int32_t objectIndex = -1;
    int32_t id = 0;
    int32_t creationCodeSlot = -1;
    float xscale = 1.0f, yscale = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0.0f;
    int32_t preCreationCodeSlot = -1;
};

// The stored form a room is made from: the entry's speed and its instance
// and tile records. Rooms that copy another share it until one of them
// changes its records.
struct RoomStoredForm {
    int32_t speed = 30;
    std::vector<RoomInstanceRecord> instances;
    std::vector<RoomTileRecord> tiles;
};

using LayerIdMap = RobinHoodMap<int32_t, CLayer*, IdKeyPolicy>;
using ElementIdMap = RobinHoodMap<int32_t, CLayerElement*, IdKeyPolicy>;
using InstanceElementMap = RobinHoodMap<int32_t, CLayerInstanceElement*, IdKeyPolicy>;

// What the physics simulation does for rooms (installed by it; without it
// no room has a world).
struct RoomPhysicsHooks {
    CPhysicsWorld* (*create)(int32_t updateSpeed, float pixelsToMetres, float gravityX, float gravityY) = nullptr;
    CPhysicsWorld* (*clone)(const CPhysicsWorld* world) = nullptr;
    void (*destroy)(CPhysicsWorld* world) = nullptr;
};
void Room_SetPhysicsHooks(const RoomPhysicsHooks& hooks);
const RoomPhysicsHooks& Room_PhysicsHooks();

class CRoom : public CRoomInstances {
public:
    CRoom();
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Defaults; both instance lists emptied (instances deleted), created ids,
    // run-time tiles and records dropped, layers released.
    void Reset();
    // An empty stored form of its own (speed 30, no records).
    void InitEmpty();
    // Builds the room from its ROOM chunk entry at `offset` of the game file
    // image. False when a record lies outside the file.
    bool LoadFromChunk(uint32_t offset);
    // Copies a room. With instantiate, makes the placed instances of the
    // source's records (depth order, id map, layers; their ids in createdIds)
    // and its run-time tiles; live instances of the source are cloned.
    void CopyFrom(const CRoom* source, bool reset, bool instantiate);
    void CopyFrom(const CRoom* source, bool instantiate) { CopyFrom(source, false, instantiate); }
    // The teardown before a room is deleted, at room end and before a saved
    // game is applied.
    void Clear();

    // Live instances.
    CInstance* AddInstance(int32_t objectIndex, float x, float y);
    CInstance* AddInstanceAtDepth(float depth, int32_t objectIndex, float x, float y);
    CInstance* AddInstanceOnLayer(CLayer* layer, int32_t objectIndex, float x, float y);
    // Files an existing instance as AddInstance does from the depth
    // insertion on.
    void InsertInstance(CInstance* instance);
    // Moves instances between the lists after activation changes.
    void ApplyActivation();
    // Deletes every active instance marked for destruction.
    void RemoveDeadInstances();
    // Off its layer, out of the id map and the room's lists; deleted.
    void DeleteInstance(CInstance* instance);
    void ClearActive();
    void ClearDeactivated();
    // Deletes every instance of both lists.
    void ClearInstances() {
        ClearActive();
        ClearDeactivated();
    }
    void RunCleanUpPersistent();
    void DumpActiveList();

    // Per step.
    void UpdateLayers();
    void ScrollBackgrounds();

    // The stored form (room_instance_add, room_tile_add, room_tile_clear).
    int32_t AddInstanceRecord(int32_t objectIndex, float x, float y);
    int32_t AddTile(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, float xscale,
                    float yscale, float x, float y, int32_t depth, uint32_t colour);
    void ClearTileRecords();
    const std::vector<RoomInstanceRecord>* InstanceRecords() const;
    const std::vector<RoomTileRecord>* TileRecords() const;

    // Run-time tiles.
    int32_t AddRuntimeTile(const RoomTile& tile);
    // Appends a copy keeping its id; answers its index.
    int32_t AppendTile(const RoomTile& tile);
    int32_t FindTile(int32_t id);
    void DeleteTileAt(int32_t index);
    void SortTiles();
    void HideTilesAtDepth(float depth);
    void ShowTilesAtDepth(float depth);
    void DeleteTilesAtDepth(float depth);
    void ShiftTilesAtDepth(float depth, float dx, float dy);
    int32_t FindTileAtDepth(float depth, float x, float y) const;
    void DeleteTilesAtDepthAt(float depth, float x, float y);
    void SetTilesDepth(float depth, float newDepth);

    // Saved games.
    void Serialise(IBuffer* buffer);
    // False when the block is cut short or holds counts its bytes cannot.
    bool Deserialise(IBuffer* buffer, bool registerInstances);
    // Reads a room block as Deserialise would, keeping nothing: false when
    // Deserialise would fail or read past the data, and when two of its
    // instances share an id.
    static bool CheckSaved(SaveCheck& check);

    int32_t lastFoundTile = -1;
    char* caption = nullptr;  // memory-manager text, or null
    int32_t speed = 30;
    int32_t width = 640, height = 480;
    uint32_t colour = 0xC0C0C0;
    bool showColour = true;
    RoomBackground backgrounds[8];
    bool viewsEnabled = false;
    bool clearViews = false;
    bool clearDisplay = false;
    RoomView views[8];
    char* creationCodeText = nullptr;
    CCode* creationCode = nullptr;  // shared with the stored room, owned by the code table
    bool physicsEnabled = false;
    int32_t gravityX = 0, gravityY = 0;
    float pixelsToMetres = 0.1f;
    // Ids of the instances the last CopyFrom made, in record order.
    std::vector<int32_t> createdIds;
    // The stored form; null for a room without an entry.
    std::shared_ptr<RoomStoredForm> stored;
    CPhysicsWorld* physicsWorld = nullptr;
    // Run-time tiles: grown 10 at a time, freed when emptied by deletion.
    RoomTile* tiles = nullptr;
    int32_t tileCount = 0;
    int32_t tileCapacity = 0;
    char* name = nullptr;
    // True for a room made by Room_Duplicate.
    bool ownsStoredForm = false;
    // Layers, ascending depth.
    CLayer* layerFirst = nullptr;
    CLayer* layerLast = nullptr;
    int32_t layerCount = 0;
    LayerIdMap* layerMap = nullptr;
    ElementIdMap* elementMap = nullptr;
    CLayerElement* lastFoundElement = nullptr;
    InstanceElementMap* instanceMap = nullptr;

private:
    void MakeMaps();
    void FreeMaps();
    // Copy-on-write of the stored form before a change.
    RoomStoredForm* WritableStoredForm();
    void FileNewInstance(CInstance* instance);
    void InsertAllByDepth(std::vector<CInstance*>& added);
};

// The current room's index (-1 before the first room starts).
extern int32_t Room_CurrentIndex;
// The running room (null before the first room starts and between rooms).
CRoom* Room_Current();
// Makes `room` the running room (null for none): what Room_Current answers,
// and the instance lists the instance code walks. The one writer of both.
void Room_SetCurrent(CRoom* room);

// The room table.
std::vector<CRoom*>& Room_Table();
// Rooms the room table holds (empty slots are not counted).
int32_t Room_CountUsed();
// The live state of each room index (kept between the visits of a
// persistent room); the room start and end fill and empty it.
std::vector<CRoom*>& Room_LiveRooms();
// Grows or shrinks the table; the rooms past the new length are torn down
// and deleted (0 empties it).
void RoomArray_SetLength(int32_t count);
void Room_SetTableLength(int32_t count);
int32_t Room_Count();
bool Room_Exists(int32_t index);
CRoom* Room_Get(int32_t index);
// Stores a room (the table owns it) at an index inside the table; the room
// that was there is torn down and deleted.
void Room_SetSlot(int32_t index, CRoom* room);
// "<undefined>" when the index names no room.
const char* Room_GetName(int32_t index);
int32_t Room_Find(const char* name);

struct GameHeader;
// The room order copied out of the header (a count of 0 empties it).
void Room_LoadOrder(const GameHeader& header);
// What the header gives the rooms: the room order, the two id counters and,
// in the layer format, the default camera made before any room is read.
void Room_HeaderLoaded(const GameHeader& header);
int32_t Room_OrderCount();
// The first and last entry of the room order; -1 when the order is empty.
int32_t Room_First();
int32_t Room_Last();
int32_t Room_Previous(int32_t room);
int32_t Room_Next(int32_t room);

int32_t Room_Add();
int32_t Room_Duplicate(int32_t index);
bool Room_Assign(int32_t destination, int32_t source);

int32_t Room_GetLastInstanceId();
void Room_SetLastInstanceId(int32_t id);
int32_t Room_GetLastTileId();
void Room_SetLastTileId(int32_t id);

// Frees every room of the table, the live rooms and the room order.
void Room_FreeAll();
void Room_Shutdown();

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
// Registers what the script runtime asks of the rooms: the collector roots
// (before any other root source) and the room name of error reports.
void Room_InstallHooks();

// Reads the "ROOM" chunk; false when it is malformed.
bool Room_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
