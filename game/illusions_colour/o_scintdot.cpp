// o_scintdot: a dot on a crossing of the Hermann grid. It is drawn at its
// own opacity alph, which stays 0 except on the faker, whose alph climbs to
// the alphmax its controller gave it: a faint real dot among the illusory
// ones. A pick is right exactly when the dot is visible. A dot that may not
// hold the faker, or was picked wrongly, fades under a black cover; once the
// puzzle is won the faker's dot brightens to full. While the grid drifts
// the dot wraps across the room's edges with the grid.
#include "game/identity/identity.h"

using gs::Val;

namespace {

bool ScintDifficulty(gs::Frame& F, int32_t n) { return static_cast<bool>(F.script(krl_Script_difficulty, n)); }

// The last dot of each row of seven.
bool LastInRow(const Val& iid) { return iid == 6 || iid == 13 || iid == 20 || iid == 27; }

}  // namespace

GS_EVENT(o_scintdot, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_scintdot, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::i_left) = -80;
    F.me(v::i_top) = -80;
    F.me(v::i_bottom) = 80;
    F.me(v::i_wraphoroff) = -19;
    F.me(v::i_borderhor) = -100;
    F.me(v::i_wrapped) = 0;
    F.me(v::alph) = 0;
    F.me(v::alphmax) = 0;
    F.me(v::alphdec) = 0.05;
    F.me(bv::image_speed) = 0;
    F.me(v::lateinit) = 0;
    F.me(v::vanish) = 0;
    F.me(v::number_x) = 36;
    F.me(v::number_y) = 32;
    F.me(v::wrapped) = 0;
}

// The parent's Step (pointer, keys, picks) runs last.
GS_EVENT(o_scintdot, Step, 0) {
    // Focus links and the hit box need iid, which the puzzle's set-up gives
    // in the controller's first Step.
    if (!F.me(v::lateinit)) {
        F.me(v::lateinit) = 1;
        F.script(krl_Script_focus_wrap_updown, obj::o_scintdot, 7);
        F.script(krl_Script_focus_wrap_leftright, obj::o_scintdot, 7);
        F.me(v::i_right) = LastInRow(F.me(v::iid)) ? 40 : 80;
    }
    if (!F.me(v::wrapped) && ScintDifficulty(F, 3)) {
        F.me(v::wrapped) = 1;
        F.me(v::i_wrapped) = 1;
        const Val xdelta = F.on(obj::o_hermanncontroller).get(v::xdelta);
        const Val ydelta = F.on(obj::o_hermanncontroller).get(v::ydelta);
        if (xdelta != 0) {
            F.me(v::i_horwrap) = 1;
        } else if (ydelta != 0) {
            F.me(v::i_vertwrap) = 1;
            F.me(v::i_horwrap) = -1;
        }
        if (LastInRow(F.me(v::iid))) F.me(v::i_right) = 80;
    }
    if (F.me(v::alph) < F.me(v::alphmax))
        F.me(v::alph) += 0.02;
    else
        F.me(v::alph) = F.me(v::alphmax).get();
    if (ScintDifficulty(F, 5)) {
        F.me(bv::sprite_index) = spr::spr_scintdot_alt;
        F.me(bv::image_index) = 0;
    } else if (ScintDifficulty(F, 6)) {
        F.me(bv::sprite_index) = spr::spr_scintdot;
        F.me(bv::image_index) = 1;
    } else {
        F.me(bv::sprite_index) = spr::spr_scintdot;
        F.me(bv::image_index) = 0;
    }
    if (F.g(v::won) && F.me(v::alph) != 0) {
        F.me(v::alph) += F.me(v::alphdec).get();
        F.me(v::alphmax) += F.me(v::alphdec).get();
        if (F.me(v::alph) > 1) F.me(v::alph) = 1;
    }
    if (F.me(v::accusedstate) == 1 || F.me(v::i_cantbefaker)) {
        F.me(v::vanish) += 0.05;
        if (F.me(v::vanish) > 1) F.me(v::vanish) = 1;
    }
    F.call(bi::event_inherited);
}

// Picked: judged by the dot's opacity now; the mark goes where the pointer
// met the dot or its wrapped copy.
GS_EVENT(o_scintdot, User, 0) {
    F.script(krl_Script_scr_validate, F.me(bv::x) + F.me(v::i_drawxoff), F.me(bv::y) + F.me(v::i_drawyoff),
             F.me(v::alph) != 0 ? 1 : 0);
}

// The dot at its opacity, then the black cover over its crossing.
GS_EVENT(o_scintdot, User, 1) {
    const Val x = F.me(bv::x) + F.me(v::i_xoff), y = F.me(bv::y) + F.me(v::i_yoff);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), F.me(bv::image_index), x, y, 1, 1, 0, -1, F.me(v::alph));
    gs::draw_sprite_ext(F, spr::spr_scintcover, 0, x - Val(90) * Val(1.4), y - Val(90) * Val(1.3), 1.4, 1.3, 0, 0,
                        F.me(v::vanish));
}
