// Writers of the individual chunks of the game data file, each from a plain
// description. They only write through a FormWriter and know nothing of the
// engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/gamepack/form_writer.h"

namespace gamepack {

// ---- "GEN8" header -------------------------------------------------------
struct HeaderDesc {
    uint8_t debugOutputDisabled = 1;
    uint8_t version = 15;
    std::string gameName = "game";
    std::string configName = "Default";
    int32_t lastInstanceId = 100000;
    int32_t lastTileId = 10000000;
    int32_t gameId = 0;
    uint8_t sixteen[16] = {};
    std::string projectName = "game";
    int32_t majorVersion = 2;
    int32_t windowWidth = 1280;
    int32_t windowHeight = 720;
    uint32_t infoFlags = 0;
    std::string displayName = "game";
    uint64_t value104 = 0;
    uint64_t featureBits = 0;
    uint32_t steamAppId = 0;
    uint32_t debuggerPort = 6502;
    std::vector<int32_t> roomOrder;
    float gameSpeed = 60.0f;
};
// Offset of the room order count inside the header data for a version.
uint32_t HeaderRoomOrderOffset(uint8_t version);
void WriteGEN8(FormWriter& w, const HeaderDesc& h, const char* id = "GEN8");

// ---- "VARI", "FUNC", "CODE" ------------------------------------------------
// References through bytecode are labels placed on the referring
// instruction inside a code entry's bytecode (see CodeDesc::labels).
struct VariableDesc {
    std::string name;
    int32_t instanceType = -1;  // -1 instance, -5 global, -6 look-up
    int32_t id = 0;
    std::vector<Label> refs;
};
struct VariablesDesc {
    int32_t globals = 0;
    int32_t instances = 0;  // 0 is read as 2
    int32_t locals = 0;
    std::vector<VariableDesc> entries;
};
// version > 14: counts and 20-byte entries; else 12-byte entries.
void WriteVARI(FormWriter& w, const VariablesDesc& v, uint8_t version);

struct FunctionRefDesc {
    std::string name;
    std::vector<Label> refs;
};
struct CodeLocalsDesc {
    std::string codeName;
    std::vector<std::string> localNames;
};
void WriteFUNC(FormWriter& w, const std::vector<FunctionRefDesc>& functions, const std::vector<CodeLocalsDesc>& locals,
               uint8_t version);

struct CodeDesc {
    std::string name;
    std::vector<uint32_t> bytecode;  // instruction words
    uint16_t locals = 0;
    uint16_t arguments = 0;
    uint32_t sharedOffset = 0;  // newer layout: non-zero shares another entry's bytes
    // Labels placed on bytecode words: (word index, label).
    std::vector<std::pair<uint32_t, Label>> labels;
};
void WriteCODE(FormWriter& w, const std::vector<CodeDesc>& code, uint8_t version);

// ---- "GLOB", "KREN" --------------------------------------------------------
void WriteCodeIndexList(FormWriter& w, const char* id, const std::vector<int32_t>& indices);

// ---- "SCPT" ---------------------------------------------------------------
struct ScriptDesc {
    bool present = true;  // false: an empty slot (offset 0)
    std::string name;
    int32_t codeIndex = 0;
};
void WriteSCPT(FormWriter& w, const std::vector<ScriptDesc>& scripts);

// ---- "TMLN" ---------------------------------------------------------------
struct MomentDesc {
    int32_t time = 0;
    // The moment's event action record as raw bytes, written inside the
    // chunk; empty writes an offset of 0.
    std::vector<uint8_t> eventRecord;
    // 0 or more: instead of eventRecord, an event entry with one action that
    // runs this code index (the entry layout of the object chunk).
    int32_t codeIndex = -1;
};
struct TimelineDesc {
    bool present = true;
    std::string name;
    std::vector<MomentDesc> moments;
};
void WriteTMLN(FormWriter& w, const std::vector<TimelineDesc>& timelines);

// ---- "OPTN" ---------------------------------------------------------------
struct OptionsDesc {
    bool flagLayout = true;     // negative marker, layout version 2
    int32_t layoutVersion = 2;  // flag layout only
    // Flat layout: 36 words of options 0..35 (offsets 0..140 exclusive);
    // word 26 (offset 104) is the option text offset and is written from
    // optionText. Flag layout: the 64 option bits and the values A..G.
    uint64_t flags = 0;
    int32_t values[7] = {100, 0, 0, 0, 0, 0, 0};  // A, B, C, D, E, F, G
    int32_t windowColour = 0xFFFFFF;
    std::vector<int32_t> flatWords = std::vector<int32_t>(35, 0);  // offsets 0..136
    std::optional<std::string> optionText;
    std::vector<std::pair<std::string, std::string>> constants;
};
void WriteOPTN(FormWriter& w, const OptionsDesc& o);

// ---- "LANG" ---------------------------------------------------------------
struct LanguageDesc {
    std::string name;
    std::string region;
    std::vector<std::string> texts;  // one per text name
};
struct LanguagesDesc {
    std::vector<std::string> textNames;
    std::vector<LanguageDesc> languages;
};
void WriteLANG(FormWriter& w, const LanguagesDesc& l);

}  // namespace gamepack
