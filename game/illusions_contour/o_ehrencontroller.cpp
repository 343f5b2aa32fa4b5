// o_ehrencontroller: the Ehrenstein puzzle's controller. It names the
// figure object, gives every figure a small random turn and marks the
// faker, whose figure then draws its edges really bent. With distraction 4
// or 5 the room's "Orbison" layer of rings fades in behind the figures,
// and with distraction 5 it also scrolls sideways; after the win it fades
// out.
#include "game/identity/identity.h"
#include "game/library/motion.h"

using gs::Val;

GS_EVENT(o_ehrencontroller, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_ehrencontroller, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::illusioninstance) = obj::o_ehrenstein;
    F.script(krl_Script_set_bg_color, F.script(krl_Script_cl_subtlebg));
    F.me(v::alph) = 1;
    F.me(v::bgalph) = 0;
    if (F.script(krl_Script_difficulty, 4) > 0.5 || F.script(krl_Script_difficulty, 5) > 0.5) F.me(v::bgalph) = 1;
    F.me(v::maxx) = 75;
    F.me(v::movex) = F.call(bi::round, F.script(krl_Script_srandom, F.me(v::maxx)));
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 1, 7);
    // The layer is held by its name; -1 in a room without it, and every
    // layer call below then changes nothing.
    F.me(v::orb_lay) = F.call(bi::layer_get_name, lay::Orbison);
    F.me(v::orb_bg) = F.call(bi::layer_background_get_id, F.me(v::orb_lay));
    F.call(bi::layer_background_blend, F.me(v::orb_bg), F.script(krl_Script_cl_main));
}

// The figure in ins: the faker is marked, and every figure gets a turn of
// 2 to 5 degrees either way (the sign drawn first).
GS_EVENT(o_ehrencontroller, User, 0) {
    auto fig = F.on(F.me(v::ins));
    if (F.me(v::faker)) fig.set(v::faker, 1);
    const Val sign = F.script(krl_Script_schoose, -1, 1);
    const Val size = F.script(krl_Script_srandom_range, 2, 5);
    fig.set(v::ang, sign * size);
}

GS_EVENT(o_ehrencontroller, Step, 0) {
    F.call(bi::event_inherited);
    if (F.g(v::won)) {
        F.me(v::alph) -= Val(0.05);
        if (F.me(v::alph) < 0.025) F.me(v::alph) = 0.025;
    }
    if (F.script(krl_Script_difficulty, 5)) F.me(v::movex) = (F.me(v::movex) + Val(1)) % F.me(v::maxx);
    if (F.script(krl_Script_difficulty, 4) > 0.5 || F.script(krl_Script_difficulty, 5) > 0.5)
        F.me(v::bgalph) = gs::min(F, 1, F.me(v::bgalph) + Val(0.1));
    else
        F.me(v::bgalph) = gs::max(F, 0, F.me(v::bgalph) - Val(0.1));
    const Val layer = F.me(v::orb_lay);
    F.call(bi::layer_set_visible, layer, gs::b(F.me(v::bgalph) > 0));
    F.call(bi::layer_x, layer, F.me(v::movex));
    F.call(bi::layer_background_alpha, F.me(v::orb_bg), F.me(v::alph) * F.me(v::bgalph));
}

// The controller draws nothing of its own.
GS_EVENT(o_ehrencontroller, Draw, 0) {}
