// o_settingenable: the switching-on effect of a setting toggle; it grows
// from its size to 1.75 times it while it fades out, over 20 steps.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_settingenable, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_settingenable, Create, 0) {
    F.me(v::current) = 0;
    F.me(v::length) = 20;
    F.me(bv::image_speed) = 0;
}

GS_EVENT(o_settingenable, Step, 0) {
    F.me(v::current) += 1;
    if (F.me(v::current) >= F.me(v::length)) F.call(bi::instance_destroy);
}

GS_EVENT(o_settingenable, Draw, 0) {
    const Val p = F.me(v::current) / F.me(v::length);
    const Val s = Val(1) + p * Val(0.75);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), F.me(bv::image_index), F.me(bv::x), F.me(bv::y), s, s, 0, -1,
                        Val(1) - p);
}
