// o_colorcontroller: the colour-contrast puzzle's controller. Its first
// Step makes the common inner grey and the faker's lighter or darker grey
// from the seeded sequence and applies the set-up distractions (a shift of
// the figures, one common angle); its User Event 0 gives each figure a
// light or dark surround and its inner grey; once the faker is found it
// fades the background towards the faker's grey; with the flicker
// distraction on it starts fades of single surrounds.
#include "game/identity/identity.h"
#include "game/library/motion.h"
#include "game/library/game_constants.h"

using gs::Val;

namespace {

// The grey of `colour` moved by `delta` value steps (clamped by the colour
// builtin), keeping its hue and saturation.
Val ShiftedValue(gs::Frame& F, const Val& colour, const Val& delta) {
    return F.call(bi::make_colour_hsv, F.call(bi::colour_get_hue, colour), F.call(bi::colour_get_saturation, colour),
                  F.call(bi::colour_get_value, colour) + delta);
}

// The figures whose shift is turned over: every fifth from 1 and from 3.
bool TurnsShift(const Val& i) {
    for (int k : {1, 6, 11, 3, 8, 13})
        if (i == k) return true;
    return false;
}

}  // namespace

GS_EVENT(o_colorcontroller, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_colorcontroller, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::backalph) = 1;
    F.me(v::illusioninstance) = obj::o_colorparent;
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 3, 12);
}

GS_EVENT(o_colorcontroller, Step, 0) {
    if (!F.me(v::inited)) {
        F.me(v::backalph) = 1;
        F.me(v::realcolor) = F.call(bi::make_colour_hsv, 128, 0, 128);
        Val d = Val(45) * F.g(v::diffmultiplier);
        if (F.me(bv::room) == rm::Tutorial) d = Val(60) * F.g(v::diffmultiplier);
        const Val s = F.script(krl_Script_schoose, -1, 1);
        F.me(v::fakecolor) = ShiftedValue(F, F.me(v::realcolor), s * d);
        const Val figures = F.me(v::illusioninstance);
        if (F.script(krl_Script_difficulty, 3)) {
            Val off = F.script(krl_Script_sirandom, 1200) * Val(-0.3);
            for (Val i = 0; i != F.call(bi::instance_number, figures); ++i) {
                const Val f = F.call(bi::instance_find, figures, i);
                if (TurnsShift(i)) off = -off;
                F.on(f).set(bv::y, F.on(f).get(bv::y) + off);
            }
        }
        if (F.script(krl_Script_difficulty, 2)) {
            const Val a = F.script(krl_Script_sirandom, 360);
            for (Val i = 0; i != F.call(bi::instance_number, figures); ++i)
                F.on(F.call(bi::instance_find, figures, i)).set(bv::image_angle, a);
        }
    }
    F.call(bi::event_inherited);

    // The reveal: the background takes on the faker's grey, 15 % of the
    // remaining way each step.
    if (F.me(v::backalph) == 0) {
        const Val layer = F.call(bi::layer_get_id, lay::Backgrounds_1);
        const Val element = F.call(bi::layer_background_get_id, layer);
        F.call(bi::layer_background_blend, element,
               F.call(bi::merge_colour, F.call(bi::layer_background_get_blend, element), F.me(v::fakecolor), 0.15));
    }

    // The flicker: now and then one surround fades to a random grey.
    if (F.script(krl_Script_difficulty, 4)) {
        const Val target = F.script(krl_Script_schoose_object, 80, F.me(v::illusioninstance));
        if (target != gk::noone) {
            for (auto _ : F.with(target)) {
                if (F.me(v::blendamount) == 0) {
                    const Val outer = F.me(v::outercolor);
                    F.me(v::targetcolor) =
                        F.call(bi::make_colour_hsv, F.call(bi::colour_get_hue, outer),
                               F.call(bi::colour_get_saturation, outer), F.script(krl_Script_srandom, 255));
                    F.me(v::blendamount) = 10;
                    F.me(bv::alarm, 0) = 1;
                }
            }
        }
    }
}

// Shapes the figure in ins: a light surround for an even number, a dark
// one for an odd number, and the faker's or the common inner grey.
GS_EVENT(o_colorcontroller, User, 0) {
    const Val ins = F.me(v::ins);
    const Val real = F.me(v::realcolor);
    if (F.script(krl_Script_even, F.on(ins).get(v::nid)))
        F.on(ins).set(v::outercolor, ShiftedValue(F, real, F.script(krl_Script_sirandom_range, 60, 100)));
    else
        F.on(ins).set(v::outercolor, ShiftedValue(F, real, F.script(krl_Script_sirandom_range, -60, -100)));
    F.on(ins).set(v::innercolor, F.me(v::faker) ? F.me(v::fakecolor).get() : real);
}
