/*
 * Reads the game's start-up options from two sources: the OPTN chunk of the game image and the
 * "Linux" section of an options.ini beside the game file. LoadChunk picks one of two chunk layouts
 * by the sign of the first word and fills the process-wide g_Options. It passes a few values on at
 * once to the window, the error environment and file access, and hands the trailing name/value
 * pairs to ReadConstants. Code_Constant_Prepare later turns those copied pairs into game
 * constants. Options_LoadFile parses the ini file, keeps it in g_OptionsIni and routes it through
 * Options_ReadLinux.
 */
#include "engine/runner/options.h"

#include <cstdlib>
#include <cstring>

#include "engine/data/ini_file.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/platform/orientation.h"
#include "engine/platform/window.h"
#include "engine/runner/command_line.h"
#include "engine/runner/game_file.h"
#include "engine/foundation/game_header.h"
#include "engine/runner/runner_flags.h"
#include "engine/script/constants.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "engine/script/variable_list.h"
#include "engine/sim/physics_assert_hook.h"

OptionSettings g_Options = {};
namespace {
// Set only by the "@@DrawColour" constant and cleared by Option_SetDefaults; other code reads it
// through the const reference that Options_DrawColour returns.
OptionDrawColour s_OptionDrawColour = {};
}  // namespace

const OptionDrawColour& Options_DrawColour() { return s_OptionDrawColour; }
OptionsFileSettings g_OptionsFile = {};

namespace {

// Owned here: it is replaced in Options_LoadFile and deleted by Options_FreeFile.
IniFile* g_OptionsIni = nullptr;
// Variable lists read the variable-default flag where it is kept.
const bool g_VariableDefaultBound = (CVariableList_BindVariableDefault(&g_Options.variableDefault), true);

// Frees each name and value copy, then both arrays, and zeroes the count; a second call in a row
// frees nothing because the count is 0 and the arrays are null.
void FreeConstants() {
    for (int32_t i = 0; i < g_Options.constantCount; ++i) {
        if (g_Options.constantNames) MM_FREE(g_Options.constantNames[i]);
        if (g_Options.constantValues) MM_FREE(g_Options.constantValues[i]);
    }
    MM_FREE(g_Options.constantNames);
    MM_FREE(g_Options.constantValues);
    g_Options.constantNames = nullptr;
    g_Options.constantValues = nullptr;
    g_Options.constantCount = 0;
}

// Reads the 32-bit field at byte offset `at` as a flag, so any non-zero value is true.
bool Word(const uint8_t* chunk, uint32_t at) { return GameFile_I32(chunk + at) != 0; }

// A text offset of the chunk (added to the image start): 0 is no text, as is
// one that does not name a text inside the image.
const char* Text(const uint8_t* p) { return GameFile_String(GameFile_U32(p)); }

// Bit 23, or the word at 136, is only read from header version 5 on; older images leave flag23 as
// it was.
bool HeaderVersionAtLeast5() { return Header_State().header.version >= 5; }

// Stores the colour and applies it to the live window in the same step.
void SetWindowColour(int32_t colour) {
    g_Options.windowColour = colour;
    Window_SetColour(colour);
}

// The error environment keeps its own copy of the switch, so both are written together.
void SetAbortOnAllErrors(bool on) {
    g_Options.abortOnAllErrors = on;
    Error_GetEnvironment().abortOnAllErrors = on;
}

// Reads the N constant pairs at `pairs`: the two special names are consumed,
// every other entry with a name is copied.
void ReadConstants(const uint8_t* pairs, int32_t count) {
    // Drops the constants of an earlier read so the two arrays allocated below replace them
    // without leaking them.
    FreeConstants();
    // The first pass only counts the entries to keep, so each array is allocated once at its exact
    // size.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Each pair is 8 bytes: a 4-byte name offset, then a 4-byte value offset, each turned into
        // image text by Text (null when absent).
        const char* name = Text(pairs + 8 * i);
        const char* value = Text(pairs + 8 * i + 4);
        if (!name) continue;
        if (std::strcmp(name, "@@SleepMargin") == 0) {
            // A missing value parses as the empty string and gives 0; strtol stops at the first
            // non-digit, so "12ms" gives 12.
            g_RunnerFlags.sleepMargin = static_cast<int32_t>(std::strtol(value ? value : "", nullptr, 10));
        } else if (std::strcmp(name, "@@DrawColour") == 0) {
            s_OptionDrawColour.set = true;
            // Base 0 accepts decimal, hexadecimal with a 0x prefix, or octal with a leading 0; for
            // example "0xFF0000" gives 16711680.
            s_OptionDrawColour.colour = static_cast<uint32_t>(std::strtoul(value ? value : "", nullptr, 0));
        } else {
            ++kept;
        }
    }
    g_Options.constantCount = kept;
    // One slot is allocated when nothing is kept, so neither allocation is asked for zero bytes.
    uint64_t slots = kept > 0 ? static_cast<uint64_t>(kept) : 1;
    g_Options.constantNames = static_cast<char**>(MM_ALLOC_CLEAR(sizeof(char*) * slots));
    g_Options.constantValues = static_cast<char**>(MM_ALLOC_CLEAR(sizeof(char*) * slots));

