// obj_end (the stop fixture): says "game end" when the game ends, so a test
// can see that a stopped runner still ran its game end.
#include "tests/fixture_game/identity/identity.h"

GS_EVENT(obj_end, GameEnd) { F.call(bi::show_debug_message, "game end"); }
