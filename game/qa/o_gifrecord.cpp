// o_gifrecord: the record button in the top-left corner after a win. It
// starts a GIF replay run of the tester, which replays the solved puzzle
// with its saved random state, records it and offers it for saving.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"
#include "game/library/game_constants.h"

using gs::Val;

GS_EVENT(o_gifrecord, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_gifrecord, Create, 0) {
    F.call(bi::event_inherited);
    gk::SetHitBox(F, hitbox::o_gifrecord);
    F.me(v::i_debug) = 0;
    F.me(v::i_wrapped) = 0;
    F.me(v::i_drawgui) = 1;
    F.me(v::i_beginstep) = 1;
    F.me(v::i_transitionactive) = 1;
    F.me(bv::image_alpha) = 0;
    F.me(bv::x) = Val(0) - F.me(v::i_left);
    F.me(bv::y) = 0;
    F.me(v::show_number) = 0;
}

// Begin Step: the record action (Tab) holds the button and releases it.
GS_EVENT(o_gifrecord, BeginStep) {
    if (F.script(krl_Script_key_check, action::Tab, keystate::Pressed)) {
        F.me(v::i_keyover) = 1;
        F.me(v::i_held) = 1;
        F.call(bi::show_debug_message, "Record i_held");
    }
    if (F.script(krl_Script_key_check, action::Tab, keystate::Released)) {
        F.call(bi::event_user, 0);
        F.call(bi::show_debug_message, "Record released!");
    }
    F.call(bi::event_inherited);
}

// Step: back to the corner; fades in while focused, out otherwise.
GS_EVENT(o_gifrecord, Step, 0) {
    F.call(bi::event_inherited);
    F.me(bv::x) = Val(0) - F.me(v::i_left);
    F.me(bv::y) = 0;
    if (F.script(krl_Script_in_focus)) {
        F.me(bv::image_alpha) += 0.1;
        if (F.me(bv::image_alpha) > Val(1)) F.me(bv::image_alpha) = 1;
    } else {
        F.me(bv::image_alpha) -= 0.1;
        if (F.me(bv::image_alpha) < Val(0)) F.me(bv::image_alpha) = 0;
    }
}

// Pointer enters.
GS_EVENT(o_gifrecord, MouseEnter) {
    if (F.me(bv::visible)) F.script(krl_Script_sound_pitch, snd::snd_click, -1, 1, 0.3);
}

// User event 0: a replay run that records the solution (one win's points
// are taken back; the replay's end gives them again).
GS_EVENT(o_gifrecord, User, 0) {
    if (!F.me(bv::visible) || F.script(krl_Script_transition_active)) return;
    F.script(krl_Script_removecursorhover, 0);
    F.g(v::points) -= F.g(v::pointsperhit);
    F.g(v::points) = gs::max(F, F.g(v::points), 0);
    const Val qa = F.call(bi::instance_create_depth, F.me(bv::x), F.me(bv::y), 0, obj::o_autoQA);
    F.on(qa).set(v::gifrecord, 1);
    F.on(qa).set(v::recordonce, 1);
}

// User event 1: the dark-red box, the icon, the "GIF" label and the key
// prompt (GUI space).
GS_EVENT(o_gifrecord, User, 1) {
    if (!F.g(v::ui)) return;
    const Val x = F.me(bv::x);
    const Val y = F.me(bv::y);
    const Val c = gs::make_colour_rgb(F, 127, 0, 0);
    const Val a = F.me(bv::image_alpha) * (F.me(v::i_held) ? Val(0.9) : Val(0.8));
    gs::draw_set_alpha(F, a);
    F.call(bi::draw_set_valign, k::fa_top);
    F.call(bi::draw_rectangle_colour, x + F.me(v::i_left), y + F.me(v::i_top), x + F.me(v::i_right),
           y + F.me(v::i_bottom), c, c, c, c, 0);
    gs::draw_set_alpha(F, 1);
    const Val focused = F.script(krl_Script_in_focus) ? Val(1) : Val(0);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), focused, x - Val(1), y + Val(5), 1, 1, 0, k::c_white,
                        F.me(bv::image_alpha) * Val(0.5) + Val(0.5));
    gs::draw_set_alpha(F, F.me(bv::image_alpha) * Val(0.5));
    F.call(bi::draw_set_font, fnt::fnt_label);
    F.call(bi::draw_set_valign, k::fa_middle);
    F.call(bi::draw_set_halign, k::fa_center);
    F.script(krl_Script_drawtxtoutline, x - Val(38), y + Val(42), "GIF", 0);
    gs::draw_set_alpha(F, F.me(bv::image_alpha));
    gs::draw_set_colour(F, k::c_white);
    F.call(bi::draw_text, x - Val(38), y + Val(42), "GIF");
    if (F.g(v::inputmethod) == Val(1)) F.script(krl_Script_draw_keyicon, x - Val(1), y + Val(72), 0);
}