    int32_t next = 0;
    // Uses the same skip rule as the first pass, so exactly `kept` entries are copied; stopping
    // once next reaches kept ends the walk early.
    for (int32_t i = 0; i < count && next < kept; ++i) {
        const char* name = Text(pairs + 8 * i);
        const char* value = Text(pairs + 8 * i + 4);
        if (!name || std::strcmp(name, "@@SleepMargin") == 0 || std::strcmp(name, "@@DrawColour") == 0) continue;
        g_Options.constantNames[next] = String_Duplicate(name);
        g_Options.constantValues[next] = String_Duplicate(value);
        ++next;
        // VersionMajor and VersionMinor stay ordinary constants and are also parsed into the
        // version fields.
        if (std::strcmp(name, "VersionMajor") == 0) {
            g_Options.versionMajor = static_cast<int32_t>(std::strtol(value ? value : "", nullptr, 10));
        } else if (std::strcmp(name, "VersionMinor") == 0) {
            g_Options.versionMinor = static_cast<int32_t>(std::strtol(value ? value : "", nullptr, 10));
        }
    }
}

// The options file's boolean forms: "True", "False", else a decimal number.
bool IniBool(const char* text) {
    // The match is exact and case-sensitive: "true" or "yes" falls through to strtol, parses as 0
    // and reads as false, while "2" reads as true.
    if (std::strcmp(text, "True") == 0) return true;
    if (std::strcmp(text, "False") == 0) return false;
    return std::strtol(text, nullptr, 10) != 0;
}

// Read means the settings were taken. Ignored means a flag layout whose version is not 2, with
// nothing changed. Malformed means the chunk is too short for its layout or its constant table.
enum class LoadResult { Read, Ignored, Malformed };

