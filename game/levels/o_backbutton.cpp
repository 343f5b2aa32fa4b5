// o_backbutton: the back control at the right edge of every menu and
// puzzle room. The back action closes the settings panel and the credits of
// the level select, waits while the key map captures a key, and elsewhere
// leaves for the level select (or, after a win, starts the tester's
// one-shot mode).
#include "game/identity/identity.h"
#include "game/library/hit_box.h"
#include "game/library/game_constants.h"

using gs::Val;

GS_EVENT(o_backbutton, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_backbutton, Create, 0) {
    F.call(bi::event_inherited);
    if (F.call(bi::instance_number, obj::o_backbutton) >= Val(2))
        F.call(bi::show_debug_message, "Two or more back buttons in the same room!!!");
    gk::SetHitBox(F, hitbox::o_backbutton);
    F.me(v::i_debug) = 0;
    F.me(v::i_wrapped) = 0;
    F.me(v::i_drawgui) = 1;
    F.me(v::i_beginstep) = 1;
    F.me(bv::image_alpha) = 0;
    if (F.script(krl_Script_is_autoplaying)) F.call(bi::instance_destroy);
    if (F.me(bv::room) == Val(rm::LevelSelect))
        F.me(v::leftoverwrite) = obj::o_sfxslider;
    else
        F.me(v::unfocusable) = 1;
    F.me(v::show_number) = 0;
}

GS_EVENT(o_backbutton, Alarm, 0) {}

// Pointer enters.
GS_EVENT(o_backbutton, MouseEnter) {
    if (F.me(bv::visible)) F.script(krl_Script_sound_pitch, snd::snd_click, -1, 1, 0.3);
}

GS_EVENT(o_backbutton, Step, 0) {
    F.call(bi::event_inherited);
    F.me(bv::x) = F.call(bi::round, F.call(bi::surface_get_width, F.me(bv::application_surface)) - Val(10));
    F.me(bv::y) = 0;
    if (F.g(v::won) && F.me(bv::visible)) {
        F.me(bv::visible) = 0;
        if (F.me(bv::room) != Val(rm::Tutorial))
            F.call(bi::instance_create_depth, 0, 0, F.me(bv::depth), obj::o_gifrecord);
    }
    if (F.script(krl_Script_in_focus)) {
        F.me(bv::image_alpha) += 0.1;
        if (F.me(bv::image_alpha) > Val(1)) F.me(bv::image_alpha) = 1;
    } else {
        F.me(bv::image_alpha) -= 0.1;
        if (F.me(bv::image_alpha) < Val(0)) F.me(bv::image_alpha) = 0;
    }
}

// End Step: the back key.
GS_EVENT(o_backbutton, EndStep) {
    if (F.script(krl_Script_key_check, action::Back, keystate::Pressed) > Val(0.5) && F.me(bv::visible)) {
        F.me(v::i_mouseover) = 1;
        F.me(v::i_held) = 1;
    } else if (F.script(krl_Script_key_check, action::Back, keystate::Released) > Val(0.5) && F.me(v::i_held)) {
        F.call(bi::event_user, 0);
    }
    if (F.me(bv::room) == Val(rm::LevelSelect) && F.script(krl_Script_menustate) == Val(2))
        F.script(krl_Script_move_focus, F.me(bv::id), 0);
}

// User event 0: the back action.
GS_EVENT(o_backbutton, User, 0) {
    if (!F.me(bv::visible)) return;
    F.call(bi::show_debug_message, "Esc pressed");
    if (F.me(bv::room) == Val(rm::KeyMap)) {
        // Mended: the key-map room without its menu stopped the game with the
        // engine's error, reading the capture alarm of a menu that is not
        // there; without a menu no key is being captured.
        const bool capturing = F.call(bi::instance_exists, obj::o_keymapmenu) &&
                               (F.on(obj::o_keymapmenu).get(v::recording) ||
                                F.on(obj::o_keymapmenu).get(bv::alarm, 0) != Val(-1));
        if (capturing) {
            F.me(v::i_held) = 0;
            return;
        }
    }
    F.script(krl_Script_removecursorhover, 0);
    if (F.me(bv::room) == Val(rm::LevelSelect)) {
        if (F.script(krl_Script_menustate) == Val(1))
            F.script(krl_Script_move_focus, F.call(bi::instance_find, obj::o_settingstoggle, 0));
        else if (F.script(krl_Script_menustate) == Val(2))
            F.script(krl_Script_move_focus, F.call(bi::instance_find, obj::o_creditstoggle, 0));
        F.script(krl_Script_settingsmenu, 0);
        F.script(krl_Script_creditsend);
        return;
    }
    if (F.me(bv::room) == Val(rm::Tutorial)) {
        F.g(v::completed).at(rm::Tutorial) = -1;
        F.g(v::progress).at(rm::Tutorial) = 0;
    }
    if (F.g(v::won) || F.script(krl_Script_transition_active)) {
        if (!F.script(krl_Script_transition_active)) {
            Val qa = F.call(bi::instance_create_depth, 0, 0, 0, obj::o_autoQA);
            F.on(qa).set(v::recordonce, 1);
        }
        return;
    }
    Val t = F.call(bi::instance_create_depth, F.me(bv::x), F.me(bv::y), F.me(bv::depth), obj::o_transition);
    F.on(t).set(v::target, rm::LevelSelect);
    if (!F.g(v::endlessmode)) F.script(krl_Script_savescore, F.me(bv::room));
    F.script(krl_Script_scr_queuemusic, 1.5, 0);
}

// User event 1: the grey bar, the key prompt and the arrow (GUI space).
GS_EVENT(o_backbutton, User, 1) {
    if (F.g(v::ui) != Val(1)) return;
    const Val x = F.me(bv::x);
    const Val y = F.me(bv::y);
    gs::draw_set_alpha(F, F.me(bv::image_alpha) * (F.me(v::i_held) ? Val(0.6) : Val(0.5)));
    const Val c = k::c_gray;
    F.call(bi::draw_rectangle_colour, x + F.me(v::i_left), y + F.me(v::i_top), x + F.me(v::i_right),
           y + F.me(v::i_bottom), c, c, c, c, 0);
    gs::draw_set_alpha(F, 1);
    if (F.g(v::inputmethod) == Val(1)) F.script(krl_Script_draw_keyicon, x - Val(50), y + Val(70), 2);
    const Val alpha = F.g(v::inputmethod) == Val(1) ? Val(1) : F.me(bv::image_alpha) * Val(0.7) + Val(0.3);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), F.me(v::i_held), x - Val(1), y + Val(5), 1, 1, 0, k::c_white,
                        alpha);
}
