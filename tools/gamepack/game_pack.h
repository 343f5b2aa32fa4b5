// Builds the description of the game's data file from gamedata/ and the
// identity lists.
#pragma once

#include <string>

#include "tools/gamepack/game_writer.h"

namespace gamepack {

// Reads <dir>/game.json and fills `game` (header from the JSON; code, scripts,
// global initialisation code, variables and function references from the
// identity lists); the shaders from <dir>/shaders (<name>.vsh and <name>.fsh,
// GLSL, in name order) and the texture pages from <dir>/textures (one PNG
// per page, in name order, each with an entry covering it, all in the group
// "Default"). False with `error` set when the sources are unreadable.
bool BuildGameFromSources(const std::string& dir, GameDescription* game, std::string* error);

// The identity-list part alone (used by tests too).
void AddIdentity(GameDescription* game);

}  // namespace gamepack
