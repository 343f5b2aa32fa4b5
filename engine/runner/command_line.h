// The command line: option parsing and the parameter list that scripts read
// (parameter_count, parameter_string).
//
// Tokens are separated by bytes of 32 or less taken as signed bytes (blanks,
// control characters and every byte of 128 or more). A double quote toggles
// the quoted state and is not copied; inside quotes every byte is copied.
#pragma once

#include <cstdint>

constexpr int32_t kCommandLineMaxParameters = 100;
constexpr int32_t kCommandLineTokenSize = 4096;

// Input recording ("-record") or playback ("-playback"); the two share one
// file name and the later option names it. inputMode is the later option;
// recordInput and playbackInput say which of the two were given at all (the
// input code plays back whenever playback was asked for).
enum class InputFileMode : int32_t { None = 0, Record = 1, Playback = 2 };

// What the options of the command line switch on. Options that are not
// reset by a parse keep their value into later passes.
struct StartupOptions {
    // Reset by every parse.
    bool debugMode;            // "-debug" (only before "-game" in the same text)
    uint32_t overlayFlags;     // debug overlay switches: 2 with "-debug", 0x10 with "-audiodebug"
    bool extensionCallsOff;    // "-ext": native extension calls return at once
    InputFileMode inputMode;
    bool recordInput;          // "-record" was given
    bool playbackInput;        // "-playback" was given
    bool codeExecution;        // off with "-oldexec"
    bool inAWindow;            // "-inawindow": the header's fullscreen bit is ignored
    // Kept across parses.
    bool trace;                // "-trace": interpreter trace
    bool vmTrace;              // "-vmtrace"
    bool noErrors;             // "-noerrors": no runtime error boxes
    bool steam;                // "-steam"
    bool software;             // "-software"
    bool intelClear;           // "-intel": clears draw a quad
    bool intel;                // "-intel"
    bool vanillaGfx;           // "-vanillaGFX"
    bool headless;             // "-headless"
    bool multiVb;              // "-multivb"
    bool noVb;                 // "-novb"
    bool noVbAlt;              // "-novb"
    bool compressTextures;     // "-compresstextures"
    bool manualVsync;          // "-manualvsync"
    bool noDirectInput;        // "-nodirectinput"
    bool debugOutput;          // "-debugoutput": the debug console writes
    int32_t profileDumpCount;  // "-profiledump" file count
};

extern StartupOptions g_StartupOptions;

// Texts set by options (memory-manager blocks, null when not given).
struct StartupPaths {
    char* gameFile;         // "-game" (the last one wins)
    char* exitGame;         // "-exit": the game run after this one ends
    char* dir;              // "-dir"
    char* debugPath;        // "-dvdebugpath"
    char* inputFile;        // "-record" / "-playback"
    char* output;           // "-output"
    char* debugOutputFile;  // "-debugoutput"
    char* profileDumpFile;  // "-profiledump"
    char* launchArguments;  // from a "durevevu:" token
};

extern StartupPaths g_StartupPaths;

// Resets the option state and applies every option of text; a null text
// only resets.
void CommandLine_Parse(const char* text);

// The parameter list of the last parse: every non-empty token, option
// names and values alike, in order (at most 100).
int32_t CommandLine_ParameterCount();
// Parameter i, or null when i is out of range.
const char* CommandLine_Parameter(int32_t index);

// Reads one token at *pos into token (tokenSize bytes, always terminated;
// longer tokens are cut but consumed whole) and moves *pos to the byte that
// ended it. Answers false when the text ended before a token started.
bool CommandLine_ReadToken(const char** pos, char* token, int32_t tokenSize);
