// game_end, with its direct form.
#include "engine/runner/game_file.h"
#include "engine/runner/room_switch.h"
#include "engine/runner/run_state.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/gc.h"
#include "engine/script/script.h"

void Game_End(int32_t argumentCount, ScriptValue* arguments) {
    if (argumentCount >= 1) g_RunState.exitCode = DVGI32(arguments, 0);
    if (g_RunState.gameEnding) return;
    g_RunState.gameEnding = true;
    if (g_GameEndCode.count > 0 && g_GameEndCode.indices) {
        Script_RunGlobalInit(g_GameEndCode.indices, g_GameEndCode.count, GC_GetGlobalObject());
    }
    g_GameEndCode.count = -1;
    g_RunState.gameEnding = false;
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
