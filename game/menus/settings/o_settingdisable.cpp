// o_settingdisable: the switching-off effect of a setting toggle; it shrinks
// from 1.75 times its size to its size while it fades in, over 10 steps.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_settingdisable, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_settingdisable, Create, 0) {
    F.me(v::current) = 0;
    F.me(v::length) = 10;
    F.me(bv::image_speed) = 0;
}

GS_EVENT(o_settingdisable, Step, 0) {
    F.me(v::current) += 1;
    if (F.me(v::current) >= F.me(v::length)) F.call(bi::instance_destroy);
}

GS_EVENT(o_settingdisable, Draw, 0) {
    const Val p = Val(1) - F.me(v::current) / F.me(v::length);
    const Val s = Val(1) + p * Val(0.75);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), F.me(bv::image_index), F.me(bv::x), F.me(bv::y), s, s, 0, -1,
                        Val(1) - p);
}
