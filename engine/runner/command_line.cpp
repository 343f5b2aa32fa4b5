/*
 * Parses the runner's command line into the shared StartupOptions, StartupPaths and RunnerFlags
 * globals, and keeps every token of the last parse as a parameter list. CommandLine_Parse resets
 * the per-parse options, then reads tokens one by one through NextToken. NextToken reads each
 * token with CommandLine_ReadToken and records a copy in the parameter list. Options that take a
 * value read the next token as that value, so values appear in the parameter list too. Path
 * options replace their earlier text, so the last occurrence wins.
 */
#include "engine/runner/command_line.h"

#include <cstdlib>
#include <cstring>

#include "engine/audio/audio_off.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/net/network_debug.h"
#include "engine/runner/runner_flags.h"
#include "engine/script/code.h"
#include "engine/script/script_value.h"
#include "engine/sim/physics_assert_hook.h"

StartupOptions g_StartupOptions = {};
StartupPaths g_StartupPaths = {};
RunnerFlags g_RunnerFlags = {};

namespace {

// Each entry is a String_Duplicate copy owned by this list and freed by ClearParameters.
char* s_Parameters[kCommandLineMaxParameters];
int32_t s_ParameterCount = 0;

constexpr char kAddressScheme[] = "durevevu:";
constexpr char kAddressSchemeSlashes[] = "durevevu://";

// The signed cast makes bytes of 128 or more negative, so they separate tokens too.
bool EndsToken(char c) { return static_cast<signed char>(c) <= 32; }

// Frees the old text first, so a repeated option leaves no leak; an empty value still stores an
// empty string.
void Replace(char** slot, const char* text) {
    MM_FREE(*slot);
    *slot = String_Duplicate(text);
}

void ClearParameters() {
    for (int32_t i = 0; i < s_ParameterCount; ++i) {
        MM_FREE(s_Parameters[i]);
        s_Parameters[i] = nullptr;
    }
    s_ParameterCount = 0;
}

// Reads the next token into token and records it in the parameter list.
void NextToken(const char** pos, char* token) {
    CommandLine_ReadToken(pos, token, kCommandLineTokenSize);
    // After 100 entries, further tokens are still parsed as options but not recorded. Empty
    // tokens, such as one read over trailing blanks, are never recorded.
    if (token[0] != '\0' && s_ParameterCount < kCommandLineMaxParameters)
        s_Parameters[s_ParameterCount++] = String_Duplicate(token);
}

// Only the options marked "reset by every parse" in the header are touched; the rest keep earlier
// values.
void ResetOptions() {
    g_StartupOptions.debugMode = false;
    g_StartupOptions.extensionCallsOff = false;
    g_StartupOptions.inputMode = InputFileMode::None;
    g_StartupOptions.recordInput = false;
    g_StartupOptions.playbackInput = false;
    g_StartupOptions.codeExecution = true;
    Code_SetExecutionEnabled(true);
    Audio_Off = false;
    g_StartupOptions.inAWindow = false;
    g_StartupOptions.overlayFlags = 0;
}

}  // namespace

bool CommandLine_ReadToken(const char** pos, char* token, int32_t tokenSize) {
    const char* p = *pos;
    int32_t n = 0;
    while (*p != '\0' && EndsToken(*p)) ++p;
    bool started = *p != '\0';
    bool quoted = false;
    // A quote toggles the state without being copied. For example, a"b c"d reads as the single
    // token "ab cd".
    while (*p != '\0' && (quoted || !EndsToken(*p))) {
        if (*p == '"') {
            quoted = !quoted;
        } else if (n + 1 < tokenSize) {
            token[n++] = *p;
        }
        ++p;
    }
    if (tokenSize > 0) token[n] = '\0';
    *pos = p;
    return started;
}

