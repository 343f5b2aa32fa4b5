#include "engine/runner/save_state.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/buffer.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/memory_manager.h"
#include "engine/instance/collision.h"
#include "engine/instance/instance.h"
#include "engine/instance/save_stream.h"
#include "engine/instance/variable_access.h"
#include "engine/net/debug_output.h"
#include "engine/room/camera_manager.h"
#include "engine/room/layer.h"
#include "engine/room/draw_room.h"
#include "engine/room/room.h"
#include "engine/services/run_state.h"
#include "engine/instance/save_state_buffer.h"
#include "engine/services/score.h"
#include "engine/builtins/virtual_button.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/ibuffer.h"

namespace {

// The queued state, and the buffer a file load made for it (null for a
// buffer the game owns).
IBuffer* g_Queued = nullptr;
std::unique_ptr<SaveStateBuffer> g_Owned;

// The fewest bytes a room slot takes in a state (its present flag).
constexpr int32_t kRoomSlotBytes = 4;

bool DebugOutputWanted() { return Header_State().format2 && Header_State().header.debugOutputDisabled == 0; }

void WriteCaption(IBuffer* buffer, const RefString* caption) {
    const char* text = Score_CaptionText(caption);
    Save_WriteString(buffer, text ? text : "");
}

void ReadCaption(IBuffer* buffer, RefString** caption) {
    char* text = Save_ReadString(buffer);
    Score_SetCaptionText(caption, text);
    MM_FREE(text);
}

}  // namespace

void GameSave_WriteTo(IBuffer* buffer) {
    const RunState& s = g_RunState;
    Save_WriteS32(buffer, kSaveStateVersion);
    Save_WriteS32(buffer, Header_State().header.gameId);
    Save_WriteS32(buffer, Room_CurrentIndex);
    Save_WriteS32(buffer, s.newRoom);
    Save_WriteS32(buffer, s.transitionKind);
    Save_WriteS32(buffer, s.score);
    Save_WriteBool(buffer, s.showScore);
    Save_WriteBool(buffer, s.scoreDisplayed);
    WriteCaption(buffer, s.scoreCaption);
    Save_WriteS32(buffer, s.lives);
    Save_WriteBool(buffer, s.showLives);
    WriteCaption(buffer, s.livesCaption);
    Save_WriteF64(buffer, s.health);
    Save_WriteBool(buffer, s.showHealth);
    WriteCaption(buffer, s.healthCaption);
    Save_WriteS32(buffer, s.cursorSprite);
    Save_WriteS32(buffer, static_cast<int32_t>(s.frameCounter));
    Save_WriteBool(buffer, s.drawingEnabled);
    Variable_SaveGlobals(buffer);
    Camera_Manager().Serialise(buffer);
    const std::vector<CRoom*>& rooms = Room_LiveRooms();
    Save_WriteS32(buffer, static_cast<int32_t>(rooms.size()));
    Save_WriteS32(buffer, Room_GetLastInstanceId());
    Save_WriteS32(buffer, Room_GetLastTileId());
    for (CRoom* room : rooms) {
        Save_WriteBool(buffer, room != nullptr);
        if (room) room->Serialise(buffer);
    }
    VirtualButton_Save(buffer);
    if (DebugOutputWanted()) Debug_QueueOutput(DebugOutputKind::Game, "Save game");
}

bool GameSave_Write(int32_t handle) {
    IBuffer* buffer = Buffer_Get(handle);
    if (!buffer) return false;
    GameSave_WriteTo(buffer);
    return true;
}

bool GameSave_WriteFile(const char* name) {
    if (!name) return false;
    SaveStateBuffer buffer;
    GameSave_WriteTo(&buffer);
    char path[1024];
    char temporary[1024];
    const std::string temporaryName = std::string(name) + ".tmp";
    if (LoadSave_SaveAreaPath(path, sizeof path, name) != 0 ||
        LoadSave_SaveAreaPath(temporary, sizeof temporary, temporaryName.c_str()) != 0) {
        return false;
    }
    const std::vector<uint8_t>& bytes = buffer.Bytes();
    const size_t length = buffer.Position();
    if (!LoadSave_WriteSaveFile(temporaryName.c_str(), bytes.data(), static_cast<int32_t>(length))) {
        std::remove(temporary);
        return false;
    }
    if (std::rename(temporary, path) != 0) {
        std::remove(temporary);
        return false;
    }
    return true;
}

