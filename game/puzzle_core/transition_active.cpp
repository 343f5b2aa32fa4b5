// transition_active(): 1 while a room transition or a soft fade exists.
#include "game/identity/identity.h"

GS_SCRIPT(transition_active) {
    if (F.call(bi::instance_exists, obj::o_transition)) return F.ret(1);
    return F.ret(F.call(bi::instance_exists, obj::o_softtransition));
}
