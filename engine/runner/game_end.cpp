// game_end and show_debug_message, with their direct forms.
#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/net/debug_output.h"
#include "engine/runner/game_file.h"
#include "engine/runner/gen8.h"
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
        CInstance* global = reinterpret_cast<CInstance*>(GC_GetGlobalObject());
        Script_RunGlobalInit(g_GameEndCode.indices, g_GameEndCode.count, global);
    }
    g_GameEndCode.count = -1;
    g_RunState.gameEnding = false;
    g_RunState.newRoom = ROOM_GAME_END;
}

void Debug_ShowMessage(const ScriptValue* value) {
    char* rendered = nullptr;
    const char* text = "";
    if (value->kindWord == static_cast<uint32_t>(ValueKind::String)) {
        const char* own = ScriptValue_Text(value);
        text = own ? own : "";
    } else {
        int32_t capacity = 256;
        rendered = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(capacity)));
        rendered[0] = '\0';
        ScriptValue_AppendText(&rendered, &capacity, value);
        text = rendered;
    }
    const char* rest = text;
    size_t left = std::strlen(text);
    if (left > 1024) {
        char piece[1024];
        while (left > 1023) {
            std::memcpy(piece, rest, 1023);
            piece[1023] = '\0';
            MainConsole->Output("%s", piece);
            rest += 1023;
            left -= 1023;
        }
    }
    MainConsole->Output("%s\n", rest);
    if (g_HeaderState.gameClock && g_HeaderState.header.debugOutputDisabled == 0) {
        Debug_QueueOutput(DebugOutputKind::Script, "%s", text);
    }
    if (rendered) MM_FREE(rendered);
}

namespace {

void F_GameEnd(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setUndefined();
    Game_End(argc, args);
}

void F_ShowDebugMessage(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setUndefined();
    if (argc >= 1) Debug_ShowMessage(&args[0]);
}

}  // namespace

void Run_RegisterGameBuiltins() {
    Function_Register("game_end", F_GameEnd, -1);
    Function_Register("show_debug_message", F_ShowDebugMessage, 1);
}
