// The global initialisation code (code/global.def), run once at game start.
#include "game/identity/identity.h"

GS_GLOBAL_SCRIPT(0) {}
GS_GLOBAL_SCRIPT(1) {}
