// The lifecycle table is the one path that makes, takes down and resets the
// engine's state: every area's state comes back clean from one reset pass,
// the state the game makes goes at the end of a pass, and the table is
// composed from the areas' lists in layer order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "engine/assets/text.h"
#include "engine/builtins/window_builtins.h"
#include "engine/data/file_whitelist.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/game_header.h"
#include "engine/js/js_realm.h"
#include "engine/platform/evdev_joystick.h"
#include "engine/platform/gamepad_mapping.h"
#include "engine/platform/touch.h"
#include "engine/services/debug_overlay.h"
#include "engine/builtins/gesture.h"
#include "engine/services/high_score.h"
#include "engine/runner/lifecycle.h"
#include "engine/services/run_state.h"
#include "engine/services/splash_builtins.h"
#include "engine/runner/test_hooks.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/constants.h"
#include "engine/script/gc_debug.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/physics_fixture.h"
#include "engine/vm/vm.h"
#include "tests/engine_fixture.h"

namespace runner_lifecycle_test {

namespace {

// The areas bottom to top, in the order of the area graph's lines
// (cmake/areas.cmake).
const char* const kLayerOrder[] = {"foundation", "script",   "js",       "vm",       "data",  "net",
                                   "platform",   "gfx",      "assets",   "spine",    "instance", "room",
                                   "draw",       "audio",    "sim",      "services", "builtins", "runner",
                                   "debugger"};

std::string AreaOf(const LifecycleEntry& e) {
    const std::string name = e.name;
    return name.substr(0, name.find(':'));
}

int32_t RankOf(const std::string& area) {
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kLayerOrder)); ++i) {
        if (area == kLayerOrder[i]) return i;
    }
    return -1;
}

void NoOp(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

// One piece of an area's state: how a test dirties it, and whether it is
// clean. `endOfPass` is set where the finalisers at the end of a pass drop it
// too (the rest lives for the whole process and only the tests' reset, or
// the next pass's start, sets it back).
struct StateCase {
    const char* what;
    std::function<void()> dirty;
    std::function<bool()> clean;
    bool endOfPass;
};

std::vector<StateCase> Cases() {
    static int32_t fixtureId = -1;
    return {
        {"foundation: the game header", [] { Header_StateForLoad().header.gameId = 77; },
         [] { return Header_State().header.gameId == 0; }, true},
        {"script: builtin registry",
         [] { Function_Register("lifecycle_probe", NoOp, 0); },
         [] {
             int32_t id = -1;
             return !Function_Find("lifecycle_probe", &id);
         },
         true},
        {"script: named constants", [] { Code_Constant_AddReal("lifecycle_probe", 1.0); },
         [] {
             ScriptValue v;
             return !Code_Constant_Find("lifecycle_probe", &v);
         },
         true},
        {"script: the error state", [] { Error_SetShown(true); }, [] { return !Error_State().shown; }, true},
        {"script: the collector's debug recorders", [] { GC_Recorder_Append(3); },
         [] { return GC_Recorder_Count(0) == 0; }, true},
        {"js: the realm", [] { JS_SetDateNaN(1.0); }, [] { return JS_DateNaN() == 0.0; }, true},
        {"vm: the interpreter's settings",
         [] {
             VM_SetIgnoreBadRefs(true);
             VM_SetStepLimit(5);
         },
         [] { return !VM_IgnoreBadRefs(); }, false},
        {"data: files the game was let read", [] { FileWhitelist_Add("/tmp/lifecycle_probe", false); },
         [] { return FileWhitelist_Head() == nullptr; }, true},
        {"platform: GUI size", [] { Gui_SetSize(320, 240); }, [] { return Gui_Settings().width == -1; }, true},
        {"platform: gamepad mappings",
         [] { GamepadMapping_AddToList(GamepadMapping_Parse("03000000de2800000112000001000000,Probe,a:b0,")); },
         [] { return GamepadMapping_First() == nullptr; }, true},
        {"platform: gamepad slots", [] { Evdev_GetSlot(0)->firstReadDone = true; },
         [] { return !Evdev_GetSlot(0)->firstReadDone; }, true},
        {"assets: text alignment", [] { Text_SetHAlign(1); }, [] { return Text_GetHAlign() == 0; }, true},
        {"sim: physics fixtures", [] { fixtureId = CPhysicsFixture_Create()->id; },
         [] { return CPhysicsFixture_Find(fixtureId) == nullptr; }, true},
        {"builtins: window size limits",
         [] {
             ScriptValue result, width = ScriptValue::Real(200);
             F_WindowSetMinWidth(result, nullptr, nullptr, 1, &width);
         },
         [] { return WindowBuiltins_MinWidth() == -1; }, true},
        {"services: splash settings", [] { Splash_SetFullscreen(true); },
         [] { return !Splash_Settings().fullscreen; }, true},
        {"builtins: gesture settings", [] {
             GestureSettings settings = Gesture_Settings();
             settings.dragTime = 1;
             Gesture_SetSettings(settings);
         },
         [] { return Gesture_Settings().dragTime == GestureSettings{}.dragTime; }, true},
        {"services: the debug overlay's click sequence",
         // A click in the first cell of the sequence (column 0, row 9).
         [] { ClickSequence_Match(kOverlayToggleSequence, 8, 5, 95, 100, 100); },
         [] { return ClickSequence_Progress() == 0; }, true},
        {"services: high scores", [] { HighScore_Add("probe", 12345); },
         [] { return HighScore_Value(1) != 12345; }, false},
        {"runner: test hook overrides", [] { TestHooks_SetOverrides(TestHookOverrides{.maxFrames = 5}); },
         [] { return TestHooks_MaxFrames() != 5; }, false},
        {"runner: the game's end code", [] { g_RunState.exitCode = 3; }, [] { return g_RunState.exitCode == 0; },
         false},
    };
}

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, OneResetPassCleansEveryArea) {
    const std::vector<StateCase> cases = Cases();
    for (const StateCase& c : cases) {
        c.dirty();
        EXPECT_FALSE(c.clean()) << c.what << ": the probe did not dirty it";
    }
    Lifecycle_ResetAll();
    for (const StateCase& c : cases) EXPECT_TRUE(c.clean()) << c.what << " outlives the reset";
}

