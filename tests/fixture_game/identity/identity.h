// The fixture game's identity for its compiled code, generated from its own
// lists exactly as the shipped game's is from game/identity: declarations
// of the listed functions, v::, bv::, bi::, and fixture_identity::FillDescriptor.
#pragma once

#include "game/gs/gs.h"
#include "tests/fixture_game/identity/code_tables.h"

#define GS_IDENTITY_NS fixture_identity
#define GS_CODE_NS fixture_code
#define GS_FUNCTIONS_DEF "tests/fixture_game/identity/functions.def"
#define GS_VARIABLES_DEF "tests/fixture_game/identity/variables.def"
#define GS_BUILTIN_VARIABLES_DEF "tests/fixture_game/identity/builtin_variables.def"
#define GS_BUILTINS_DEF "tests/fixture_game/identity/builtins.def"
#include "game/gs/identity.inc"
#undef GS_IDENTITY_NS
#undef GS_CODE_NS
#undef GS_FUNCTIONS_DEF
#undef GS_VARIABLES_DEF
#undef GS_BUILTIN_VARIABLES_DEF
#undef GS_BUILTINS_DEF
