// Scripts that check the game's own set-up (code/library.def).
#include "game/identity/identity.h"

// The number of arguments it was given.
GS_SCRIPT(scr_identity_check) { return F.ret(F.argc()); }
