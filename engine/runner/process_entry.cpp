/*
 * Drives the whole process. Runner_Main joins argv into one command line, enters the executable's
 * folder and then calls RunPass while a restart is requested and no stop signal has arrived. Each
 * pass parses g_GameHandOver.commandLine, runs one game to its end and tears it down. If that game
 * asked for another one, Runner_PrepareRelaunch rewrites the command line and sets the restart
 * request again, so the loop runs the new game in the same process. g_GameHandOver is the state
 * carried from one pass to the next.
 */
#include "engine/runner/process_entry.h"
#include "engine/services/run_state.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/file_whitelist.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/platform/window.h"
#include "engine/runner/command_line.h"
#include "engine/runner/game_file.h"
#include "engine/runner/main_loop.h"
#include "engine/runner/runner_flags.h"
#include "engine/runner/startup.h"
#include "engine/services/splash.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/texture_decoder.h"
#include "engine/runner/save_state.h"
#include "engine/platform/evdev_joystick.h"
#include "engine/platform/os_platform.h"
#include "engine/platform/gamepad.h"
#include "engine/room/room.h"
#include "engine/runner/game_step.h"
#include "engine/runner/room_switch.h"
#include "engine/services/timing_bars.h"
#include "engine/script/script_value.h"

GameHandOver g_GameHandOver = {};

namespace {

constexpr char kBanner[] =
    "\n***************************************\n*     Drovan Games Linux Runner V1.3    *\n"
    "***************************************\t \n";
constexpr char kDefaultGame[] = "-game game.unx";

bool MatchAllowedPath(const char* name) { return FileWhitelist_Match(FileWhitelist_Head(), name); }

// Frees the block and nulls the slot, so a later free or null test does not see a freed pointer.
void Take(char** slot) {
    MM_FREE(*slot);
    *slot = nullptr;
}

// Shows the splash for kSplashFrames frames when the bundle holds it.
void ShowSplash() {
    // Without the splash image, both the frame loop and the splash-active switch are skipped.
    if (!LoadSave_BundleFileExists("splash.png")) return;
    MainLoop_SetSplashActive(true);
    for (int i = 0; i < kSplashFrames; ++i) {
        Frame_Begin();
        Splash_Draw(1);
        Frame_End(true);
        Window_PumpModal();
    }
    Splash_Draw(-1);
    MainLoop_SetSplashActive(false);
}

void RunPass() {
    MemoryManager::Init();
    MainConsole->Output("MemoryManager allocated: %d\n", static_cast<int>(MemoryManager::GetStats().totalBytes));
    CommandLine_Parse(g_GameHandOver.commandLine);
    // Cleared before init, so the loop ends after this pass unless the pass asks for another game.
    g_RunnerFlags.restartRequested = 0;
    // A failed init returns with restartRequested still 0, which ends Runner_Main's loop.
    if (!Runner_Init()) return;
    Runner_Start();
    ShowSplash();
    MainLoop_Run();

    Run_GameEnd();
    Runner_EndServices();
    Runner_Finalise();
    Window_Destroy();

    if (g_StartupPaths.exitGame != nullptr) {
        // The game run after this one replaces a launch request; the return game stays.
        MM_FREE(g_GameHandOver.nextGame);
        g_GameHandOver.nextGame = g_StartupPaths.exitGame;
        g_StartupPaths.exitGame = nullptr;
    }
    // Sets restartRequested again only when a next game is pending.
    Runner_PrepareRelaunch();
    g_RunnerFlags.passMarker = 0;
}

}  // namespace

