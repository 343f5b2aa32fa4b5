// o_HermannDistraction: a grey disc travelling along a Hermann grid line
// (distraction 2). The engine moves and draws it; after 480 steps it fades
// out over 10 steps and is gone.
#include "game/identity/identity.h"

GS_EVENT(o_HermannDistraction, PreCreate, 0) { F.call(bi::event_inherited); }

// The speed drawn here is replaced by its starter's; the draw still counts.
GS_EVENT(o_HermannDistraction, Create, 0) {
    F.me(bv::speed) = F.script(krl_Script_srandom_range, 4, 8);
    F.me(bv::alarm, 0) = 480;
}

GS_EVENT(o_HermannDistraction, Alarm, 0) {
    F.me(bv::image_alpha) -= 0.1;
    if (F.me(bv::image_alpha) <= 0)
        F.call(bi::instance_destroy);
    else
        F.me(bv::alarm, 0) = 1;
}
