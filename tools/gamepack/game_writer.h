// A whole game data file from one description, its chunks in an order every
// reader accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/gamepack/chunk_writers.h"
#include "tools/gamepack/extension_writer.h"
#include "tools/gamepack/font_writer.h"
#include "tools/gamepack/objt_writer.h"
#include "tools/gamepack/path_writer.h"
#include "tools/gamepack/room_writer.h"
#include "tools/gamepack/sound_writer.h"
#include "tools/gamepack/sprite_writer.h"
#include "tools/gamepack/shader_writer.h"
#include "tools/gamepack/texture_writers.h"

namespace gamepack {

struct RawChunk {
    std::string id;  // four characters
    std::vector<uint8_t> data;
};

struct GameDescription {
    HeaderDesc header;
    std::optional<OptionsDesc> options;
    std::optional<LanguagesDesc> languages;
    // EXTN, written when set (an empty list writes a chunk of no packages).
    std::optional<std::vector<ExtensionPackageDesc>> extensions;
    // SOND, AGRP and AUDO (the data of group 0), written when there are
    // sounds; audioGroups empty writes no AGRP.
    std::vector<SoundDesc> sounds;
    std::vector<AudioGroupDesc> audioGroups;
    std::vector<std::vector<uint8_t>> audioData;
    std::vector<ScriptDesc> scripts;
    std::vector<TimelineDesc> timelines;
    std::vector<int32_t> globalInit;  // GLOB
    std::vector<int32_t> gameEnd;     // KREN
    std::vector<CodeDesc> code;
    VariablesDesc variables;
    std::vector<FunctionRefDesc> functions;
    std::vector<CodeLocalsDesc> codeLocals;
    // Chunks of later subsystems, written as given, after the header and the
    // options and before the code chunks.
    std::vector<RawChunk> extra;
    std::vector<SpriteDesc> sprites;          // SPRT, written when not empty
    std::vector<BackgroundDesc> backgrounds;  // BGND, written when not empty
    std::vector<FontDesc> fonts;              // FONT, written when not empty
    TextureSetDesc textures;          // TPAG, TGIN, TXTR, EMBI, written when not empty
    std::vector<ShaderDesc> shaders;  // SHDR, written when not empty
    std::vector<PathDesc> paths;      // PATH, written when not empty
    std::vector<ObjectDesc> objects;  // OBJT, written when not empty
    std::vector<RoomDesc> rooms;      // ROOM, written when not empty
};

// Order: GEN8, OPTN, LANG, EXTN, SOND, AGRP, AUDO, extra chunks, SPRT, BGND, FONT,
// TPAG, TGIN, TXTR, EMBI, SHDR, PATH, OBJT, ROOM, SCPT, TMLN, GLOB, CODE, VARI,
// FUNC, KREN, STRG.
std::vector<uint8_t> WriteGame(const GameDescription& game);

}  // namespace gamepack
