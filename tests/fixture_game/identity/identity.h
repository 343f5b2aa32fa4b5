// Named numbers of the fixture game's identity lists: code indices of its
// compiled function table and positions in its builtin list.
#pragma once

#include <cstdint>

namespace fixture_code_index {
enum : int32_t {
#define CODE_FUNCTION(name, form) name,
#include "tests/fixture_game/identity/functions.def"
#undef CODE_FUNCTION
    kCount
};
}  // namespace fixture_code_index

namespace fixture_builtin {
enum : int32_t {
#define BUILTIN(name) name,
#include "tests/fixture_game/identity/builtins.def"
#undef BUILTIN
    kCount
};
}  // namespace fixture_builtin
