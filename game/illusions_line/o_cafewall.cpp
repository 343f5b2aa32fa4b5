// o_cafewall: one cafe-wall row, a long band of tiles from the row image at
// its own pattern (sub-image 0 or 1). The faker is really tilted
// (fakerrot); once found it shrinks back to its neighbours' height while
// every true row shows its proof image. Distractions: 2 pulses a second
// layer, 3 turns every row by the controller's shared angle, 4 slides every
// even-numbered row along itself, 5 changes the image.
#include "game/identity/identity.h"
#include "game/library/blocked_keys.h"
#include "game/library/hit_box.h"

using gs::Val;

GS_EVENT(o_cafewall, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_cafewall, Create, 0) {
    F.call(bi::event_inherited);
    gk::SetHitBox(F, hitbox::o_cafewall);
    F.me(v::cursorposx) = 40;
    F.me(v::cursorposy) = 1;
    F.me(v::fadealph) = 0;
    F.me(v::fadealphinc) = 0.005;
    F.me(bv::image_speed) = 0;
    F.me(v::spd) = 0;
    F.me(v::scroll) = 0;
    F.me(v::scrollprogress) = 0;
    F.me(v::spd) = 1;
    F.me(v::scroll) = Val(144) * (Val(1) / F.me(v::spd));
    F.me(v::number_y_relative) = 0;
    F.me(v::number_y) = F.me(bv::ystart);
    F.me(v::lateinit) = 0;
    F.me(v::fakerrot) = 0;
    F.me(v::tilted) = 0;
    F.me(v::shifted) = 0;
    F.me(v::proofalph) = 0;
    F.me(v::actualalph) = 1;
    F.me(v::usestartpos) = 1;
    F.me(v::xscroll) = 0;
    F.me(v::yscroll) = 0;
    F.me(v::i_wrapped) = 0;
    F.me(v::i_debug) = 1;
}

GS_EVENT(o_cafewall, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::i_rotation) =
        F.script(krl_Script_difficulty, 3) ? F.on(obj::o_cafewallcontroller).get(v::fakerotate) : Val(0);
    F.me(bv::sprite_index) =
        F.script(krl_Script_difficulty, 5) ? Val(spr::spr_cafewallrow_d5) : Val(spr::spr_cafewallrow);
    if (F.g(v::debug)) F.me(v::i_debug) = gk::MouseButton(F, k::mb_middle, 0);
    const bool won = static_cast<bool>(F.g(v::won));
    if (won && F.me(v::accusedstate) == -1) {
        F.me(bv::image_yscale) = gs::max(F, F.me(bv::image_yscale) - Val(0.1), 1);
        F.me(bv::depth) = 50;
        F.me(v::actualalph) = gs::min(F, F.me(v::actualalph) + Val(0.05), 1);
    } else if (won || F.me(v::accusedstate) == 1) {
        F.me(v::proofalph) = gs::min(F, F.me(v::proofalph) + Val(0.05), 1);
    }
    // The pulse of the second layer: slow below 0.3, twice as fast above,
    // turning past either end; it runs whether or not the layer shows.
    if (F.me(v::fadealph) < 0.3)
        F.me(v::fadealph) += F.me(v::fadealphinc);
    else
        F.me(v::fadealph) += Val(2) * F.me(v::fadealphinc);
    if (F.me(v::fadealph) > 1 || F.me(v::fadealph) < 0) F.me(v::fadealphinc) = -F.me(v::fadealphinc).get();
    // A flag turned on or off puts the row back in its place.
    const Val d3 = F.script(krl_Script_difficulty, 3), d4 = F.script(krl_Script_difficulty, 4);
    const auto reset = [&] {
        F.me(v::xscroll) = 0;
        F.me(v::yscroll) = 0;
        F.me(v::scrollprogress) = 0;
    };
    if (F.me(v::tilted) != d3 && !won) {
        F.me(v::tilted) = d3;
        reset();
    }
    if (F.me(v::shifted) != d4 && !won) {
        F.me(v::shifted) = d4;
        reset();
    }
    // Sliding: even-numbered rows creep along themselves, a pixel a frame,
    // and jump back after one tile period.
    if (d4 && F.script(krl_Script_even, F.me(v::nid)) && !won) {
        F.me(bv::direction) = F.me(v::i_rotation);
        F.me(v::scrollprogress) += Val(1);
        const Val spd = F.me(v::spd), dir = F.me(bv::direction);
        F.me(v::xscroll) += F.call(bi::lengthdir_x, spd, dir);
        F.me(v::yscroll) += F.call(bi::lengthdir_y, spd, dir);
        if (F.me(v::scrollprogress) >= F.me(v::scroll)) {
            F.me(v::xscroll) = 0;
            F.me(v::yscroll) = 0;
            F.me(v::scrollprogress) -= F.call(bi::round, gs::abs(F, F.me(v::scroll)));
        }
    }
}

// End Step: the focus wraps from the first row to the last and back.
GS_EVENT(o_cafewall, EndStep) {
    if (!F.me(v::lateinit)) {
        F.me(v::lateinit) = 1;
        F.script(krl_Script_focus_wrap_updown, F.me(bv::object_index), 1);
    }
}

// Picked: the row tells the judge whether it is really tilted.
GS_EVENT(o_cafewall, User, 0) {
    F.script(krl_Script_scr_validate, F.me(bv::x), F.me(bv::y), F.me(v::fakerrot) != 0 ? Val(1) : Val(0));
    if (F.me(v::accusedstate) == -1) F.me(v::actualalph) = 0.2;
}

GS_EVENT(o_cafewall, User, 1) {
    F.script(krl_Script_shadermode, 1);
    const Val X = F.me(bv::x) + F.me(v::xscroll), Y = F.me(bv::y) + F.me(v::yscroll);
    const Val A = F.me(v::i_rotation) + F.me(v::fakerrot);
    const Val sprite = F.me(bv::sprite_index), image = F.me(bv::image_index);
    const Val xs = F.me(bv::image_xscale), ys = F.me(bv::image_yscale), alpha = F.me(v::actualalph);
    gs::draw_sprite_ext(F, sprite, image, X, Y, xs, ys, A, k::c_white, alpha);
    if (F.script(krl_Script_difficulty, 2))
        gs::draw_sprite_ext(F, sprite, image + Val(2), X, Y, xs, ys, A, k::c_white, F.me(v::fadealph) * alpha);
    const Val accused = F.me(v::accusedstate);
    if ((F.g(v::won) && accused == 0) || accused == 1)
        gs::draw_sprite_ext(F, spr::spr_cafewallproof, image, X, Y, xs, ys, A, k::c_white, F.me(v::proofalph));
    if (F.me(v::fakerrot) != 0 && !F.g(v::won)) {
        const Val s = F.script(krl_Script_difficulty, 5) ? Val(1) : Val(0);
        gs::draw_sprite_ext(F, spr::spr_cafewalloverlay, s, F.me(bv::x), F.me(bv::y), 1, 1, F.me(v::i_rotation),
                            k::c_white, 1);
    }
}

GS_EVENT(o_cafewall, DrawEnd) {
    F.call(bi::event_inherited);
    F.script(krl_Script_shadermode, 1);
}
