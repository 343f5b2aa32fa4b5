/*
 * Binds the runner's room and game control to the script and action layers. The Run_ functions
 * change rooms or restart by setting or requesting a pending room change, and at either end of the
 * room order they report an error and abort instead. The script builtins in the anonymous
 * namespace wrap these functions. A second group of helpers lets instance code create, number and
 * insert instances in the running room. Runner_InstallInstanceRoomHooks and
 * Runner_InstallActionHooks hand these functions over as hook tables, and InitGameFunctions
 * registers the builtins by name.
 */
#include "engine/runner/game_functions.h"

#include "engine/builtins/action_builtins.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/timing.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_builtins.h"
#include "engine/instance/instance_commands.h"
#include "engine/net/debug_output.h"
#include "engine/room/layer.h"
#include "engine/room/room.h"
#include "engine/builtins/builtin_variable_globals.h"
#include "engine/services/high_score.h"
#include "engine/services/room_goto.h"
#include "engine/runner/room_switch.h"
#include "engine/services/run_state.h"
#include "engine/runner/save_state.h"
#include "engine/services/splash_builtins.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/simulation.h"

// The first room has nothing before it, so the error is reported and newRoom is set to ROOM_ABORT
// instead of a room index; the pending change is then an abort rather than a move.
void Run_RoomGotoPrevious() {
    if (Room_CurrentIndex == Room_First()) {
        Error_Report("Moving to previous room before the first room.", true);
        g_RunState.newRoom = ROOM_ABORT;
        return;
    }
    Room_Goto(Room_Previous(Room_CurrentIndex));
}

// Mirror of Run_RoomGotoPrevious for the last room.
void Run_RoomGotoNext() {
    if (Room_CurrentIndex == Room_Last()) {
        Error_Report("Moving to next room after the last room.", true);
        g_RunState.newRoom = ROOM_ABORT;
        return;
    }
    Room_Goto(Room_Next(Room_CurrentIndex));
}

// Requests the current room again through Room_Goto, so a restart takes the same route as any
// other room change.
void Run_RoomRestart() { Room_Goto(Room_CurrentIndex); }

// Only sets the pending room to ROOM_GAME_RESTART; the game step sees the pending change at its
// next check and ends early, and the restart happens wherever newRoom is acted on.
void Run_GameRestart() {
    g_RunState.newRoom = ROOM_GAME_RESTART;
    // The message is queued only for format2 games whose header leaves debugOutputDisabled at 0.
    if (Header_State().format2 && Header_State().header.debugOutputDisabled == 0) {
        Debug_QueueOutput(DebugOutputKind::Game, "Game restarted");
    }
}

namespace {

// Every script builtin shares one signature: the result slot, two instance pointers, a count and
// the argument array; these ignore everything except the result and the arguments they read.
void F_RoomGoto(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* a) {
    result.setUndefined();
    Room_Goto(DVGI32(a, 0));
}
void F_RoomGotoPrevious(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setUndefined();
    Run_RoomGotoPrevious();
}
void F_RoomGotoNext(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setUndefined();
    Run_RoomGotoNext();
}
// Answers -1 for the first room and for any index that is no room: with rooms 3, 5 and 9 only,
// room_previous(5) gives 3, while room_previous(3) and room_previous(4) both give -1.
void F_RoomPrevious(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* a) {
    const int32_t index = DVGI32(a, 0);
    const bool none = !Room_Exists(index) || index == Room_First();
    result.setReal(none ? -1.0 : static_cast<double>(Room_Previous(index)));
}
// Same as F_RoomPrevious at the other end: the last room and unknown indices give -1.
void F_RoomNext(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* a) {
    const int32_t index = DVGI32(a, 0);
    const bool none = !Room_Exists(index) || index == Room_Last();
    result.setReal(none ? -1.0 : static_cast<double>(Room_Next(index)));
}
void F_RoomRestart(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setUndefined();
    Run_RoomRestart();
}
void F_GameRestart(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setUndefined();
    Run_GameRestart();
}
// Registered for both transition builtins, so nothing is defined or looked up and the answer is
// always -1.
void F_TransitionNothing(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(-1.0); }
// Milliseconds are widened to 64 bits before the multiply into microseconds, because 3,000,000 ms
// would give 3,000,000,000, which is past the int32 range; zero or a negative value returns
// without sleeping.
void F_Sleep(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* a) {
    result.setUndefined();
    const int32_t ms = DVGI32(a, 0);
    if (ms > 0) Timing_Sleep(static_cast<int64_t>(ms) * 1000);
}

// New instances of the running room.
CInstance* Add(int32_t object, float x, float y) {
    // Each room hook answers null when no room is running, so callers must handle a null instance.
    return Room_Current() ? Room_Current()->AddInstance(object, x, y) : nullptr;
}
CInstance* AddAtDepth(float depth, int32_t object, float x, float y) {
    return Room_Current() ? Room_Current()->AddInstanceAtDepth(depth, object, x, y) : nullptr;
}
// found is written on every path, including when no room runs, so a caller can tell an unknown
// layer apart from a failed creation; it is dereferenced and must not be null.
CInstance* AddOnLayer(int32_t layerId, int32_t object, float x, float y, bool* found) {
    CLayer* layer = Room_Current() ? Layer_Find(Room_Current(), layerId) : nullptr;
    *found = layer != nullptr;
    return layer ? Room_Current()->AddInstanceOnLayer(layer, object, x, y) : nullptr;
}
// Same as AddOnLayer, with the layer looked up by name.
CInstance* AddOnLayerNamed(const char* name, int32_t object, float x, float y, bool* found) {
    CLayer* layer = Room_Current() ? Layer_FindByName(Room_Current(), name) : nullptr;
    *found = layer != nullptr;
    return layer ? Room_Current()->AddInstanceOnLayer(layer, object, x, y) : nullptr;
}
// Hands out the next id and records it as the last one: if the last id was 7, this returns 8 and
// the next call returns 9.
int32_t NextId() {
    const int32_t id = Room_GetLastInstanceId() + 1;
    Room_SetLastInstanceId(id);
    return id;
}
// With no room running, the instance is not inserted anywhere.
void Insert(CInstance* instance) {
    if (Room_Current()) Room_Current()->InsertInstance(instance);
}
// 640 by 480 is answered when no room is running.
int32_t Width() { return Room_Current() ? Room_Current()->width : 640; }
int32_t Height() { return Room_Current() ? Room_Current()->height : 480; }

}  // namespace

