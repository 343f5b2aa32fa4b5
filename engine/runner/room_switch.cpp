/*
 * Moves the game between rooms. Each room index has at most one live CRoom in g_LiveRooms, built
 * from the room template on a first visit and kept after the room ends only when the room is
 * persistent. Room_End copies the leaving room's active persistent instances into g_Carried with
 * their layer names, runs the end events and then either detaches or deletes the room. Room_Start
 * then takes or builds the next room, places the carried instances, rebuilds the collision index
 * and runs the create, game start, creation code and room start steps. Run_GameStart and
 * Run_GameEnd wrap a whole game around these calls.
 */
#include "engine/runner/room_switch.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/random.h"
#include "engine/foundation/timing.h"
#include "engine/gfx/graphics.h"
#include "engine/instance/collision.h"
#include "engine/instance/collision_options.h"
#include "engine/instance/instance_builtins.h"
#include "engine/instance/instance_commands.h"
#include "engine/platform/orientation.h"
#include "engine/builtins/virtual_button.h"
#include "engine/platform/window.h"
#include "engine/runner/options.h"
#include "engine/services/extension.h"
#include "engine/services/store_services.h"
#include "engine/sim/simulation.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/net/debug_output.h"
#include "engine/platform/io_input.h"
#include "engine/room/room.h"
#include "engine/room/camera_manager.h"
#include "engine/room/draw_room.h"
#include "engine/room/layer.h"
#include "engine/room/room_setup.h"
#include "engine/room/view.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/game_header.h"
#include "engine/services/run_state.h"
#include "engine/script/code.h"
#include "engine/script/current_event.h"
#include "engine/script/gc.h"
#include "engine/script/runtime_error.h"

namespace {

// A reference to the room module's own vector, so changes made here are seen through
// Room_LiveRooms.
std::vector<CRoom*>& g_LiveRooms = Room_LiveRooms();
// Owned copies of persistent instances, held between Room_End and the next Room_Start; the entries
// line up by index with g_CarriedLayerNames.
std::vector<CInstance*> g_Carried;
// The name of the layer each carried instance was on (empty: none).
std::vector<std::string> g_CarriedLayerNames;

void RemoveDead() {
    if (Room_Current()) Room_Current()->RemoveDeadInstances();
}

void DeleteCarried() {
    for (CInstance* c : g_Carried) delete c;
    g_Carried.clear();
    g_CarriedLayerNames.clear();
}

void RunCode(DVObjectBase* self, CCode* code) {
    if (!code) return;
    ScriptValue result;
    result.setUndefined();
    Code_Execute(self, self, code, &result, 0);
    ScriptValue_Free(&result);
}

// Room creation code runs with no object and no event number. It runs as the global object when
// the header has an object model and that object exists, and otherwise as a temporary instance
// deleted right after.
void RunRoomCreationCode(CCode* code) {
    CurrentEventRecord saved = CurrentEvent;
    CurrentEvent.objectIndex = -1;
    CurrentEvent.eventType = kEventTypeRoomCreation;
    CurrentEvent.eventNumber = -1;
    if (Header_State().objectModel && GC_GetGlobalObject()) {
        RunCode(GC_GetGlobalObject(), code);
    } else {
        CInstance* temporary = new CInstance(0, -1, false, 0.0f, 0.0f);
        RunCode(temporary, code);
        delete temporary;
    }
    // A headless run exits the process straight after the room creation code, with the run's exit
    // code.
    if (Error_GetEnvironment().headless) std::exit(g_RunState.exitCode);
    CurrentEvent = saved;
}

// Puts the carried persistent instances into the room, each on the layer of
// the name it was on (made at its depth when the room has none).
void PlaceCarried(CRoom* room) {
    for (size_t i = 0; i < g_Carried.size(); ++i) {
        CInstance* carried = g_Carried[i];
        const std::string& layerName = i < g_CarriedLayerNames.size() ? g_CarriedLayerNames[i] : std::string();
        CLayer* layer = nullptr;
        // Layers exist only with format2; an empty name means the instance was on no named static
        // layer, so it is placed by depth below.
        if (Header_State().format2 && !layerName.empty()) {
            layer = Layer_FindByName(room, layerName.c_str());
            if (!layer) layer = Layer_Create(room, Layer_DepthForInstance(carried->depth), layerName.c_str());
        }
        CInstance* existing = Instance_FindById(carried->id);
        CInstance* inst = nullptr;
        // An instance with the same id already in this room, such as in a revisited persistent
        // room, is overwritten in place rather than duplicated; with layers it keeps its own depth
        // unless a named layer sets one below.
        if (existing && existing->ownerRoom == room) {
            const float depth = existing->depth;
            if (Header_State().format2) Layer_RemoveInstance(room, existing);
            existing->CopyFrom(carried, true);
            if (Header_State().format2) existing->depth = depth;
            inst = existing;
        } else {
            inst = new CInstance(carried->id, carried->objectIndex, false, carried->x, carried->y);
            inst->CopyFrom(carried, true);
            room->InsertByDepth(inst);
            Instance_AddToIdMap(inst);
        }
        // CarriedOver makes Room_Start's create loop skip this id once, so a carried instance gets
        // no second Create event.
        inst->flags = (inst->flags & ~InstanceFlag::OnLayer) | InstanceFlag::CarriedOver;
        // The layer id names a layer of the room it came from.
        inst->layerId = -1;
        if (Header_State().format2) {
            if (layer) {
                inst->depth = static_cast<float>(layer->depth);
                Layer_AddInstance(room, layer, inst);
            } else {
                Layer_AssignInstance(room, inst);
            }
        }
        delete carried;
    }
    g_Carried.clear();
    g_CarriedLayerNames.clear();
}

}  // namespace

