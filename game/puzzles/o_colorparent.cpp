// o_colorparent: one figure of the colour-contrast puzzle, an inner square
// on a square surround, both tinted with the greys its controller gave it.
// It is judged by its inner grey; once the faker is found (or once it was
// picked wrongly) its surround shrinks around the inner square; it fades
// its surround during a flicker and carries the per-step distractions
// (drift with vertical wrap, spin, the other sprite).
#include "game/identity/identity.h"
#include "game/library/hit_box.h"

using gs::Val;

namespace {

// The figures that sink while drifting: every fifth from 1 and from 3.
bool Sinks(const Val& nid) {
    for (int k : {1, 6, 11, 3, 8, 13})
        if (nid == k) return true;
    return false;
}

}  // namespace

GS_EVENT(o_colorparent, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_colorparent, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::innercolor) = 0;
    F.me(v::outercolor) = k::c_white;
    F.me(v::borderscale) = 1;
    F.me(v::targetcolor) = -1;
    F.me(v::blendamount) = 0;
    gk::SetHitBox(F, hitbox::o_colorparent);
    F.me(v::i_debug) = 0;
    F.me(v::usestartpos) = 0;
    F.me(v::number_x) = 70;
    F.me(v::number_y) = 70;
    if (F.me(bv::room) == rm::ColorContrast) F.me(v::wraphorizontal) = 1;
}

GS_EVENT(o_colorparent, Step, 0) {
    F.call(bi::event_inherited);
    const bool drift = static_cast<bool>(F.script(krl_Script_difficulty, 3));
    if (drift) {
        if (F.me(bv::room) == rm::ColorContrast) F.script(krl_Script_focus_wrap_updown, obj::o_colorparent, 5);
        F.me(v::i_vertwrap) = 1;
        F.on(obj::o_focus).set(v::animated, 0);
    }
    // Once the faker is found, or after a wrong pick of this figure, the
    // surround shrinks to 0.4 of its size; the faker keeps its own.
    if (F.call(bi::instance_exists, obj::o_colorcontroller) &&
        (F.on(obj::o_colorcontroller).get(v::backalph) == 0 || F.me(v::accusedstate) == 1 ||
         F.me(v::i_cantbefaker)) &&
        F.me(v::innercolor) != F.on(obj::o_colorcontroller).get(v::fakecolor) && F.me(v::borderscale) > 0.4)
        F.me(v::borderscale) -= 0.025;
    if (drift) F.me(bv::y) += Sinks(F.me(v::nid)) ? Val(0.3) : Val(-0.3);
    if (F.script(krl_Script_difficulty, 2)) F.me(bv::image_angle) += 0.75;
    if (F.script(krl_Script_difficulty, 5)) F.me(bv::sprite_index) = spr::spr_colorfigure_d5;
}

// One step of a surround flicker: a quarter of the remaining way to the
// target grey, ten steps in a row.
GS_EVENT(o_colorparent, Alarm, 0) {
    F.me(v::blendamount) -= 1;
    F.me(v::outercolor) = F.call(bi::merge_colour, F.me(v::outercolor), F.me(v::targetcolor), 0.25);
    if (F.me(v::blendamount) > 0)
        F.me(bv::alarm, 0) = 1;
    else
        F.me(v::targetcolor) = F.me(v::outercolor).get();
}

// Picked: a hit when the inner grey is the faker's. The difficulty
// slider's sample figures in the level select take no pick.
GS_EVENT(o_colorparent, User, 0) {
    if (F.me(bv::room) == rm::LevelSelect) return;
    const Val x = F.me(bv::x) + F.me(v::i_drawxoff), y = F.me(bv::y) + F.me(v::i_drawyoff);
    if (F.me(v::innercolor) == F.on(obj::o_colorcontroller).get(v::fakecolor)) {
        if (F.call(bi::instance_exists, obj::o_colorcontroller)) F.on(obj::o_colorcontroller).set(v::backalph, 0);
        F.me(bv::depth) -= 1;
        F.script(krl_Script_scr_validate, x, y, 1);
    } else {
        F.script(krl_Script_scr_validate, x, y, 0);
    }
}

// One copy: the surround (left out on a figure that can never be the
// faker), then the inner square on top.
GS_EVENT(o_colorparent, User, 1) {
    const Val s = F.me(bv::image_xscale);
    const Val x = F.me(bv::x) + F.me(v::i_xoff), y = F.me(bv::y) + F.me(v::i_yoff);
    F.script(krl_Script_shadermode, 1);
    if (!F.me(v::i_cantbefaker)) {
        const Val b = s * F.me(v::borderscale);
        gs::draw_sprite_ext(F, F.me(bv::sprite_index), 0, x, y, b, b, F.me(bv::image_angle), F.me(v::outercolor), 1);
    }
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 1, x, y, s, s, F.me(bv::image_angle), F.me(v::innercolor), 1);
}
