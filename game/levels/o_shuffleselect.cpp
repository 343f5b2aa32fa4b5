// o_shuffleselect: the tile of Shuffle and Ultimate Shuffle. A level button
// with a drifting pattern, the shuffle icon and a caption that cycles
// through the levels the shuffle could pick next.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_shuffleselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_shuffleselect, Create, 0) {
    if (F.g(v::activeset)) {
        F.me(bv::y) -= 60;
        F.me(bv::ystart) -= 60;
    }
    F.call(bi::event_inherited);
    F.me(v::xw) = 25;
    F.me(v::xh) = 16;
    F.me(bv::alarm, 0) = 5;
    F.me(v::exclaim_off_x) = -75;
    F.me(v::rightoverwrite) = F.me(bv::id);
}

// The caption: a level the shuffle could pick, drawn again once when it
// repeats the current one.
GS_EVENT(o_shuffleselect, Alarm, 0) {
    Val n = F.g(v::name)[F.script(krl_Script_chooseshufflelevel, F.me(v::target))];
    if (n == F.me(v::illusionname)) n = F.g(v::name)[F.script(krl_Script_chooseshufflelevel, F.me(v::target))];
    F.me(v::illusionname) = n;
    F.me(bv::alarm, 0) = F.g(v::activeset) == Val(1) ? Val(15) : Val(60);
}

GS_EVENT(o_shuffleselect, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::xx) += 0.25;
    F.me(v::yy) -= 0.065;
    if (F.me(v::xx) > F.me(v::xw)) F.me(v::xx) -= F.me(v::xw);
    if (F.me(v::yy) < -F.me(v::xh)) F.me(v::yy) += F.me(v::xh);
}

GS_EVENT(o_shuffleselect, Draw, 0) {
    F.script(krl_Script_scr_applyclipshader);
    F.script(krl_Script_draw_sprite_repeat, F.me(bv::x) + F.me(v::xx), F.me(bv::y) + F.me(v::yy),
             spr::spr_shufflepattern, -3, 3, -4, 5);
    Val frame = F.me(v::target) == Val(rm::Shuffle) ? Val(0) : Val(1);
    gs::draw_sprite(F, spr::spr_shuffleicon, frame, F.me(bv::x) + Val(30), F.me(bv::y) + Val(25));
    F.script(krl_Script_shadermode, 1);
    F.call(bi::event_inherited);
}
