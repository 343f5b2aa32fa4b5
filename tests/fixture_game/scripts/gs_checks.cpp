// Scripts the tests of the helper layer call (code/gs_checks.def).
#include "tests/fixture_game/fixture_game.h"
#include "tests/fixture_game/identity/identity.h"

// Its two arguments added.
GS_SCRIPT(gs_sum_args) { return F.ret(F.arg(0) + F.arg(1)); }

// Reads an argument past the two it is meant to get.
GS_SCRIPT(gs_missing_argument) {
    const gs::Val first = F.arg(0);
    return F.ret(first + F.arg(2));
}
const int32_t kFixtureMissingArgumentLine = __LINE__ - 2;

// A new array of its two arguments (an array literal).
GS_SCRIPT(gs_pair) { return F.ret(F.call(bi::new_array, F.arg(0), F.arg(1))); }