// The end of a pass: what the game made is gone before the next pass starts.
TEST_F(LifecycleTest, TheFinalisersOfAPassLeaveNothingOfTheGameBehind) {
    // The finalisers write the game's files (the high-score table): into a
    // save area of the test's own, never the working directory.
    const char* tmp = std::getenv("RUNNER_TEST_TMP");
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    LoadSave_SetProjectName("lifecycle_probe");
    setenv("HOME", (std::string(tmp ? tmp : "/tmp") + "/lifecycle_home_end").c_str(), 1);
    ASSERT_STRNE(Platform_GetSaveDirectory(), "");
    const std::vector<StateCase> cases = Cases();
    for (const StateCase& c : cases) c.dirty();
    Lifecycle_FinaliseAll();
    if (oldHome) {
        setenv("HOME", savedHome.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    LoadSave_SetProjectName(nullptr);
    for (const StateCase& c : cases) {
        if (c.endOfPass) {
            EXPECT_TRUE(c.clean()) << c.what << " outlives the end of the pass";
        }
    }
}

// The save prefix is worked out once; the next pass works it out again (for
// the next game's name and home).
TEST_F(LifecycleTest, TheSaveDirectoryIsWorkedOutAgainAfterAReset) {
    const char* tmp = std::getenv("RUNNER_TEST_TMP");
    const std::string base = tmp ? tmp : "/tmp";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    LoadSave_SetProjectName("lifecycle_probe");
    setenv("HOME", (base + "/lifecycle_home_a").c_str(), 1);
    const std::string first = Platform_GetSaveDirectory();
    setenv("HOME", (base + "/lifecycle_home_b").c_str(), 1);
    EXPECT_EQ(Platform_GetSaveDirectory(), first);
    Lifecycle_ResetAll();
    const std::string second = Platform_GetSaveDirectory();
    if (oldHome) {
        setenv("HOME", savedHome.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    LoadSave_SetProjectName(nullptr);
    Lifecycle_ResetAll();
    EXPECT_NE(first.find("lifecycle_home_a"), std::string::npos) << first;
    EXPECT_NE(second.find("lifecycle_home_b"), std::string::npos) << second;
}

TEST(LifecycleTableTest, IsComposedFromTheAreasListsInLayerOrder) {
    ASSERT_EQ(Lifecycle_AreaCount(), static_cast<int32_t>(std::size(kLayerOrder)));
    std::set<const LifecycleEntry*> listed;
    for (int32_t a = 0; a < Lifecycle_AreaCount(); ++a) {
        const LifecycleList& list = Lifecycle_Area(a);
        EXPECT_STREQ(list.area, kLayerOrder[a]);
        for (int32_t i = 0; i < list.count; ++i) {
            EXPECT_EQ(AreaOf(list.entries[i]), list.area) << list.entries[i].name << " is in the list of " << list.area;
            listed.insert(&list.entries[i]);
        }
    }

    // Every entry once; the process stage, then the game stage; each in
    // layer order.
    std::set<const LifecycleEntry*> seen;
    LifecycleStage stage = LifecycleStage::Process;
    int32_t rank = 0;
    for (int32_t i = 0; i < Lifecycle_Count(); ++i) {
        const LifecycleEntry& e = Lifecycle_Entry(i);
        EXPECT_TRUE(seen.insert(&e).second) << e.name << " twice";
        EXPECT_TRUE(listed.count(&e)) << e.name << " is in no area's list";
        if (e.stage != stage) {
            EXPECT_EQ(e.stage, LifecycleStage::Game) << e.name << ": a process entry after the game stage";
            stage = e.stage;
            rank = 0;
        }
        const int32_t r = RankOf(AreaOf(e));
        EXPECT_GE(r, rank) << e.name << " comes after an entry of an area above it";
        rank = r;
    }
    EXPECT_EQ(seen.size(), listed.size());
}

}  // namespace

}  // namespace runner_lifecycle_test
