// Stand-in (code/focus.def) for the puzzle core's transition query, which
// the focus manager calls, written after its description: it goes when the
// puzzle core's scripts land.
#include "game/identity/identity.h"

// () -> 1 while a room transition or a soft transition exists, else 0.
GS_SCRIPT(transition_active) {
    if (F.call(bi::instance_exists, obj::o_transition)) return F.ret(1);
    return F.ret(F.call(bi::instance_exists, obj::o_softtransition));
}
