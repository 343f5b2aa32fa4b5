// Builds the description of the game's data file from gamedata/ and the
// identity lists.
#pragma once

#include <string>

#include "tools/gamepack/game_writer.h"

namespace gamepack {

// Reads <dir>/game.json and fills `game` (header from the JSON; code, scripts,
// global initialisation code, variables and function references from the
// identity lists). False with `error` set when the sources are unreadable.
bool BuildGameFromSources(const std::string& dir, GameDescription* game, std::string* error);

// The identity-list part alone (used by tests too).
void AddIdentity(GameDescription* game);

}  // namespace gamepack
