// o_checkercontrol: the checker-shadow puzzle's controller. Its Create makes
// the squares' grey and the faker's lighter or darker grey from the seeded
// sequence and finds the room's layers; its User Event 0 gives each square
// its grey and speeds; its Step fades the distraction layers with their
// flags and, once won, the finish layer in.
#include "game/identity/identity.h"
#include "game/library/motion.h"

using gs::Val;

GS_EVENT(o_checkercontrol, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_checkercontrol, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::illusioninstance) = obj::o_checkergridsquare;
    F.me(v::realcolor) = F.call(bi::make_colour_hsv, F.script(krl_Script_srandom_range, 35, 220), 0, 128);
    const Val real = F.me(v::realcolor);
    const Val s = F.script(krl_Script_schoose, -1, 1);
    F.me(v::fakecolor) = F.call(bi::make_colour_hsv, F.call(bi::colour_get_hue, real),
                                F.call(bi::colour_get_saturation, real),
                                F.call(bi::colour_get_value, real) + s * Val(20) * F.g(v::diffmultiplier));
    F.me(v::lay) = F.call(bi::layer_get_id, lay::Background);
    F.me(v::mlay) = F.call(bi::layer_get_id, lay::Background_Moving);
    F.me(v::mback) = F.call(bi::layer_background_get_id, F.me(v::mlay));
    F.me(v::rlay) = F.call(bi::layer_get_id, lay::Background_Radial);
    F.me(v::rback) = F.call(bi::layer_background_get_id, F.me(v::rlay));
    F.me(v::flay) = F.call(bi::layer_get_id, lay::Background_Finish);
    F.me(v::fback) = F.call(bi::layer_background_get_id, F.me(v::flay));
    F.me(v::blay) = F.call(bi::layer_get_id, lay::Foreground_Blocker);
    F.me(v::bback) = F.call(bi::layer_background_get_id, F.me(v::blay));
    F.call(bi::layer_x, F.me(v::mlay), F.script(krl_Script_sirandom, 2000));
    F.call(bi::layer_hspeed, F.me(v::mlay), F.script(krl_Script_schoose, -5, 5));
    F.call(bi::layer_background_alpha, F.me(v::fback), 0);
    F.call(bi::layer_set_visible, F.me(v::lay), gs::b(true));
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 1, 8);
}

// Shapes the square in ins: its speeds (drawn also when they are not used)
// and its grey.
GS_EVENT(o_checkercontrol, User, 0) {
    const Val ins = F.me(v::ins);
    F.on(ins).set(v::xspd, F.script(krl_Script_srandom_range, 2, 3));
    F.on(ins).set(v::yspd, F.script(krl_Script_srandom_range, 2, 3));
    if (F.script(krl_Script_difficulty, 1)) {
        F.on(ins).set(v::xspd, 0);
        F.on(ins).set(v::yspd, 0);
    }
    F.on(ins).set(bv::image_blend, F.me(v::faker) == 1 ? F.me(v::fakecolor).get() : F.me(v::realcolor).get());
}

GS_EVENT(o_checkercontrol, Step, 0) {
    F.call(bi::event_inherited);
    // Each distraction layer fades in over 10 steps while its flag is on,
    // out over 10 while it is off, and hides once its alpha was 0.
    const struct {
        gs::GameVar layer, element;
        int32_t flag;
    } fades[] = {{v::mlay, v::mback, 3}, {v::rlay, v::rback, 4}, {v::blay, v::bback, 5}};
    for (const auto& fade : fades) {
        const Val layer = F.me(fade.layer), element = F.me(fade.element);
        const Val a = F.call(bi::layer_background_get_alpha, element);
        if (F.script(krl_Script_difficulty, fade.flag)) {
            F.call(bi::layer_set_visible, layer, gs::b(true));
            F.call(bi::layer_background_alpha, element, gs::min(F, a + Val(0.1), 1));
        } else {
            F.call(bi::layer_background_alpha, element, gs::max(F, a - Val(0.1), 0));
            if (a <= 0) F.call(bi::layer_set_visible, layer, gs::b(false));
        }
    }
    if (F.g(v::won)) {
        F.call(bi::layer_set_visible, F.me(v::flay), gs::b(true));
        F.me(v::alph) = F.call(bi::layer_background_get_alpha, F.me(v::fback));
        if (F.me(v::alph) < 1)
            F.call(bi::layer_background_alpha, F.me(v::fback), gs::min(F, 1, F.me(v::alph) + Val(0.04)));
    }
}
