// o_levelselecttoggler: the button that flips the level select between side
// A and side B. While side B is locked and side A is shown it gives its
// place to a locked cube.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_levelselecttoggler, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_levelselecttoggler, Create, 0) {
    F.me(bv::y) -= 60;
    F.me(bv::ystart) -= 60;
    F.call(bi::event_inherited);
    F.me(v::lateinit) = 0;
    F.me(v::active) = F.g(v::activeset);
    F.me(v::zoom) = 0;
    F.me(v::maxzoom) = 10;
    F.me(v::new_) = gs::b(!F.g(v::visited_side_b));
    F.me(v::exclaim_off_x) = -75;
}

GS_EVENT(o_levelselecttoggler, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::illusionname) = F.me(v::active) ? F.g(v::l_side_a) : F.g(v::l_side_b);
    F.me(v::zoom) += 0.1;
    if (F.me(v::zoom) >= F.me(v::maxzoom)) F.me(v::zoom) = 0;
}

// End Step: the lock check.
GS_EVENT(o_levelselecttoggler, EndStep) {
    if (!F.me(v::lateinit)) return;
    F.me(v::lateinit) = 1;
    Val total = F.script(krl_Script_countcompleteddifficulties);
    const bool open = total >= F.g(v::side_b_unlocked) || static_cast<bool>(F.g(v::set_unlock_all));
    if (open || F.g(v::activeset)) return;
    Val c = F.call(bi::instance_create_depth, F.me(bv::x), F.me(bv::ystart), F.me(bv::depth), obj::o_levelsparent);
    F.on(c).set(v::locked, F.g(v::side_b_unlocked) - total);
    F.call(bi::instance_destroy);
    for (auto _ : F.with(obj::o_focus)) F.me(bv::alarm, 0) = 1;
}

// Left released on the button: flip the side and restart the room.
GS_EVENT(o_levelselecttoggler, LeftReleased) {
    if (F.script(krl_Script_menustate) == Val(1) || !F.me(v::i_held) || F.script(krl_Script_transition_active) ||
        F.me(bv::y) != F.me(bv::ystart))
        return;
    if (F.script(krl_Script_menustate) == Val(2)) {
        F.script(krl_Script_creditsend);
        return;
    }
    if (F.g(v::camx) != Val(0)) return;
    F.g(v::activeset) = gs::b(!F.g(v::activeset));
    F.g(v::lastenteredroom) = 1;
    F.g(v::visited_side_b) = 1;
    F.call(bi::instance_create_depth, F.me(bv::x), F.me(bv::y), F.me(bv::depth), obj::o_transition);
}

// The plate, the side's pattern, and the letter of the other side with its
// trail and pulse; then the face.
GS_EVENT(o_levelselecttoggler, Draw, 0) {
    const Val x = F.me(bv::x);
    const Val y = F.me(bv::y);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, x, y, 1, 1, 0, k::c_white, 1);
    F.script(krl_Script_scr_applyclipshader);
    F.script(krl_Script_draw_sprite_repeat, x, y,
             F.me(v::active) ? Val(spr::spr_sidepattern_a) : Val(spr::spr_sidepattern_b), -1, 1, -1, 1);
    gs::draw_set_colour(F, 15658734);
    gs::draw_set_alpha(F, 0.8);
    gs::draw_rectangle(F, x - Val(100), y - Val(100), x + Val(100), y + Val(100), 0);
    F.call(bi::draw_set_halign, k::fa_center);
    F.call(bi::draw_set_valign, k::fa_middle);
    gs::draw_set_alpha(F, 1);
    F.call(bi::draw_set_font, fnt::fnt_label);

    const Val tx = x + Val(25);
    const Val ty = y + Val(25);
    const Val letter = F.me(v::active) ? Val("A") : Val("B");
    const Val z = F.me(v::zoom) / F.me(v::maxzoom);
    for (int32_t i = 0; i <= 3; ++i) {
        Val p = Val(i + 1) - z;
        F.call(bi::draw_text_color, tx - Val(25) * p, ty - Val(5) * p, letter, k::c_black, k::c_black, k::c_black,
               k::c_black, (Val(1) - p / Val(4)) * Val(0.4));
    }
    F.call(bi::draw_text_transformed_color, tx, ty, letter, Val(1) + z, Val(1) + z, 0, k::c_silver, k::c_silver, k::c_silver,
           k::c_silver, Val(1) - Val(3) * z);
    gs::draw_set_colour(F, k::c_black);
    F.call(bi::draw_text, x + Val(25), y + Val(25), letter);
    F.call(bi::event_inherited);
}