// A negative first word selects the packed-bit layout: version at 4, bit mask at 8, values from 16
// to 56, constant count at 60, pairs from 64. Otherwise the flat layout holds one 32-bit word per
// setting up to 136, the count at 140 and pairs from 144.
LoadResult LoadChunk(const uint8_t* chunk, uint32_t length) {
    if (!chunk || length < 4) return LoadResult::Malformed;
    // The command-line window switch overrides the chunk's fullscreen setting in both layouts.
    const bool inAWindow = g_StartupOptions.inAWindow;
    const bool format2 = Header_State().format2;

    if (GameFile_I32(chunk) < 0) {
        if (length < 8) return LoadResult::Malformed;
        if (GameFile_I32(chunk + 4) != 2) return LoadResult::Ignored;
        if (length < 64) return LoadResult::Malformed;
        int32_t count = GameFile_I32(chunk + 60);
        // A negative count is read as no constants rather than as malformed.
        if (count < 0) count = 0;
        // Checked in 64 bits so a huge count cannot wrap. For example, a count of 10 needs 64 + 80
        // = 144 bytes, so a length of 140 is refused before any setting is written.
        if (64ull + 8ull * static_cast<uint64_t>(count) > length) return LoadResult::Malformed;

        // Of the 64 bits, only 0 to 18 and 20 to 28 are read below.
        uint64_t bits = GameFile_U64(chunk + 8);
        auto bit = [bits](int n) { return ((bits >> n) & 1u) != 0; };
        g_Options.startFullscreen = !inAWindow && bit(0);
        g_Options.flag1 = bit(1);
        g_Options.newAudio = bit(2);
        g_Options.flag3 = bit(3);
        g_Options.showCursor = bit(4);
        g_Options.flag5 = bit(5);
        g_Options.flag6 = bit(6);
        g_Options.graphicsHook = bit(7);
        g_Options.flag8 = bit(8);
        for (int i = 0; i < 6; ++i) g_Options.flags9to14[i] = bit(9 + i);
        g_Options.flag15 = bit(15);
        g_Options.flag16 = bit(16);
        g_Options.flag17 = bit(17);
        g_Options.flag18 = bit(18);
        g_Options.flag20 = bit(20);
        SetAbortOnAllErrors(bit(21));
        g_Options.variableDefault = bit(22);
        if (HeaderVersionAtLeast5()) g_Options.flag23 = bit(23);
        g_Options.flag24 = bit(24);
        g_Options.flag25 = bit(25);
        // A format2 header forces these two on whatever the bit says; Run_GameStart applies the
        // same OR when it sets the collision options.
        g_Options.spatialIndex = bit(26) || format2;
        g_Options.boundingBox = bit(27) || format2;
        g_Options.unrestrictedFiles = bit(28);
        // File access is told at once rather than reading g_Options later.
        LoadSave_SetUnrestrictedFiles(g_Options.unrestrictedFiles);

        g_Options.valueA = GameFile_I32(chunk + 16);
        SetWindowColour(GameFile_I32(chunk + 20));
        g_Options.valueB = GameFile_I32(chunk + 24);
        g_Options.valueC = GameFile_I32(chunk + 28);
        g_Options.valueD = GameFile_I32(chunk + 32);
        g_Options.valueE = GameFile_I32(chunk + 36);
        g_Options.valueF = GameFile_I32(chunk + 40);
        g_Options.optionText = Text(chunk + 52);
        // Stored as 0 or 1, replacing the 255 that Option_SetDefaults puts here.
        g_Options.valueG = GameFile_I32(chunk + 56) != 0 ? 1 : 0;
        ReadConstants(chunk + 64, count);
        return LoadResult::Read;
    }

    if (length < 144) return LoadResult::Malformed;
    int32_t count = GameFile_I32(chunk + 140);
    if (count < 0) count = 0;
    if (144ull + 8ull * static_cast<uint64_t>(count) > length) return LoadResult::Malformed;

    g_Options.startFullscreen = !inAWindow && Word(chunk, 0);
    g_Options.flag1 = Word(chunk, 4);
    g_Options.newAudio = Word(chunk, 8);
    g_Options.flag3 = Word(chunk, 12);
    g_Options.showCursor = Word(chunk, 16);
    g_Options.valueA = GameFile_I32(chunk + 20);
    g_Options.flag5 = Word(chunk, 24);
    g_Options.flag6 = Word(chunk, 28);
    SetWindowColour(GameFile_I32(chunk + 32));
    g_Options.graphicsHook = Word(chunk, 36);
    g_Options.valueB = GameFile_I32(chunk + 40);
    g_Options.valueC = GameFile_I32(chunk + 44);
    g_Options.valueD = GameFile_I32(chunk + 48);
    g_Options.flag8 = Word(chunk, 52);
    g_Options.valueE = GameFile_I32(chunk + 56);
    for (int i = 0; i < 6; ++i) g_Options.flags9to14[i] = Word(chunk, 60 + 4 * i);
    g_Options.valueF = GameFile_I32(chunk + 84);
    g_Options.flag15 = Word(chunk, 88);
    g_Options.flag16 = Word(chunk, 92);
    g_Options.optionText = Text(chunk + 104);
    g_Options.flag17 = Word(chunk, 108);
    g_Options.valueG = Word(chunk, 112) ? 1 : 0;
    g_Options.flag18 = Word(chunk, 116);
    g_Options.flag20 = Word(chunk, 124);
    SetAbortOnAllErrors(Word(chunk, 128));
    g_Options.variableDefault = Word(chunk, 132);
    if (HeaderVersionAtLeast5()) g_Options.flag23 = Word(chunk, 136);
    // The flat layout has no fields for these two, so they are cleared. spatialIndex, boundingBox
    // and unrestrictedFiles are not written by this layout and keep their earlier values.
    g_Options.flag24 = false;
    g_Options.flag25 = false;
    ReadConstants(chunk + 144, count);
    return LoadResult::Read;
}

}  // namespace

