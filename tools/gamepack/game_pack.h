// Builds the description of the game's data file from gamedata/ and the
// identity lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepack/game_writer.h"
#include "tools/gamepack/json_value.h"

namespace gamepack {

// Reads <dir>/game.json and fills `game` (header from the JSON; code, scripts,
// global initialisation code, variables and function references from the
// identity lists); the shaders from <dir>/shaders (<name>.vsh and <name>.fsh,
// GLSL, in name order) and the texture pages from <dir>/textures (one PNG
// per page, in name order, each with an entry covering it, all in the group
// "Default"). False with `error` set when the sources are unreadable.
// Files that go into the bundle beside the game file (audio group files,
// streamed sounds) are added to `files` when it is given.
struct BundleFile {
    std::string name;
    std::vector<uint8_t> bytes;
};
bool BuildGameFromSources(const std::string& dir, GameDescription* game, std::string* error,
                          std::vector<BundleFile>* files = nullptr);

// The sounds of game.json ("sounds", "audio_groups"): SOND, AGRP and AUDO,
// the group files "audiogroup<N>.dat" and the streamed files. Each sound is
// {"name", "file" (a WAV or Ogg file under dir), "kind": "wav", "ogg"
// (decoded while it plays), "ogg_decoded" (decoded at load) or "stream",
// "volume", "group"}. Sounds switch the options' audio-engine flag on.
bool AddSounds(const JsonValue& json, const std::string& dir, GameDescription* game, std::vector<BundleFile>* files,
               std::string* error);

// The identity-list part alone (used by tests too).
void AddIdentity(GameDescription* game);

}  // namespace gamepack
