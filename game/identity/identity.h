// Named numbers of the game's identity lists: code indices of the compiled
// function table and the slots of the game's own variables.
#pragma once

#include <cstdint>

namespace code_index {
enum : int32_t {
#define CODE_FUNCTION(name, form) name,
#include "game/identity/functions.def"
#undef CODE_FUNCTION
    kCount
};
}  // namespace code_index

namespace variable_slot {
enum : int32_t {
#define GAME_VARIABLE(name) name,
#include "game/identity/variables.def"
#undef GAME_VARIABLE
    kCount
};
}  // namespace variable_slot
