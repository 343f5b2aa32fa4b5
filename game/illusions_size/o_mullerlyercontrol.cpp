// o_mullerlyercontrol: the Mueller-Lyer puzzle's controller. Every line
// gets one shaft length; every second line's fins turn outwards; with
// distraction 3 the lines stand at random heights; the faker's shaft is
// really longer (outward fins) or shorter (inward fins), about the same
// middle. Once won, two guide lines fade in where every true shaft's ends
// come to rest.
#include "game/identity/identity.h"
#include "game/library/motion.h"

using gs::Val;

GS_EVENT(o_mullerlyercontrol, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_mullerlyercontrol, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::illusioninstance) = obj::o_MLline;
    F.me(v::startlength) = F.script(krl_Script_sirandom_range, 350, 400);
    F.me(v::fakelength) = Val(45) * F.g(v::diffmultiplier);
    F.me(v::linealph) = 0;
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 1, 8);
}

// Shapes the line in ins (at position i).
GS_EVENT(o_mullerlyercontrol, User, 0) {
    const auto line = F.on(F.me(v::ins));
    line.set(v::length, F.me(v::startlength));
    if (F.script(krl_Script_even, F.me(v::i))) line.set(v::angle, -line.get(v::angle));
    if (F.script(krl_Script_difficulty, 3))
        line.set(bv::y, F.script(krl_Script_sirandom_range, 100,
                                 F.me(bv::room_height) - line.get(v::length) - Val(100)));
    if (F.me(v::faker)) {
        const Val s = F.script(krl_Script_even, F.me(v::i)) ? Val(1) : Val(-1);
        const Val change = F.me(v::fakelength) * s;
        line.set(v::length, line.get(v::length) + change);
        line.set(bv::y, line.get(bv::y) - change / Val(2));
        line.set(v::wontargety, line.get(v::wontargety) - change / Val(2));
    }
}

// After the win: the top and bottom of the true shafts, fading in.
GS_EVENT(o_mullerlyercontrol, Draw, 0) {
    if (!F.g(v::won)) return;
    F.script(krl_Script_shadermode, 0);
    F.me(v::linealph) += Val(0.05);
    if (F.me(v::linealph) > 1) F.me(v::linealph) = 1;
    gs::draw_set_alpha(F, F.me(v::linealph));
    const Val w = F.me(bv::room_width), bottom = Val(140) + F.me(v::startlength);
    F.call(bi::draw_line_width_color, 0, 140, w, 140, 3, k::c_white, k::c_white);
    F.call(bi::draw_line_width_color, 0, bottom, w, bottom, 3, k::c_white, k::c_white);
    F.script(krl_Script_shadermode, 1);
    gs::draw_set_alpha(F, 1);
}