void GameLoad_QueueFile(const char* name) {
    if (!name) {
        MainConsole->Output("WARNING: Game load failed, null filename passed\n");
        return;
    }
    char path[1024] = "";
    if (LoadSave_SaveFileExists(name)) {
        LoadSave_SaveAreaPath(path, sizeof path, name);
    } else if (LoadSave_BundleFileExists(name)) {
        LoadSave_BundlePath(path, sizeof path, name);
    }
    int32_t size = 0;
    char* data = path[0] ? LoadSave_ReadWholeFile(path, &size) : nullptr;
    if (!data) {
        MainConsole->Output("WARNING: Game load failed, %s not found\n", path);
        return;
    }
    auto buffer = std::make_unique<SaveStateBuffer>(data, static_cast<size_t>(size < 0 ? 0 : size));
    MM_FREE(data);
    if (g_Owned) {
        MainConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return;
    }
    g_Owned = std::move(buffer);
    g_Queued = g_Owned.get();
    if (DebugOutputWanted()) Debug_QueueOutput(DebugOutputKind::Game, "Load game");
}

void GameLoad_QueueIBuffer(IBuffer* buffer) {
    if (g_Owned) {
        MainConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return;
    }
    if (!buffer) return;
    g_Queued = buffer;
    if (DebugOutputWanted()) Debug_QueueOutput(DebugOutputKind::Game, "Load game");
}

void GameLoad_QueueBuffer(int32_t handle) {
    if (g_Owned) {
        MainConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return;
    }
    IBuffer* buffer = Buffer_Get(handle);
    if (!buffer) {
        MainConsole->Output("WARNING: No buffer available for %d\n", handle);
        return;
    }
    GameLoad_QueueIBuffer(buffer);
}

bool GameLoad_Pending() { return g_Queued != nullptr; }

void GameLoad_Reset() {
    g_Queued = nullptr;
    g_Owned.reset();
}

bool GameSave_Read(IBuffer* buffer) {
    RunState& s = g_RunState;
    if (Save_ReadS32(buffer) != kSaveStateVersion) return false;
    Header_StateForLoad().header.gameId = Save_ReadS32(buffer);
    Room_CurrentIndex = Save_ReadS32(buffer);
    s.newRoom = Save_ReadS32(buffer);
    s.transitionKind = Save_ReadS32(buffer);
    s.score = Save_ReadS32(buffer);
    s.showScore = Save_ReadBool(buffer);
    s.scoreDisplayed = Save_ReadBool(buffer);
    ReadCaption(buffer, &s.scoreCaption);
    s.lives = Save_ReadS32(buffer);
    s.showLives = Save_ReadBool(buffer);
    ReadCaption(buffer, &s.livesCaption);
    s.health = Save_ReadF64(buffer);
    s.showHealth = Save_ReadBool(buffer);
    ReadCaption(buffer, &s.healthCaption);
    s.cursorSprite = Save_ReadS32(buffer);
    s.frameCounter = Save_ReadS32(buffer);
    s.drawingEnabled = Save_ReadBool(buffer);
    return true;
}