// Every field of the table is filled before the single Instance_SetRoomHooks call.
void Runner_InstallInstanceRoomHooks() {
    InstanceRoomHooks hooks;
    hooks.add = Add;
    hooks.addAtDepth = AddAtDepth;
    hooks.addOnLayer = AddOnLayer;
    hooks.addOnLayerNamed = AddOnLayerNamed;
    hooks.nextId = NextId;
    hooks.insert = Insert;
    hooks.width = Width;
    hooks.height = Height;
    Instance_SetRoomHooks(hooks);
}

// Gives the action layer its room, game, save, splash and high-score entry points. Game end is
// wrapped so that it passes 0 and null, and game save is wrapped so that it takes only the file
// name.
void Runner_InstallActionHooks() {
    ActionRunnerHooks hooks;
    hooks.roomGoto = Room_Goto;
    hooks.roomRestart = Run_RoomRestart;
    hooks.roomGotoPrevious = Run_RoomGotoPrevious;
    hooks.roomGotoNext = Run_RoomGotoNext;
    hooks.gameEnd = [] { Game_End(0, nullptr); };
    hooks.gameRestart = Run_GameRestart;
    hooks.gameSave = [](const char* file) { GameSave_WriteFile(file); };
    hooks.gameLoad = GameLoad_QueueFile;
    hooks.splashSetFullscreen = Splash_SetFullscreen;
    hooks.splashSetMain = Splash_SetMain;
    hooks.highscoreDraw = HighScore_DrawText;
    hooks.highscoreClear = HighScore_Clear;
    // Fills further fields of the same table, so it must run before the table is handed to
    // Action_SetRunnerHooks.
    Variable_FillActionRunState(&hooks);
    Action_SetRunnerHooks(hooks);
}

// The motion, planning and query families register first, then the room and game builtins, and the
// geometry family last; the trailing comments name what the family calls register.
void InitGameFunctions() {
    InstanceBuiltins_RegisterMotion();
    MotionPlanning_RegisterBuiltins();
    InstanceBuiltins_RegisterQueries();
    Function_Register("room_goto", F_RoomGoto, 1);
    Function_Register("room_goto_previous", F_RoomGotoPrevious, 0);
    Function_Register("room_goto_next", F_RoomGotoNext, 0);
    Function_Register("room_previous", F_RoomPrevious, 1);
    Function_Register("room_next", F_RoomNext, 1);
    Function_Register("room_restart", F_RoomRestart, 0);
    Run_RegisterGameBuiltins();  // game_end
    Function_Register("game_restart", F_GameRestart, 0);
    SaveState_RegisterBuiltins();  // game_load, game_save, game_save_buffer, game_load_buffer
    Function_Register("transition_define", F_TransitionNothing, 2);
    Function_Register("transition_exists", F_TransitionNothing, 1);
    Function_Register("sleep", F_Sleep, 1);
    GeometryBuiltins_Register();
}
