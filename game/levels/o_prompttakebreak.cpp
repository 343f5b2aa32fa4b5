// o_prompttakebreak: the "take a break" answer of the offer between two
// levels of an illusion, left of o_promptcontinue. It answers on a click or
// on the back key and sends the transition to the level select. A badge on
// it tells that the difficulties beaten since the level select was left
// have unlocked a level or endless play.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"
#include "game/library/game_constants.h"

using gs::Val;

GS_EVENT(o_prompttakebreak, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_prompttakebreak, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::i_wrapped) = 0;
    gk::SetHitBox(F, hitbox::o_prompttakebreak);
    F.me(v::i_transitionactive) = 1;
    F.me(v::border) = 1;
    F.me(v::i_drawgui) = 2;
    F.me(v::show_number) = 0;
    F.me(v::newUnlockable) = 0;

    // Something new: the first level (in list order) whose threshold was
    // crossed since the level select was left, or else endless play.
    const Val current = F.script(krl_Script_countcompleteddifficulties);
    const Val prev = F.g(v::prevdiffcompleted);
    if (current != prev) {
        F.call(bi::show_debug_message, "Difficulty beaten count has changed (this is good news)");
        for (Val i = 0; i != F.call(bi::array_length_1d, F.g(v::illusionlist)); i += 1) {
            const Val level = F.g(v::illusionlist)[i];
            F.call(bi::show_debug_message, F.call(bi::room_get_name, level));
            const Val need = F.g(v::unlockcondition)[level];
            if (current >= need && prev < need) {
                F.call(bi::show_debug_message, Val("Prev: ") + F.call(bi::string, prev) + Val(" Current: ") +
                                                   F.call(bi::string, current) + Val(" To Unlock :") +
                                                   F.call(bi::string, need));
                F.me(v::newUnlockable) = 1;
                break;
            }
        }
        const Val endless = F.g(v::endlessunlocked);
        if (current >= endless && prev < endless) F.me(v::newUnlockable) = 1;
    }
    if (F.me(v::newUnlockable)) F.me(bv::image_speed) = 0.25;
    F.me(v::nid) = 1;
    F.me(bv::x) = F.call(bi::window_get_width) / Val(2) + Val(130);
    F.me(bv::y) = F.call(bi::window_get_height) / Val(2) - Val(70);
}

// The parent's input, then the place at the window centre (GUI space).
GS_EVENT(o_prompttakebreak, Step, 0) {
    F.call(bi::event_inherited);
    F.me(bv::x) = F.call(bi::round, F.call(bi::window_get_width) / Val(2) + Val(130));
    F.me(bv::y) = F.call(bi::round, F.call(bi::window_get_height) / Val(2) - Val(70));
}

// End Step: the back key holds the button on its press and answers on its
// release; both stand back while the difficulty slider is in use.
GS_EVENT(o_prompttakebreak, EndStep) {
    if (F.script(krl_Script_in_focus, obj::o_difficultyslider)) {
        F.me(v::i_mouseover) = 0;
        F.me(v::i_held) = 0;
        return;
    }
    if (F.script(krl_Script_key_check, action::Back, keystate::Pressed)) {
        F.me(v::i_mouseover) = 1;
        F.me(v::i_held) = 1;
    }
    if (F.script(krl_Script_key_check, action::Back, keystate::Released) && F.me(v::i_held)) F.call(bi::event_user, 0);
}

// User Event 0: the answer. The transition heads for the level select and
// lets go of its cover after 15 more steps; the other button and this one
// go.
GS_EVENT(o_prompttakebreak, User, 0) {
    for (auto _ : F.with(obj::o_transition)) {
        F.me(v::target) = rm::LevelSelect;
        F.me(v::promptcontinue) = 0;
        F.me(v::freeze) = 15;
    }
    for (auto _ : F.with(obj::o_promptcontinue)) F.call(bi::instance_destroy);
    F.call(bi::instance_destroy);
}

// User Event 1: the frame (smaller while held, larger in focus), the icon,
// the new-unlock badge and, under focus navigation, the back key.
GS_EVENT(o_prompttakebreak, User, 1) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    Val r = F.me(v::i_right);
    if (F.me(v::i_held))
        r -= 10;
    else if (F.script(krl_Script_in_focus))
        r += 5;
    F.script(krl_Script_shadermode, 0);
    if (F.me(v::border)) F.call(bi::draw_roundrect_color, x - r, y - r, x + r, y + r, k::c_white, k::c_white, 1);
    F.script(krl_Script_shadermode, 1);
    gs::draw_sprite(F, spr::spr_prompttakebreak, 0, x + Val(30), y - Val(35));
    if (F.me(v::newUnlockable) && !F.g(v::set_unlock_all))
        gs::draw_sprite(F, spr::spr_newunlock, F.me(bv::image_index), x + Val(14), y - Val(2));
    if (F.g(v::inputmethod) == Val(1) && !F.script(krl_Script_in_focus, obj::o_difficultyslider))
        F.script(krl_Script_draw_keyicon, x - Val(40), y + Val(40), 2);
}