CRoom* Run_LiveRoom(int32_t index) {
    // Indexes out of range answer null.
    if (index < 0 || static_cast<size_t>(index) >= g_LiveRooms.size()) return nullptr;
    return g_LiveRooms[static_cast<size_t>(index)];
}

int32_t Run_CarriedCount() { return static_cast<int32_t>(g_Carried.size()); }

void Run_GameStart() {
    if (Header_State().format2) {
        // The drawing colour of the option chunk is taken by the drawing
        // state when it starts; the clock runs at the header's game speed.
        if (Header_State().header.hasGameSpeed) GameClock_SetFrameRate(Header_State().header.gameSpeed);
    }
    Random_Seed(0);
    // A format2 header forces both collision options on, matching what LoadChunk does for the
    // stored flags.
    Collision_SetIndexOption(g_Options.spatialIndex || Header_State().format2);
    Collision_SetRoundingOption(g_Options.boundingBox || Header_State().format2);
    Object_BuildEventLists();
    g_RunState.score = 0;
    g_RunState.lives = -1;
    g_RunState.cursorSprite = -1;
    g_RunState.frameCounter = 0;
    g_RunState.transitionKind = 0;

    // A failing extension init stops here, before any room is built.
    if (!Extension_RunInitFunctions()) return;
    Window_SetCursor(g_Options.showCursor ? 0 : -1);
    Graphics_SetTextureInterpolation(Graphics_GetTextureInterpolation());

    // Rooms of an earlier game are deleted and every slot reset to null, so each room's first
    // visit builds it fresh.
    for (CRoom* r : g_LiveRooms) delete r;
    g_LiveRooms.assign(static_cast<size_t>(Room_Count()), nullptr);
    DeleteCarried();

    const int32_t first = Room_First();
    if (first < 0) {
        // A game without rooms has nothing to start.
        g_RunState.newRoom = ROOM_NONE;
        return;
    }
    g_RunState.newRoom = first;
    Room_Start(first, true);
    // Room_Start clears newRoom, so a room requested by its events is switched to at once.
    if (g_RunState.newRoom >= 0) Room_Switch(g_RunState.newRoom);
}

