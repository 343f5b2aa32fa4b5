#include "engine/runner/lifecycle/runner_lifecycle.h"

#include "engine/foundation/game_header.h"
#include "engine/platform/window.h"
#include "engine/runner/builtin_variable_table.h"
#include "engine/runner/command_line.h"
#include "engine/runner/game_file.h"
#include "engine/services/os_builtins.h"
#include "engine/services/run_state.h"
#include "engine/runner/runner_flags.h"
#include "engine/runner/save_state.h"
#include "engine/runner/startup.h"
#include "engine/runner/test_hooks.h"
#include "engine/script/constants.h"

namespace {

const LifecycleEntry kEntries[] = {
    // The pass's game file, the global object, the variable names and the
    // error state go after everything the game made; the end code of the
    // game outlives the pass (the process returns it), but not a test.
    {"runner: game file path, global object, variable names and error state", LifecycleStage::Process, nullptr,
     Run_ReleaseState,
     [] {
         Run_ReleaseState();
         g_RunState.exitCode = 0;
     }},
    // The named constants themselves are the script area's; the built-in
    // ones depend on the header's format and the runner's options.
    {"runner: built-in and OS constants", LifecycleStage::Process,
     [] {
         Code_Constant_RegisterBuiltins(Header_State().format2, g_StartupOptions.steam);
         InitOsConstants(Header_State().format2);
     },
     nullptr, nullptr},
    {"runner: built-in variables", LifecycleStage::Process, BuiltinVariables_RegisterAll, nullptr, nullptr},
    {"runner: the window handle the finalisers forget", LifecycleStage::Process, nullptr,
     [] {
         if (Window_Exists()) g_RunnerFlags.windowForgotten = 1;
     },
     nullptr},
    // Test inputs: they stay for every pass of the process; only the tests'
    // reset drops them.
    {"runner: test hook overrides", LifecycleStage::Process, nullptr, nullptr, TestHooks_ClearOverrides},

    {"runner: game data", LifecycleStage::Game, nullptr, GameData_ReleaseTables, nullptr},
    {"runner: queued save state", LifecycleStage::Game, nullptr, GameLoad_Reset, nullptr},
    {"runner: error form", LifecycleStage::Game, nullptr, Runner_ReleaseErrorForm, nullptr},
};

}  // namespace

LifecycleList Runner_Lifecycle() { return MakeLifecycleList("runner", kEntries); }