char* CommandLine_Build(int argc, char** argv) {
    char* text = static_cast<char*>(MM_ALLOC(kCommandLineSize));
    std::string line;
    // Space left for arguments: the buffer minus its NUL and the 14 bytes of "-game game.unx",
    // that is 8192 - 1 - 14 = 8177.
    const size_t room = kCommandLineSize - 1 - (sizeof kDefaultGame - 1);
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i] ? argv[i] : "";
        bool quote = std::strpbrk(arg, " \t") != nullptr;
        std::string piece = quote ? "\"" + std::string(arg) + "\"" : std::string(arg);
        piece += ' ';
        // The first argument that does not fit ends the join, so shorter ones after it are dropped
        // as well; argc - i counts it and the ones that follow.
        if (line.size() + piece.size() > room) {
            MainConsole->Output("WARNING: command line longer than %d bytes, %d argument(s) left out\n",
                                kCommandLineSize, argc - i);
            break;
        }
        line += piece;
    }
    line += kDefaultGame;
    // The line is at most 8177 + 14 bytes, so it fits the buffer together with its NUL.
    std::memcpy(text, line.c_str(), line.size() + 1);
    return text;
}

bool Runner_EnterExeDirectory() {
    const char* exe = Platform_GetExeName();
    // An empty name means the executable's path is unknown.
    if (exe[0] == '\0') return false;
    char* folder = Path_GetDirectory(exe);
    bool changed = folder[0] != '\0' && chdir(folder) == 0;
    MM_FREE(folder);
    return changed;
}

void Runner_SetNextGame(const char* next, const char* returnGame) {
    // Both slots are cleared first, so passing null withdraws an earlier request.
    Take(&g_GameHandOver.nextGame);
    Take(&g_GameHandOver.returnGame);
    if (next != nullptr) g_GameHandOver.nextGame = String_Duplicate(next);
    if (returnGame != nullptr) g_GameHandOver.returnGame = String_Duplicate(returnGame);
}

void Runner_PrepareRelaunch() {
    GameHandOver& h = g_GameHandOver;
    if (h.nextGame == nullptr) return;
    MM_FREE(h.commandLine);
    // Each path is quoted so a path holding blanks stays whole in the next parse.
    std::string line = "-game \"" + std::string(h.nextGame) + "\"";
    if (h.returnGame != nullptr) line += " -exit \"" + std::string(h.returnGame) + "\"";
    // The buffer is at least kRelaunchCommandLineSize bytes, and larger when the line needs more.
    size_t size = line.size() + 1 > size_t(kRelaunchCommandLineSize) ? line.size() + 1 : kRelaunchCommandLineSize;
    h.commandLine = static_cast<char*>(MM_ALLOC(size));
    std::memcpy(h.commandLine, line.c_str(), line.size() + 1);
    // The line is echoed to stdout only when a return game is set.
    if (h.returnGame != nullptr) {
        std::printf("%s\n", h.commandLine);
        std::fflush(stdout);
    }
    h.launchedByGame = true;
    g_RunnerFlags.restartRequested = 1;
    // The names are used up here, so a second call with no new Runner_SetNextGame does nothing.
    Take(&h.nextGame);
    Take(&h.returnGame);
}

int Runner_Main(int argc, char** argv, const CompiledCodeDescriptor& game) {
    // Every console line goes out whole as it is written, also into a file
    // or a pipe, so a log ends with the last line even when the process is
    // killed.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    MainLoop_InstallStopSignals();
    GameFile_SetCompiledGame(game);
    MainConsole->Output("%s", kBanner);
    g_GameHandOver.commandLine = CommandLine_Build(argc, argv);
    MainConsole->Output("CommandLine: %s\n", g_GameHandOver.commandLine);
    Runner_EnterExeDirectory();
    LoadSave_SetWhitelistMatcher(MatchAllowedPath);
    // The texture pages decode on worker threads from the moment the game
    // file is read (in-process tests that read files leave it off).
    TextureDecoder_SetEnabled(true);

    // Set once so the first pass runs; after that only Runner_PrepareRelaunch sets it again.
    g_RunnerFlags.restartRequested = 1;
    // A stop signal ends the game for good: no further game is started.
    while (g_RunnerFlags.restartRequested && !MainLoop_StopRequested()) RunPass();
    // The code the game ended with (game_end), 0 after a plain end.
    return g_RunState.exitCode;
}