void Room_Start(int32_t index, bool starting) {
    // Clears any pending request, so only requests made by this start's events remain.
    g_RunState.newRoom = ROOM_NONE;
    if (starting) IO_Clear();
    Effect_Clear();
    if (index < 0) return;
    // The vector grows to fit an index past its size, and the new slots are null.
    if (static_cast<size_t>(index) >= g_LiveRooms.size()) g_LiveRooms.resize(static_cast<size_t>(index) + 1, nullptr);
    Room_CurrentIndex = index;
    CRoom* room = g_LiveRooms[static_cast<size_t>(index)];
    // A null slot means a first visit, or a non-persistent room that Room_End deleted.
    const bool firstVisit = room == nullptr;
    if (firstVisit) {
        room = new CRoom();
        g_LiveRooms[static_cast<size_t>(index)] = room;
        room->CopyFrom(Room_Get(index), true);
        Layer_PrepareRoom(room);
    } else {
        // A revisited persistent room puts its active instances back into their object lists and
        // the id map, which Room_End took them out of. Active and deactivated instances alike are
        // marked as outside the collision index before the rebuild below.
        for (CInstance* inst = room->activeFirst; inst != nullptr; inst = inst->next) {
            if (inst->object && inst->inObjectList != inst->object) inst->object->AddInstance(inst);
            Instance_AddToIdMap(inst);
            inst->flags &= ~InstanceFlag::InCollisionIndex;
        }
        for (CInstance* inst = room->deactivatedFirst; inst != nullptr; inst = inst->next) {
            inst->flags &= ~InstanceFlag::InCollisionIndex;
        }
    }
    Room_SetCurrent(room);
    if (Header_State().format2) {
        Camera_Manager().RoomStart();
        // A revisited room's elements were made not ready when it ended.
        if (!firstVisit) Layer_PrepareRoom(room);
        ParticleSystem_RoomStart();
    }
    Room_FitWindowToViews();

    // Carried instances go in before the rebuild, so the collision index covers them.
    PlaceCarried(room);
    // The collision index holds this room's instances from now on.
    Collision_RebuildTree(true);

    if (firstVisit) {
        // The ids are moved out, so Create events run only on the first visit.
        std::vector<int32_t> ids = std::move(room->createdIds);
        room->createdIds.clear();
        for (int32_t id : ids) {
            CInstance* inst = Instance_FindById(id);
            if (!inst) continue;
            if (inst->flags & InstanceFlag::CarriedOver) {
                inst->flags &= ~InstanceFlag::CarriedOver;
                continue;
            }
            if (inst->flags & InstanceFlag::Deleted) continue;
            // Each instance gets, in order, PreCreate, its pre-creation code, Create and then its
            // creation code.
            Event_PerformObject(inst, inst, inst->objectIndex, EventType::PreCreate, 0);
            RunCode(inst, inst->preCreationCode);
            Event_PerformObject(inst, inst, inst->objectIndex, EventType::Create, 0);
            RunCode(inst, inst->creationCode);
            inst->flags |= InstanceFlag::Created;
        }
    }
    RemoveDead();

    if (starting) {
        Event_PerformAll(EventType::Other, OtherEvent::GameStart);
        RemoveDead();
    }
    // Room creation code runs after Game Start and before Room Start, and only on a first visit.
    if (firstVisit && room->creationCode) RunRoomCreationCode(room->creationCode);
    Event_PerformAll(EventType::Other, OtherEvent::RoomStart);
    RemoveDead();
    g_RunState.roomStarted = true;
}

