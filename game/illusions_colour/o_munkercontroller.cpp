// o_munkercontroller: the Munker puzzle's controller. Every bar is the same
// grey 128 except the faker, whose value differs by diff x multiplier:
// darker at an even position, lighter at an odd one. It drives the stripe
// layer "Lines": its image and stripe height by the fine-stripe and
// side-scroll flags, the vertical and horizontal creep, and the fade to a
// faint trace once the puzzle is won.
#include "game/identity/identity.h"
#include "game/library/motion.h"

using gs::Val;

GS_EVENT(o_munkercontroller, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_munkercontroller, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::illusioninstance) = obj::o_munkerline;
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 1, 8);
    F.me(v::inited) = gs::b(false);
    F.me(v::realcolor) = F.call(bi::make_colour_hsv, 128, 0, 128);
    F.me(v::fakecolor) = F.me(v::realcolor);
    F.me(v::flay) = F.call(bi::layer_get_id, lay::Lines);
    F.me(v::fback) = F.call(bi::layer_background_get_id, F.me(v::flay));
    F.me(v::bgpos) = 0;
    F.me(v::bgdir) = F.script(krl_Script_schoose, -1, 1);
    F.me(v::bghorpos) = 0;
    F.me(v::bghordir) = F.script(krl_Script_schoose, -1, 1);
    F.me(v::spacing) = 15;
    if (F.script(krl_Script_difficulty, 4))
        F.me(v::diff) = Val(17.5) * F.g(v::diffmultiplier);
    else
        F.me(v::diff) = Val(22.5) * F.g(v::diffmultiplier);
    if (F.script(krl_Script_difficulty, 2)) F.me(v::bgpos) = F.script(krl_Script_srandom, F.me(v::spacing) * Val(2));
}

// Colours the bar in ins: the common grey, or the faker's.
GS_EVENT(o_munkercontroller, User, 0) {
    const Val ins = F.me(v::ins);
    if (F.me(v::faker)) {
        const Val sign = F.script(krl_Script_even, F.me(v::i)) ? Val(-1) : Val(1);
        const Val real = F.me(v::realcolor);
        F.me(v::fakecolor) =
            F.call(bi::make_colour_hsv, F.call(bi::colour_get_hue, real), F.call(bi::colour_get_saturation, real),
                   F.call(bi::colour_get_value, real) + F.me(v::diff) * sign);
        F.call(bi::show_debug_message, F.me(v::fakecolor));
        F.on(ins).set(v::color, F.me(v::fakecolor));
    } else {
        F.on(ins).set(v::color, F.me(v::realcolor));
    }
}

GS_EVENT(o_munkercontroller, Step, 0) {
    F.call(bi::event_inherited);
    const Val flay = F.me(v::flay), fback = F.me(v::fback);

    // The stripe image: fine stripes with flag 4, a narrow tiled image that
    // can scroll sideways with flag 5.
    const bool fine = static_cast<bool>(F.script(krl_Script_difficulty, 4));
    const bool side = static_cast<bool>(F.script(krl_Script_difficulty, 5));
    if (!fine && !side) {
        F.call(bi::layer_background_sprite, fback, spr::spr_munkerstripes);
        F.me(v::spacing) = 18;
        F.call(bi::layer_background_htiled, fback, gs::b(false));
        F.call(bi::layer_x, flay, 0);
        F.me(v::diff) = Val(22.5) * F.g(v::diffmultiplier);
    } else if (!fine && side) {
        F.call(bi::layer_background_sprite, fback, spr::spr_munkerstripes_tiled);
        F.me(v::spacing) = 18;
        F.call(bi::layer_background_htiled, fback, gs::b(true));
    } else if (fine && !side) {
        F.call(bi::layer_background_sprite, fback, spr::spr_munkerstripes_fine);
        F.me(v::spacing) = 10;
        F.call(bi::layer_background_htiled, fback, gs::b(false));
        F.call(bi::layer_x, flay, 0);
        F.me(v::diff) = Val(17.5) * F.g(v::diffmultiplier);
    } else {
        F.call(bi::layer_background_sprite, fback, spr::spr_munkerstripes_fine_tiled);
        F.me(v::spacing) = 10;
        F.call(bi::layer_background_htiled, fback, gs::b(true));
        F.me(v::diff) = Val(17.5) * F.g(v::diffmultiplier);
    }

    // Vertical creep by a tenth of a pixel, wrapped by one stripe pair after
    // it is applied.
    if (F.script(krl_Script_difficulty, 2)) {
        F.me(v::bgpos) += F.me(v::bgdir) * Val(0.1);
        F.call(bi::layer_y, flay, F.me(v::bgpos));
        const Val pair = F.me(v::spacing) * Val(2);
        if (F.me(v::bgpos) >= pair) F.me(v::bgpos) -= pair;
        if (F.me(v::bgpos) <= -pair) F.me(v::bgpos) += pair;
    }

    // Sideways creep by half a pixel, wrapped by the image's width.
    if (side) {
        F.me(v::bghorpos) += F.me(v::bghordir) * Val(0.5);
        F.call(bi::layer_x, flay, F.me(v::bghorpos));
        const Val w = F.call(bi::sprite_get_width, F.call(bi::layer_background_get_sprite, fback));
        if (F.me(v::bghorpos) >= w) F.me(v::bghorpos) -= w;
        if (F.me(v::bghorpos) <= -w) F.me(v::bghorpos) += w;
    }

    // Won: the stripes fade to a faint trace.
    if (F.g(v::won)) {
        F.me(v::alph) = F.call(bi::layer_background_get_alpha, fback);
        if (F.me(v::alph) > 0.1)
            F.call(bi::layer_background_alpha, fback, gs::max(F, 0.1, F.me(v::alph) - Val(0.04)));
    }
}
