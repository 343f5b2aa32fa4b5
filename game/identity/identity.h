// The shipped game's identity for its compiled code: the declarations of the
// listed functions, v:: (game variables), bv:: (built-in variables), bi::
// (builtins), code_index:: and variable_slot::, and the resource constants
// (obj::, rm::, spr:: ...). Every game file includes it.
#pragma once

#include "game/gs/gs.h"
#include "game/identity/code_tables.h"

#define GS_IDENTITY_NS game_identity
#define GS_CODE_NS game_code
#define GS_FUNCTIONS_DEF "game/identity/functions.def"
#define GS_VARIABLES_DEF "game/identity/variables.def"
#define GS_BUILTIN_VARIABLES_DEF "game/identity/builtin_variables.def"
#define GS_BUILTINS_DEF "game/identity/builtins.def"
#include "game/gs/identity.inc"
#undef GS_IDENTITY_NS
#undef GS_CODE_NS
#undef GS_FUNCTIONS_DEF
#undef GS_VARIABLES_DEF
#undef GS_BUILTIN_VARIABLES_DEF
#undef GS_BUILTINS_DEF

namespace variable_slot = game_identity::variable_slot;

// obj::, rm::, spr::, snd::, fnt::, sh::, pth:: and lay::.
#include "game/identity/resources.h"