// newAudio, flag23, flag24, flag25, optionText, spatialIndex, boundingBox, unrestrictedFiles and
// the version numbers are not reset here, so they keep what an earlier read set.
void Option_SetDefaults() {
    g_Options.startFullscreen = false;
    g_Options.flag1 = false;
    g_Options.flag3 = false;
    g_Options.showCursor = true;
    g_Options.valueA = 100;
    g_Options.flag5 = false;
    g_Options.flag6 = false;
    // Only the stored value changes; the window colour itself is not touched because
    // SetWindowColour is not called.
    g_Options.windowColour = 0xFFFFFF;
    g_Options.graphicsHook = false;
    g_Options.valueB = 0;
    g_Options.valueC = 0;
    g_Options.valueD = 0;
    g_Options.flag8 = false;
    g_Options.valueE = 0;
    for (bool& f : g_Options.flags9to14) f = true;
    g_Options.valueF = 0;
    g_Options.flag15 = false;
    g_Options.flag16 = true;
    g_Options.flag17 = false;
    g_Options.valueG = 255;
    g_Options.flag18 = true;
    g_Options.flag20 = false;
    g_Options.errorBox = true;
    SetAbortOnAllErrors(false);
    g_Options.variableDefault = false;
    FreeConstants();
    // Clears the draw-colour request, so a "@@DrawColour" read before this reset no longer
    // applies.
    s_OptionDrawColour = {};
}

// True only when the chunk was actually read, so an ignored flag-layout chunk answers false.
bool Option_Load(const uint8_t* chunk, uint32_t length, const uint8_t* /*image*/) {
    return LoadChunk(chunk, length) == LoadResult::Read;
}

// Ignored counts as success here, so a chunk walk goes on past an unknown flag-layout version.
bool OPTN_Load(const uint8_t* chunk, uint32_t length, const uint8_t* /*image*/) {
    return LoadChunk(chunk, length) != LoadResult::Malformed;
}

// Constants defined before a refused one stay defined; with no constants the answer is true.
bool Code_Constant_Prepare() {
    for (int32_t i = 0; i < g_Options.constantCount; ++i) {
        const char* value = g_Options.constantValues ? g_Options.constantValues[i] : nullptr;
        if (!Code_Constant_Define(g_Options.constantNames ? g_Options.constantNames[i] : nullptr, value)) return false;
    }
    return true;
}