void CommandLine_Parse(const char* text) {
    // Resets even for a null text, but the parameter list of the earlier parse survives that case.
    ResetOptions();
    if (text == nullptr) return;
    ClearParameters();

    char token[kCommandLineTokenSize];
    char value[kCommandLineTokenSize];
    bool gameNamed = false;
    const char* pos = text;
    while (*pos != '\0') {
        NextToken(&pos, token);
        StartupOptions& o = g_StartupOptions;
        StartupPaths& paths = g_StartupPaths;
        if (std::strcmp(token, "-debug") == 0) {
            // "-debug" after "-game" in the same text is ignored.
            if (!gameNamed) {
                o.debugMode = true;
                o.overlayFlags = 2;
                Physics_SetAssertHook();
            }
        } else if (std::strcmp(token, "-trace") == 0) {
            o.trace = true;
        } else if (std::strcmp(token, "-vmtrace") == 0) {
            o.vmTrace = true;
        } else if (std::strcmp(token, "-ext") == 0) {
            o.extensionCallsOff = true;
        } else if (std::strcmp(token, "-noerrors") == 0) {
            o.noErrors = true;
        } else if (std::strcmp(token, "-oldexec") == 0) {
            o.codeExecution = false;
        } else if (std::strcmp(token, "-noaudio") == 0) {
            Audio_Off = true;
        } else if (std::strcmp(token, "-inawindow") == 0) {
            o.inAWindow = true;
        } else if (std::strcmp(token, "-game") == 0) {
            // A missing value reads as an empty token, which still replaces the path.
            NextToken(&pos, value);
            Replace(&paths.gameFile, value);
            gameNamed = true;
        } else if (std::strcmp(token, "-exit") == 0) {
            NextToken(&pos, value);
            Replace(&paths.exitGame, value);
        } else if (std::strcmp(token, "-dir") == 0) {
            NextToken(&pos, value);
            Replace(&paths.dir, value);
        } else if (std::strcmp(token, "-dvdebugpath") == 0) {
            NextToken(&pos, value);
            Replace(&paths.debugPath, value);
        } else if (std::strcmp(token, "-record") == 0) {
            NextToken(&pos, value);
            Replace(&paths.inputFile, value);
            o.inputMode = InputFileMode::Record;
            o.recordInput = true;
        } else if (std::strcmp(token, "-steam") == 0) {
            o.steam = true;
        } else if (std::strcmp(token, "-software") == 0) {
            o.software = true;
        } else if (std::strcmp(token, "-intel") == 0) {
            o.intelClear = true;
            o.intel = true;
        } else if (std::strcmp(token, "-audiodebug") == 0) {
            o.overlayFlags |= 0x10;
        } else if (std::strcmp(token, "-networkdebug") == 0) {
            Network_Debug = true;
        } else if (std::strcmp(token, "-vanillaGFX") == 0) {
            o.vanillaGfx = true;
        } else if (std::strcmp(token, "-playback") == 0) {
            NextToken(&pos, value);
            Replace(&paths.inputFile, value);
            o.inputMode = InputFileMode::Playback;
            o.playbackInput = true;
        } else if (std::strcmp(token, "-output") == 0) {
            NextToken(&pos, value);
            Replace(&paths.output, value);
        } else if (std::strcmp(token, "-debugoutput") == 0) {
            NextToken(&pos, value);
            Replace(&paths.debugOutputFile, value);
            o.debugOutput = true;
            Console_SetDebugOutput(true);
        } else if (std::strcmp(token, "-headless") == 0) {
            o.headless = true;
        } else if (std::strcmp(token, "-profiledump") == 0) {
            // Takes two values: the dump file, then a count; a non-numeric count gives 0 from
            // strtol.
            NextToken(&pos, value);
            Replace(&paths.profileDumpFile, value);
            NextToken(&pos, value);
            o.profileDumpCount = static_cast<int32_t>(std::strtol(value, nullptr, 10));
        } else if (std::strncmp(token, kAddressScheme, sizeof kAddressScheme - 1) == 0) {
            const char* rest = token + sizeof kAddressScheme - 1;
            if (std::strncmp(token, kAddressSchemeSlashes, sizeof kAddressSchemeSlashes - 1) == 0)
                rest = token + sizeof kAddressSchemeSlashes - 1;
            Replace(&paths.launchArguments, rest);
            size_t n = std::strlen(paths.launchArguments);
            if (n > 0 && paths.launchArguments[n - 1] == '/') paths.launchArguments[n - 1] = '\0';
        } else if (std::strcmp(token, "-sleepmargin") == 0) {
            NextToken(&pos, value);
            g_RunnerFlags.sleepMargin = static_cast<int32_t>(std::strtol(value, nullptr, 10));
        } else if (std::strcmp(token, "-multivb") == 0) {
            o.multiVb = true;
            // "-multivb" sets the runner flag to 0 as well as setting its option.
            g_RunnerFlags.multiVertexBuffers = 0;
        } else if (std::strcmp(token, "-novb") == 0) {
            o.noVb = true;
            o.noVbAlt = true;
        } else if (std::strcmp(token, "-compresstextures") == 0) {
            o.compressTextures = true;
        } else if (std::strcmp(token, "-manualvsync") == 0) {
            o.manualVsync = true;
        } else if (std::strcmp(token, "-nodirectinput") == 0) {
            o.noDirectInput = true;
        }
    }
    // "-oldexec" runs every code entry through the interpreter.
    Code_SetExecutionEnabled(g_StartupOptions.codeExecution);
}

int32_t CommandLine_ParameterCount() { return s_ParameterCount; }

const char* CommandLine_Parameter(int32_t index) {
    // Guards both ends, so negative or stale indices answer null.
    if (index < 0 || index >= s_ParameterCount) return nullptr;
    return s_Parameters[index];
}
