// obj_fail (the tests of the helper layer): its step calls a script with too
// few arguments, so the error report shows both functions and their lines.
#include "tests/fixture_game/fixture_game.h"
#include "tests/fixture_game/identity/identity.h"

GS_EVENT(obj_fail, Step, 0) {
    F.call(bi::show_debug_message, "failing");
    F.script(krl_Script_gs_missing_argument, 1);
}
const int32_t kFixtureFailCallLine = __LINE__ - 2;