// Every key is optional, and an absent key leaves its setting as it was. The four orientation
// flags are sent to the platform on every call, even when none of those keys is present.
void Options_ReadLinux(const IniFile* options) {
    if (!options) return;
    if (const IniKey* key = options->FindKey("Linux", "DisplayName")) {
        // Points into the parsed file's text, so it is valid only while that file lives;
        // Options_FreeFile clears it before deleting the file.
        g_OptionsFile.displayName = key->value;
        if (MainConsole) MainConsole->Output("INI DisplayName=%s\n", key->value);
    }

    const IniKey* landscape = options->FindKey("Linux", "OrientLandscape");
    const IniKey* landscapeFlipped = options->FindKey("Linux", "OrientLandscapeFlipped");
    const IniKey* portrait = options->FindKey("Linux", "OrientPortrait");
    const IniKey* portraitFlipped = options->FindKey("Linux", "OrientPortraitFlipped");
    if (landscape) g_OptionsFile.orientLandscape = IniBool(landscape->value);
    if (landscapeFlipped) g_OptionsFile.orientLandscapeFlipped = IniBool(landscapeFlipped->value);
    if (portrait) g_OptionsFile.orientPortrait = IniBool(portrait->value);
    if (portraitFlipped) g_OptionsFile.orientPortraitFlipped = IniBool(portraitFlipped->value);
    Platform_SetOrientations(g_OptionsFile.orientLandscape, g_OptionsFile.orientPortrait,
                             g_OptionsFile.orientLandscapeFlipped, g_OptionsFile.orientPortraitFlipped);

    if (const IniKey* debug = options->FindKey("Linux", "Debug")) {
        // Assigns in both directions, so "0" turns debug mode off even when the command line
        // turned it on.
        g_StartupOptions.debugMode = std::strtol(debug->value, nullptr, 10) != 0;
        if (g_StartupOptions.debugMode) {
            // Only a non-zero value sets the overlay and installs the physics assert hook; "0"
            // leaves both as they were.
            g_StartupOptions.overlayFlags = 2;
            Physics_SetAssertHook();
        }
    }
    if (const IniKey* trace = options->FindKey("Linux", "Trace")) {
        g_StartupOptions.trace = std::strtol(trace->value, nullptr, 10) != 0;
    }
}

IniFile* Options_GetFile() { return g_OptionsIni; }

void Options_FreeFile() {
    // displayName is cleared only while a file is loaded, since only then can it point into that
    // file's text.
    if (g_OptionsFile.displayName && g_OptionsIni) g_OptionsFile.displayName = nullptr;
    delete g_OptionsIni;
    g_OptionsIni = nullptr;
}

void Options_LoadFile(const char* gamePath, bool launchedByGame) {
    if (!gamePath) return;
    const char* slash = std::strrchr(gamePath, '/');
    // A backslash is looked for only when the path has no forward slash; for example
    // "C:\games\game.unx" gives the directory "C:\games".
    if (!slash) slash = std::strrchr(gamePath, '\\');
    if (!slash) return;

    size_t dirLength = static_cast<size_t>(slash - gamePath);
    static const char kName[] = "/options.ini";
    // sizeof kName includes the terminator, so dirLength + 13 bytes hold the directory,
    // "/options.ini" and the NUL; "/opt/g/game.unx" becomes "/opt/g/options.ini".
    char* path = static_cast<char*>(MM_ALLOC(dirLength + sizeof kName));
    std::memcpy(path, gamePath, dirLength);
    std::memcpy(path + dirLength, kName, sizeof kName);

    if (DebugConsole) DebugConsole->Output("Checking if INIFile exists at %s\n", path);
    if (File_Exists(path)) {
        if (DebugConsole) DebugConsole->Output("INIFile %s Exists, loading....\n", path);
        // A pass launched by another game keeps an already loaded file instead of parsing it
        // again; otherwise the new file is opened before the old one is freed.
        if (!(g_OptionsIni && launchedByGame)) {
            IniFile* file = new IniFile();
            file->Open(path);
            Options_FreeFile();
            g_OptionsIni = file;
        }
        // Runs on the kept file too, so the Linux settings are applied again on every pass that
        // finds the file.
        Options_ReadLinux(g_OptionsIni);
    }
    MM_FREE(path);
}