void Room_End(bool ending) {
    CRoom* room = Room_Current();
    if (!room) return;
    for (const RoomView& view : room->views) {
        // Each view's camera is flagged kept exactly when the room is persistent.
        if (CCamera* camera = Camera_Manager().GetCamera(view.camera)) camera->kept = room->persistent;
    }
    if (Header_State().format2) Camera_Manager().RoomEnd();
    RemoveDead();
    // The target room is saved and cleared while the end events run, so a room change they request
    // is overwritten when the saved target is restored.
    const int32_t saved = g_RunState.newRoom;
    g_RunState.newRoom = ROOM_NONE;
    Event_PerformAll(EventType::Other, OtherEvent::RoomEnd);
    RemoveDead();
    if (ending) {
        Event_PerformAll(EventType::Other, OtherEvent::GameEnd);
        RemoveDead();
    }
    g_RunState.newRoom = saved;
    ParticleSystem_RoomEnd();
    VirtualButton_ClearAll();

    DeleteCarried();
    g_Carried.reserve(10);
    for (CInstance* inst = room->activeFirst; inst != nullptr; inst = inst->next) {
        // Inactive persistent instances stay behind. Active ones are copied and marked deleted, so
        // RemoveDead takes them out of this room.
        if (!(inst->flags & InstanceFlag::Persistent) || (inst->flags & InstanceFlag::Inactive)) continue;
        CInstance* copy = new CInstance(inst->id, inst->objectIndex, false, inst->x, inst->y);
        copy->CopyFrom(inst, false);
        g_Carried.push_back(copy);
        const CLayer* layer = Layer_Find(room, inst->layerId);
        // Only a static layer's name is kept; a dynamic or unnamed layer gives an empty name, and
        // on arrival the instance is placed by depth.
        g_CarriedLayerNames.emplace_back(layer && !layer->dynamic && layer->name ? layer->name : "");
        Instance_MarkDeleted(inst);
    }
    RemoveDead();

    // A persistent room keeps its other instances but drops them from the object lists and the id
    // map; Room_Start adds them back on the next visit.
    if (room->persistent) {
        for (CInstance* inst = room->activeFirst; inst != nullptr; inst = inst->next) {
            if (inst->flags & (InstanceFlag::Inactive | InstanceFlag::Persistent)) continue;
            if (inst->inObjectList) inst->inObjectList->RemoveInstance(inst);
            Instance_RemoveFromIdMap(inst);
        }
        Layer_ClearRoomRuntime(room);
        Collision_ResetTree();
    } else {
        // The slot is nulled only if it still holds this room, so the next visit rebuilds it from
        // the template.
        if (Room_CurrentIndex >= 0 && static_cast<size_t>(Room_CurrentIndex) < g_LiveRooms.size() &&
            g_LiveRooms[static_cast<size_t>(Room_CurrentIndex)] == room) {
            g_LiveRooms[static_cast<size_t>(Room_CurrentIndex)] = nullptr;
        }
        Layer_ClearRoomRuntime(room);
        room->Clear();
        Room_SetCurrent(nullptr);
        delete room;
    }
    // Pending activation changes belong to the room that just ended and are discarded.
    InstanceLists_ActivationChanged().Clear();
}

void Room_Switch(int32_t index) {
    if (Header_State().format2 && Header_State().header.debugOutputDisabled == 0) {
        Debug_QueueOutput(DebugOutputKind::Game, "Room switch from %s to %s", Room_GetName(Room_CurrentIndex),
                          Room_GetName(index));
    }
    MemoryTrace_Event("SwitchRoom to %s", Room_GetName(index));
    // Ending first lets the persistent instances be copied out before the target room is built.
    Room_End(false);
    Room_Start(index, false);
}

void Run_GameEnd() {
    Room_End(true);
    // No room follows the end of the game: the carried copies go too.
    DeleteCarried();
    for (CRoom* r : g_LiveRooms) {
        // The current room is unset before its deletion, so later checks do not see a freed
        // pointer.
        if (r == Room_Current()) Room_SetCurrent(nullptr);
        delete r;
    }
    g_LiveRooms.clear();
    // A current room still set here was not held in g_LiveRooms and is deleted on its own.
    if (Room_Current()) {
        delete Room_Current();
        Room_SetCurrent(nullptr);
    }
    Room_CurrentIndex = -1;
    // A failing extension finalisation skips the cursor, render cache, collision and
    // garbage-collection resets below.
    if (!Extension_RunFinalFunctions()) return;
    Window_SetCursor(0);
    RenderStateCache::Reset();
    Collision_ResetTree();
    GC_CollectAll();
}
