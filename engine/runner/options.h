// The game's start-up options: the "OPTN" chunk of the game file and the
// "Linux" section of an optional "options.ini" beside it. Readers use the
// process-wide settings below directly.
#pragma once

#include <cstdint>

class IniFile;

// Settings of the "OPTN" chunk. Option_SetDefaults resets them before every
// chunk walk, except those marked "kept across passes".
struct OptionSettings {
    bool startFullscreen;  // forced false while "-inawindow" is in force
    bool flag1;
    bool newAudio;  // kept across passes; chooses the sound chunk readers
    bool flag3;
    bool showCursor;
    int32_t valueA;
    bool flag5;
    bool flag6;
    int32_t windowColour;  // 24-bit colour
    bool graphicsHook;
    int32_t valueB;
    int32_t valueC;
    int32_t valueD;
    bool flag8;
    int32_t valueE;
    bool flags9to14[6];
    int32_t valueF;
    bool flag15;
    bool flag24;  // kept across passes
    bool flag25;  // kept across passes
    bool flag16;
    const char* optionText;  // in the game image; kept across passes
    bool flag17;
    int32_t valueG;  // 0 or 1 once read
    bool flag18;
    bool flag20;
    bool errorBox;
    bool abortOnAllErrors;   // every runtime error is fatal
    bool variableDefault;    // reading a missing variable yields 12345678.9
    bool flag23;             // kept across passes
    bool spatialIndex;       // kept across passes
    bool boundingBox;        // kept across passes
    bool unrestrictedFiles;  // kept across passes

    // The game's option constants (heap copies; a null text stays null).
    int32_t constantCount;
    char** constantNames;
    char** constantValues;

    // From the constants "VersionMajor" and "VersionMinor"; kept across passes.
    int32_t versionMajor;
    int32_t versionMinor;
};
extern OptionSettings g_Options;

// The drawing colour that the option constant "@@DrawColour" sets: both the
// current and the start drawing colour (applied when the game starts).
// "@@SleepMargin" sets the sleep margin of the runner flags.
struct OptionDrawColour {
    bool set;
    uint32_t colour;
};
const OptionDrawColour& Options_DrawColour();

// Settings of the "Linux" section of "options.ini".
struct OptionsFileSettings {
    const char* displayName;  // the window title when present; text of the parsed file
    bool orientLandscape;
    bool orientLandscapeFlipped;
    bool orientPortrait;
    bool orientPortraitFlipped;
};
extern OptionsFileSettings g_OptionsFile;

// Resets the chunk's settings to their defaults (start of every chunk walk)
// and frees the option constants.
void Option_SetDefaults();

// Reads the "OPTN" chunk (flat layout when the first word is zero or
// positive, flag layout when negative). A flag layout whose version is not 2
// is ignored and answers false. Constants whose texts do not lie inside the
// image are read as null.
bool Option_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);

// The chunk walk's reader: a well-formed chunk is accepted even when it is
// ignored; only a chunk too short for its own layout is refused.
bool OPTN_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);

// Defines every option constant of the chunk as a game constant
// (Code_Constant_Define), stopping at the first one that is refused. True
// when all were added.
bool Code_Constant_Prepare();

// Reads the "Linux" section of the parsed options file. "Debug" and "Trace"
// overrule "-debug" and "-trace" (the command line is parsed first); a
// non-zero "Debug" also sets the debug overlay switches to 2.
void Options_ReadLinux(const IniFile* options);

// Looks for "options.ini" beside the game file (the path up to its last '/'
// or, without one, its last '\'); when it exists it is parsed, becomes the
// options file (unless one is loaded already and this pass was launched by
// another game) and its "Linux" section is read. A game path without a
// separator, or a missing file, changes nothing.
void Options_LoadFile(const char* gamePath, bool launchedByGame = false);
// The parsed options file, or null.
IniFile* Options_GetFile();
// Frees the options file.
void Options_FreeFile();
