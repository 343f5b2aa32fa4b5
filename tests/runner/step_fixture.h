// Shared set-up for the game step, room and input tests: a compiled-code
// table whose functions log what runs, a game file written with the
// gamepack writer and loaded through the chunk walk, and a clean run state
// per test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/runner/lifecycle.h"
#include "engine/runner/startup.h"
#include "engine/data/ds_handle_table.h"
#include "engine/foundation/timing.h"
#include "engine/instance/event.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/net/async_request.h"
#include "engine/runner/code_load.h"
#include "engine/runner/command_line.h"
#include "engine/net/debug_output.h"
#include "engine/platform/io_input.h"
#include "engine/room/room.h"
#include "engine/runner/game_file.h"
#include "engine/runner/game_step.h"
#include "engine/foundation/game_header.h"
#include "engine/runner/room_switch.h"
#include "engine/services/run_state.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/code.h"
#include "engine/script/compiled_code.h"
#include "engine/script/current_event.h"
#include "engine/script/gc.h"
#include "engine/script/runtime_error.h"
#include "engine/script/variable_names.h"
#include "tools/gamepack/game_writer.h"
#include "tests/engine_fixture.h"

namespace step_test {

inline std::vector<std::string> g_Log;
// Extra work done by the Hook function (code index kHook), with the instance.
inline std::function<void(CInstance*)> g_Hook;
inline std::function<void(CInstance*)> g_Hook2;

inline std::string Who(DVObjectBase* self) {
    if (!self) return "?";
    // Game-end code runs on the global object, which is no instance.
    const CInstance* inst = Instance_FromObject(self);
    if (!inst) return "global";
    const char* name = Object_GetName(inst->objectIndex);
    return std::string(name ? name : "?") + "#" + std::to_string(inst->id);
}

// Logs "<event type>.<event number>:<object>#<id>".
inline void LogEvent(DVObjectBase* self, DVObjectBase*) {
    g_Log.push_back(std::to_string(CurrentEvent.eventType) + "." + std::to_string(CurrentEvent.eventNumber) + ":" +
                    Who(self));
}
inline void LogInstanceCode(DVObjectBase* self, DVObjectBase*) { g_Log.push_back("icc:" + Who(self)); }
inline void LogPreCode(DVObjectBase* self, DVObjectBase*) { g_Log.push_back("pcc:" + Who(self)); }
inline void LogRoomCode(DVObjectBase*, DVObjectBase*) {
    g_Log.push_back("rcc:" + std::string(Room_GetName(Room_CurrentIndex)) + ":" + std::to_string(CurrentEvent.eventType));
}
inline void Hook(DVObjectBase* self, DVObjectBase* other) {
    LogEvent(self, other);
    if (g_Hook) g_Hook(Instance_FromObject(self));
}
inline void Hook2(DVObjectBase* self, DVObjectBase* other) {
    LogEvent(self, other);
    if (g_Hook2) g_Hook2(Instance_FromObject(self));
}
inline void LogGameEndCode(DVObjectBase*, DVObjectBase*) { g_Log.push_back("kren"); }

constexpr int32_t kLog = 0;
constexpr int32_t kInstanceCode = 1;
constexpr int32_t kPreCode = 2;
constexpr int32_t kRoomCode = 3;
constexpr int32_t kHook = 4;
constexpr int32_t kHook2 = 5;
constexpr int32_t kGameEndCode = 6;

inline const CompiledFunction kFunctions[] = {
    CompiledFunction_Code("log_event", LogEvent),
    CompiledFunction_Code("log_instance_code", LogInstanceCode),
    CompiledFunction_Code("log_pre_code", LogPreCode),
    CompiledFunction_Code("log_room_code", LogRoomCode),
    CompiledFunction_Code("hook", Hook),
    CompiledFunction_Code("hook2", Hook2),
    CompiledFunction_Code("game_end_code", LogGameEndCode),
    CompiledFunction{},
};

struct Descriptor {
    CompiledNameRef* varList[1] = {nullptr};
    CompiledNameRef* builtinList[1] = {nullptr};
    CompiledCodeDescriptor d{};
    Descriptor() {
        d.functionCount = 7;
        d.variableRefs = varList;
        d.builtinRefs = builtinList;
        d.functions = kFunctions;
        d.stackTraceHead = &g_StackTraceHead;
    }
};

// An object event entry that logs.
inline gamepack::ObjectEventDesc Ev(int32_t type, int32_t number, int32_t code = kLog) {
    return gamepack::ObjectEventDesc{type, number, code};
}

inline gamepack::GameDescription BaseGame() {
    gamepack::GameDescription g;
    g.header.version = 15;
    g.header.majorVersion = 1;
    g.header.roomOrder = {0, 1};
    g.gameEnd = {kGameEndCode};
    for (const CompiledFunction* f = kFunctions; f->name; ++f) g.code.push_back({f->name, {}, 0, 0, 0, {}});
    return g;
}

// One object "obj_a" (index 0) with the given events, placed once (id
// 100001) in the only room "room0" of the room order.
inline gamepack::GameDescription OneObjectOneRoom(std::vector<gamepack::ObjectEventDesc> events, int32_t speed = 30) {
    gamepack::GameDescription g = BaseGame();
    g.header.roomOrder = {0};
    gamepack::ObjectDesc a;
    a.name = "obj_a";
    a.events = std::move(events);
    g.objects = {a};
    gamepack::RoomDesc r;
    r.name = "room0";
    r.speed = speed;
    gamepack::RoomInstanceDesc p;
    p.object = 0;
    p.id = 100001;
    r.instances = {p};
    g.rooms = {r};
    return g;
}

// Ends the game and resets every area through the lifecycle table, then the
// test's own hooks.
inline void ResetRunner() {
    Run_GameEnd();
    Lifecycle_ResetAll();
    GameFile_SetUseCompiledCode(true);
    g_Log.clear();
    g_Hook = nullptr;
    g_Hook2 = nullptr;
    CurrentEvent = {};
}

class StepTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Timing_Init();
        CommandLine_Parse(nullptr);  // the default options: code runs
        Runner_InstallProviders();
        ResetRunner();
        // The very first latch of a process hands pre-game values over to the
        // live state; take it here so every test starts from a running game.
        IO_Latch();
        Run_RegisterGameBuiltins();
    }
    void TearDown() override {
        ResetRunner();
        EngineTest::TearDown();
    }

    // Writes, loads and starts the game (first room started).
    void Start(const gamepack::GameDescription& g) {
        file_ = gamepack::WriteGame(g);
        GameFile_SetDescriptor(desc_.d);
        Code_Load(file_.data(), static_cast<uint32_t>(file_.size()));
        ASSERT_TRUE(LoadGameData());
        g_RunState.running = true;
        Run_GameStart();
    }

    // The current room's active instances, first to last, as "<object>#<id>".
    static std::vector<std::string> ActiveList() {
        std::vector<std::string> out;
        if (!Room_Current()) return out;
        for (CInstance* i = Room_Current()->activeFirst; i; i = i->next) out.push_back(Who(i));
        return out;
    }

    // Makes an instance in the current room, as instance_create would.
    static CInstance* Spawn(int32_t object, float x = 0, float y = 0, int32_t id = 0) {
        static int32_t next = 200000;
        CInstance* inst = new CInstance(id ? id : next++, object, true, x, y);
        Room_Current()->InsertByDepth(inst);
        Instance_AddToIdMap(inst);
        return inst;
    }

    // Log entries that contain `part`.
    static std::vector<std::string> Matching(const std::string& part) {
        std::vector<std::string> out;
        for (const std::string& s : g_Log)
            if (s.find(part) != std::string::npos) out.push_back(s);
        return out;
    }

    Descriptor desc_;
    std::vector<uint8_t> file_;
};

}  // namespace step_test