namespace {

bool IsRoomChangeCode(int32_t code) {
    return code == ROOM_NONE || code == ROOM_GAME_END || code == ROOM_GAME_RESTART || code == ROOM_ABORT;
}

// Reads the whole state at the buffer's position as ApplyState will, and
// keeps nothing of it: true when every part is there and well formed, the
// current room is one the state holds, and the pending room change is one
// the frame can make.
bool CheckState(IBuffer* buffer) {
    SaveCheck check(buffer);
    // Keep in step with GameSave_Read and ApplyState.
    if (check.S32() != kSaveStateVersion) return false;
    check.S32();  // game id
    const int32_t current = check.S32();
    const int32_t newRoom = check.S32();
    check.Skip32(4);  // transition to the score-display flag
    check.Text();     // score caption
    check.Skip32(2);  // lives, show lives
    check.Text();     // lives caption
    check.F64();      // health
    check.Bool();     // show health
    check.Text();     // health caption
    check.Skip32(3);  // cursor sprite, frame counter, drawing enabled
    if (!check.Ok()) return false;
    if (!Variable_CheckGlobals(check) || !CCameraManager::CheckSaved(check)) return false;
    const int32_t rooms = check.S32();
    check.Skip32(2);  // last instance id, last tile id
    if (!check.Count(rooms, kRoomSlotBytes)) return false;
    bool currentHeld = false, newRoomHeld = false;
    for (int32_t i = 0; i < rooms && check.Ok(); ++i) {
        if (!check.Bool()) continue;
        currentHeld = currentHeld || i == current;
        newRoomHeld = newRoomHeld || i == newRoom;
        if (!CRoom::CheckSaved(check)) return false;
    }
    if (!VirtualButton_CheckSaved(check)) return false;
    if (!currentHeld) return false;
    if (newRoom < 0 ? !IsRoomChangeCode(newRoom) : !(newRoomHeld || Room_Exists(newRoom))) return false;
    return check.Ok();
}

// Mended: a state that failed part of the way (cut short, say) had already
// set the current room index and replaced the run state, globals and
// cameras, and left the running room in a live-room slot the index no
// longer named; the next room end freed the room with its pointer still in
// the table. The whole state is now checked before any of it is applied.
bool ApplyState(IBuffer* buffer) {
    const int64_t start = buffer->Mark();
    const bool whole = CheckState(buffer);
    buffer->ReturnTo(start);
    if (!whole) return false;
    if (!GameSave_Read(buffer)) return false;
    const int32_t savedCurrent = Room_CurrentIndex;
    if (!Variable_LoadGlobals(buffer)) return false;
    if (!Camera_Manager().Deserialise(buffer)) return false;

    if (Room_Current()) Room_Current()->ClearInstances();
    Instance_FreeAll();

    const int32_t savedRooms = Save_ReadS32(buffer);
    Room_SetLastInstanceId(Save_ReadS32(buffer));
    Room_SetLastTileId(Save_ReadS32(buffer));
    const int32_t rooms = Save_BoundCount(buffer, savedRooms, kRoomSlotBytes);

    // Every room of the running game gives way to the state's rooms.
    std::vector<CRoom*>& live = Room_LiveRooms();
    std::vector<CRoom*> old = std::move(live);
    live.assign(static_cast<size_t>(rooms), nullptr);
    Room_SetCurrent(nullptr);
    for (CRoom* room : old) {
        if (!room) continue;
        if (Header_State().format2) {
            for (RoomView& v : room->views) v.camera = -1;
        }
        room->Clear();
        delete room;
    }
    bool complete = rooms == savedRooms;
    for (int32_t i = 0; i < rooms && complete; ++i) {
        if (!Save_ReadBool(buffer)) continue;
        CRoom* room = new CRoom();
        live[static_cast<size_t>(i)] = room;
        if (i == savedCurrent) Room_SetCurrent(room);
        if (!room->Deserialise(buffer, i == savedCurrent)) complete = false;
    }
    Room_CurrentIndex = savedCurrent;
    Room_SetCurrent(savedCurrent >= 0 && savedCurrent < rooms ? live[static_cast<size_t>(savedCurrent)] : nullptr);
    if (!complete) return false;
    // The restored cameras replace the manager's: its recent entries follow
    // the restored room's views.
    if (Header_State().format2) Camera_Manager().RoomStart();
    Room_FitWindowToViews();

    if (CRoom* room = Room_Current()) {
        for (CInstance* inst = room->activeFirst; inst != nullptr; inst = inst->next) {
            if (Instance_FindById(inst->id) == inst) continue;
            Instance_AddToIdMap(inst);
            Layer_AssignInstance(room, inst);
        }
        // The index starts again from the restored instances; no object
        // stays marked by queries of the game that was left.
        Collision_RebuildTree(true);
    }
    return VirtualButton_Load(buffer);
}

}  // namespace

bool GameLoad_Apply() {
    if (!g_Queued) return false;
    IBuffer* buffer = g_Queued;
    g_Queued = nullptr;
    const bool ok = ApplyState(buffer);
    g_Owned.reset();
    return ok;
}

namespace {

const char* NameArgument(int argc, ScriptValue* args) {
    return argc > 0 && args[0].is(ValueKind::String) ? ScriptValue_Text(&args[0]) : nullptr;
}

void F_GameSave(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setUndefined();
    GameSave_WriteFile(NameArgument(argc, args));
}

void F_GameLoad(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setUndefined();
    GameLoad_QueueFile(NameArgument(argc, args));
}

void F_GameSaveBuffer(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setUndefined();
    if (argc > 0) GameSave_Write(DVGI32(args, 0));
}

void F_GameLoadBuffer(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setUndefined();
    if (argc > 0) GameLoad_QueueBuffer(DVGI32(args, 0));
}

}  // namespace

void SaveState_RegisterBuiltins() {
    Function_Register("game_load", F_GameLoad, 1);
    Function_Register("game_save", F_GameSave, 1);
    Function_Register("game_save_buffer", F_GameSaveBuffer, 1);
    Function_Register("game_load_buffer", F_GameLoadBuffer, 1);
}
