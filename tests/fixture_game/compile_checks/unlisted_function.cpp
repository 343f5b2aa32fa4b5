// Compiled with the game libraries' flags by the fixture game's CMake tests:
// a function the code lists declare compiles, one they do not list does not
// (-Wmissing-declarations -Werror), so no written function goes unlisted.
#include "tests/fixture_game/identity/identity.h"

#ifdef GS_CHECK_LISTED
GS_EVENT(obj_wait, Step, 0) {}
#else
GS_EVENT(obj_nowhere, Step, 0) {}
#endif
