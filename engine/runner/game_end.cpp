// game_end, with its direct form.
#include "engine/runner/game_file.h"
#include "engine/runner/room_switch.h"
#include "engine/services/run_state.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/gc.h"
#include "engine/script/script.h"

// The exit code is taken even on a nested call. While the end code runs, gameEnding blocks
// reentry, so a game_end called from that code only sets the exit code. Setting the count to -1
// afterwards stops the end code from running again.
void Game_End(int32_t argumentCount, ScriptValue* arguments) {
    if (argumentCount >= 1) g_RunState.exitCode = DVGI32(arguments, 0);
    if (g_RunState.gameEnding) return;
    g_RunState.gameEnding = true;
    CodeIndexList* endCode = GameFile_GameEndCode();
    if (endCode->count > 0 && endCode->indices) {
        Script_RunGlobalInit(endCode->indices, endCode->count, GC_GetGlobalObject());
    }
    endCode->count = -1;
    g_RunState.gameEnding = false;
    // Only records the end marker as the pending room.
    g_RunState.newRoom = ROOM_GAME_END;
}

namespace {

void F_GameEnd(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setUndefined();
    Game_End(argc, args);
}

}  // namespace

void Run_RegisterGameBuiltins() {
    Function_Register("game_end", F_GameEnd, -1);
}
