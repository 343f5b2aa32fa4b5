// The shipped game's code tables (code indices, object events, room codes,
// scripts, global scripts) from its code lists, without the engine: gamepack
// reads them as the game library does.
#pragma once

#include "game/gs/code_tables.h"

namespace game_code {
#define GS_FUNCTIONS_DEF "game/identity/functions.def"
#include "game/gs/code_tables.inc"
#undef GS_FUNCTIONS_DEF
}  // namespace game_code

namespace code_index = game_code::code_index;
