// o_tcontroller: the T-line puzzle's controller. Every figure's bar and
// stem are 150 long; the faker's stem is 20 x multiplier longer or shorter
// and the figure moves up by that much, so an upright stem still ends where
// the others do. The figure number decides where the bar meets the stem
// and, with distraction 5, which figures lie on their side.
#include "game/identity/identity.h"
#include "game/library/game_constants.h"
#include "game/library/motion.h"

using gs::Val;

GS_EVENT(o_tcontroller, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_tcontroller, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::startlength) = 150;
    F.me(v::fakelength) = F.script(krl_Script_schoose, -1, 1) * Val(20) * F.g(v::diffmultiplier);
    F.me(v::illusioninstance) = obj::o_tline;
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 5, 10);
    F.script(krl_Script_set_bg_color, F.script(krl_Script_cl_subtlebg));
}

GS_EVENT(o_tcontroller, Step, 0) { F.call(bi::event_inherited); }

// Shapes the figure in ins: its lengths, where its bar meets its stem and
// whether it lies on its side.
GS_EVENT(o_tcontroller, User, 0) {
    const auto fig = F.on(F.me(v::ins));
    fig.set(v::horlength, F.me(v::startlength));
    if (F.me(v::faker)) {
        fig.set(v::length, fig.get(v::horlength) + F.me(v::fakelength));
        fig.set(bv::y, fig.get(bv::y) - F.me(v::fakelength));
    } else {
        fig.set(v::length, fig.get(v::horlength));
    }
    const Val length = fig.get(v::length);
    fig.set(v::yoff, length / Val(2));
    // A grey figure (out of play, marked -1 by the set-up) takes the shape of
    // the out-of-play mark -4: the first row, an inverted T or on its side
    // with the bar at the right end.
    const Val nid = fig.get(v::nid) >= 0 ? fig.get(v::nid) : Val(gk::noone);
    if (F.script(krl_Script_difficulty, 5)) {
        if (F.script(krl_Script_even, nid)) fig.set(v::side, gs::b(true));
        if (F.script(krl_Script_even, F.call(bi::floor, nid / Val(2))))
            fig.set(v::yoff, fig.get(v::yoff) + length / Val(2));
        else
            fig.set(v::yoff, fig.get(v::yoff) - length / Val(2));
    } else if (F.script(krl_Script_even, nid)) {
        fig.set(v::yoff, fig.get(v::yoff) + length / Val(2));
    } else {
        fig.set(v::yoff, fig.get(v::yoff) - length / Val(2));
    }
    fig.set(v::i_bottom, length - fig.get(v::i_top));
}
