// o_smallslider: a compact slider with the base slider's behaviour and a
// shorter track; nothing reads its value.
#include "game/identity/identity.h"

GS_EVENT(o_smallslider, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_smallslider, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::i_right) = 200;
    F.me(v::bordervisible) = 0;
    F.me(v::hoveroffset) = -2;
    F.me(v::selectoffset) = 5;
    F.me(v::margin) = 25;
    F.me(v::lowerthreshold) = 0.0001;
    F.me(v::defaultthreshold) = 0.7;
    F.me(v::i_top) = -30;
    F.me(v::i_bottom) = 30;
    F.me(v::s_keyboardmove) = 0.008;
}

GS_EVENT(o_smallslider, User, 0) { F.call(bi::event_inherited); }
