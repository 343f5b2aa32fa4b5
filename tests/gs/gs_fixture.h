// Set-up shared by the tests of the helper layer: a game file written with
// the gamepack writer and loaded with the fixture game's descriptor, a clean
// run state per test, and a gs::Frame over any instance, as a compiled
// function of the fixture game would have it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/timing.h"
#include "engine/instance/instance.h"
#include "engine/platform/io_input.h"
#include "engine/room/room.h"
#include "engine/runner/builtin_variable_table.h"
#include "engine/runner/code_load.h"
#include "engine/runner/command_line.h"
#include "engine/runner/game_file.h"
#include "engine/runner/lifecycle.h"
#include "engine/runner/room_switch.h"
#include "engine/services/run_state.h"
#include "engine/runner/startup.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/code.h"
#include "engine/script/compiled_code.h"
#include "engine/script/current_event.h"
#include "engine/script/runtime_error.h"
#include "engine/script/variable_names.h"
#include "tests/engine_fixture.h"
#include "tests/fixture_game/fixture_game.h"
#include "tests/fixture_game/identity/identity.h"
#include "tools/gamepack/game_writer.h"

namespace gs_test {

// The events the fixture game's code lists give an object, as gamepack
// writes them.
inline std::vector<gamepack::ObjectEventDesc> EventsOf(const char* object) {
    std::vector<gamepack::ObjectEventDesc> events;
    for (const gs::ObjectEventInfo* e = fixture_code::kObjectEvents; e->object; ++e)
        if (std::strcmp(e->object, object) == 0) events.push_back({e->type, e->number, e->codeIndex});
    return events;
}

inline gamepack::ObjectDesc Obj(const char* name, bool persistent = false) {
    gamepack::ObjectDesc o;
    o.name = name;
    o.persistent = persistent;
    o.events = EventsOf(name);
    return o;
}

inline gamepack::RoomInstanceDesc Place(int32_t object, int32_t id, int32_t x = 0, int32_t y = 0) {
    gamepack::RoomInstanceDesc p;
    p.object = object;
    p.id = id;
    p.x = x;
    p.y = y;
    return p;
}

// Objects obj_a (0), obj_b (1) and obj_fail (2); room_first holds two
// instances of obj_a (100001, 100002) and one of obj_b (100003).
inline gamepack::GameDescription SmallGame() {
    gamepack::GameDescription g;
    g.header.version = 15;
    g.header.majorVersion = 1;
    g.header.roomOrder = {0};
    for (const gs::CodeFunctionInfo* f = fixture_code::kCodeFunctions; f->name; ++f)
        g.code.push_back({f->name, {}, 0, 0, 0, {}});
    g.objects = {Obj("obj_a"), Obj("obj_b"), Obj("obj_fail")};
    gamepack::RoomDesc room;
    room.name = "room_first";
    room.instances = {Place(0, 100001, 10, 20), Place(0, 100002, 30, 40), Place(1, 100003, 50, 60)};
    g.rooms = {room};
    return g;
}

class GsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Timing_Init();
        CommandLine_Parse(nullptr);
        Runner_InstallProviders();
        Reset();
        // The built-in variables, as the runner's start-up registers them.
        Variable_Init();
        BuiltinVariables_RegisterAll();
        IO_Latch();
        Run_RegisterGameBuiltins();
    }
    void TearDown() override {
        gs::SetCallObserver(nullptr);
        Error_SetCaptureHook(nullptr);
        Error_SetExitHook(nullptr);
        Reset();
        EngineTest::TearDown();
    }

    static void Reset() {
        Run_GameEnd();
        Lifecycle_ResetAll();
        GameFile_SetUseCompiledCode(true);
        CurrentEvent = {};
    }

    // Writes, loads and starts the game (its first room started).
    void Start(const gamepack::GameDescription& g = SmallGame()) {
        file_ = gamepack::WriteGame(g);
        FixtureGame_FillDescriptor(&descriptor_);
        GameFile_SetDescriptor(descriptor_);
        ASSERT_TRUE(Code_Load(file_.data(), static_cast<uint32_t>(file_.size())));
        ASSERT_TRUE(LoadGameData());
        g_RunState.running = true;
        Run_GameStart();
    }

    static CInstance* Inst(int32_t id) { return Instance_FindById(id); }

    CompiledCodeDescriptor descriptor_{};
    std::vector<uint8_t> file_;
};

// What a compiled event of the fixture game has: self, other and its frame.
struct EventFrame {
    DVObjectBase* self;
    DVObjectBase* other;
    gs::Frame F;
    EventFrame(DVObjectBase* s, DVObjectBase* o, int32_t line = __builtin_LINE())
        : self(s), other(o), F("krl_test_event", line, self, other) {}
};

}  // namespace gs_test
