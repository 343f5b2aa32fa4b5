// Global initialisation code (code/global.def).
#include "tests/fixture_game/identity/identity.h"

// The hello fixture: says hello once per game start.
GS_GLOBAL_SCRIPT(0) { F.call(bi::show_debug_message, "hello"); }
