/*
 * Script builtins that read how the runner was started: os_lock_orientation, dvg_player_run,
 * dvg_player_restarted and dvg_player_launch_args, all registered by InitOsFunctions after the
 * query builtins. dvg_player_run does not switch games itself; it resolves a path and hands it,
 * with the first pass's game, to Runner_SetNextGame. The builtins share the start-up state in
 * g_StartupPaths, g_GameHandOver, g_OptionsFile and g_RunnerFlags.
 */
#include "engine/runner/launch_builtins.h"

#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/platform/os_platform.h"
#include "engine/runner/command_line.h"
#include "engine/runner/options.h"
#include "engine/runner/process_entry.h"
#include "engine/runner/runner_flags.h"
#include "engine/script/argument_getters.h"
#include "engine/services/os_builtins.h"

namespace {

// The game of the first pass: the return game a launched game was given,
// else this pass's own game.
const char* FirstGamePath() {
    // A game launched by another keeps pointing at the game it came from, so a chain of launches
    // returns to the first game, not the last.
    if (g_GameHandOver.launchedByGame && g_StartupPaths.exitGame != nullptr) return g_StartupPaths.exitGame;
    return g_StartupPaths.gameFile;
}

}  // namespace

void F_OsLockOrientation(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setReal(0);
    int32_t flag = argc >= 1 ? DVGI32(args, 0) : 0;
    // Zero, a negative or a missing argument restores the orientations set in the options file.
    if (flag > 0) {
        int32_t o = Platform_GetOrientation();
        // Only one flag is true: the platform's current index picks the matching slot, in the same
        // order as the options below, so index 2 allows only the landscape flipped orientation.
        Platform_SetOrientations(o == 0, o == 1, o == 2, o == 3);
    } else {
        Platform_SetOrientations(g_OptionsFile.orientLandscape, g_OptionsFile.orientPortrait,
                                 g_OptionsFile.orientLandscapeFlipped, g_OptionsFile.orientPortraitFlipped);
    }
}

void F_DvgPlayerRun(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    const char* game = DVGS(args, 0);
    if (game == nullptr) return;
    char path[1024];
    // A file in the save area wins over the bundle. When neither has the file, the save-area path
    // is still used.
    if (!LoadSave_SaveFileExists(game) && LoadSave_BundleFileExists(game)) {
        LoadSave_BundlePath(path, sizeof path, game);
    } else {
        LoadSave_SaveAreaPath(path, sizeof path, game);
    }
    Runner_SetNextGame(path, FirstGamePath());
    MainConsole->Output("Launching game from dvg_player_run..\n");
}

void F_DvgPlayerRestarted(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(g_RunnerFlags.passMarker == 0 ? 1 : 0);
}

void F_DvgPlayerLaunchArgs(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    const char* args = g_StartupPaths.launchArguments;
    ScriptValue_SetString(&result, args ? args : "");
}

void InitOsFunctions() {
    InitOsQueryFunctions();
    Function_Register("os_lock_orientation", F_OsLockOrientation, 1);
    Function_Register("dvg_player_run", F_DvgPlayerRun, 4);
    Function_Register("dvg_player_restarted", F_DvgPlayerRestarted, 0);
    Function_Register("dvg_player_launch_args", F_DvgPlayerLaunchArgs, 0);
}
