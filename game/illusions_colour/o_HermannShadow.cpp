// o_HermannShadow: a dark soft disc travelling along a Hermann grid line
// (distraction 4). The engine moves and draws it; after 500 steps it fades
// out over 10 steps and is gone.
#include "game/identity/identity.h"

GS_EVENT(o_HermannShadow, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_HermannShadow, Create, 0) { F.me(bv::alarm, 0) = 500; }

GS_EVENT(o_HermannShadow, Alarm, 0) {
    F.me(bv::image_alpha) -= 0.1;
    if (F.me(bv::image_alpha) <= 0)
        F.call(bi::instance_destroy);
    else
        F.me(bv::alarm, 0) = 1;
}
