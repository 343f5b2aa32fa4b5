// The global initialisation code (code/global.def), run once at game start:
// each calls one start-up script.
#include "game/identity/identity.h"

GS_GLOBAL_SCRIPT(0) { F.script(krl_Script___init_global); }
GS_GLOBAL_SCRIPT(1) { F.script(krl_Script___init_action); }
