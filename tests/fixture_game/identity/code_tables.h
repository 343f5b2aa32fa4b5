// The fixture game's code tables from its code lists, without the engine
// (the fixture writer and the tests read them).
#pragma once

#include "game/gs/code_tables.h"

namespace fixture_code {
#define GS_FUNCTIONS_DEF "tests/fixture_game/identity/functions.def"
#include "game/gs/code_tables.inc"
#undef GS_FUNCTIONS_DEF
}  // namespace fixture_code

namespace fixture_code_index = fixture_code::code_index;
