/*
 * Starts and stops the runner's pass. Runner_Init routes allocation failures to the runtime error
 * report, starts timing and the platform, and gives save loading the whitelist matcher.
 * Runner_Finalise shuts the platform down, and Run_ReleaseState frees the game file name.
 */
#include "engine/runner/runner_stubs.h"

#include "engine/data/file_whitelist.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/platform_hooks.h"
#include "engine/foundation/timing.h"
#include "engine/runner/command_line.h"
#include "engine/script/runtime_error.h"

namespace {
// The message goes through "%s", so any percent signs in it are not read as format directives.
void ReportAllocationFailure(const char* message, int) { Error_Runtime("%s", message); }
bool MatchAllowedPath(const char* name) { return FileWhitelist_Match(g_FileWhitelist, name); }
}  // namespace

bool Runner_Init() {
    MemoryManager::FatalErrorHook = ReportAllocationFailure;
    Timing_Init();
    Platform_Init();
    LoadSave_SetWhitelistMatcher(MatchAllowedPath);
    return true;
}

void Runner_Start() {}

void Runner_EndServices() {}

void Runner_Finalise() { Platform_Shutdown(); }

void Run_ReleaseState() {
    MM_FREE(g_StartupPaths.gameFile);
    // Cleared so that the pointer no longer names the freed text.
    g_StartupPaths.gameFile = nullptr;
}
