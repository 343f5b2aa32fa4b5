// o_promptcontinue: the "go on" answer of the offer between two levels of
// an illusion. It sits right of the window centre over the held cover of
// the room transition and answers on a click or on the select key; the
// transition then goes on to the target the controller gave it.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"
#include "game/library/game_constants.h"

using gs::Val;

GS_EVENT(o_promptcontinue, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_promptcontinue, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::i_wrapped) = 0;
    gk::SetHitBox(F, hitbox::o_promptcontinue);
    F.me(v::i_transitionactive) = 1;
    F.me(v::i_drawgui) = 2;
    F.me(v::nid) = 2;
    F.me(bv::x) = F.call(bi::window_get_width) / Val(2) + Val(300);
    F.me(bv::y) = F.call(bi::window_get_height) / Val(2) - Val(70);
    F.me(v::show_number) = 0;
}

// The parent's input, then the place at the window centre (GUI space).
GS_EVENT(o_promptcontinue, Step, 0) {
    F.call(bi::event_inherited);
    F.me(bv::x) = F.call(bi::round, F.call(bi::window_get_width) / Val(2) + Val(300));
    F.me(bv::y) = F.call(bi::round, F.call(bi::window_get_height) / Val(2) - Val(70));
}

// End Step: the select key holds the button on its press and answers on its
// release; both stand back while the difficulty slider is in use.
GS_EVENT(o_promptcontinue, EndStep) {
    if (F.script(krl_Script_in_focus, obj::o_difficultyslider)) {
        F.me(v::i_mouseover) = 0;
        F.me(v::i_held) = 0;
        return;
    }
    if (F.script(krl_Script_key_check, action::Select, keystate::Pressed)) {
        F.me(v::i_mouseover) = 1;
        F.me(v::i_held) = 1;
    }
    if (F.script(krl_Script_key_check, action::Select, keystate::Released) && F.me(v::i_held)) F.call(bi::event_user, 0);
}

// User Event 0: the answer. The transition lets go of its cover after 15
// more steps; the other button and this one go.
GS_EVENT(o_promptcontinue, User, 0) {
    for (auto _ : F.with(obj::o_transition)) {
        F.me(v::promptcontinue) = 0;
        F.me(v::freeze) = 15;
    }
    for (auto _ : F.with(obj::o_prompttakebreak)) F.call(bi::instance_destroy);
    F.call(bi::instance_destroy);
}

// User Event 1: the frame (smaller while held, larger in focus), the icon
// and, under focus navigation, the select key.
GS_EVENT(o_promptcontinue, User, 1) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    Val r = F.me(v::i_right);
    if (F.me(v::i_held))
        r -= 10;
    else if (F.script(krl_Script_in_focus))
        r += 5;
    F.script(krl_Script_shadermode, 0);
    F.call(bi::draw_roundrect_color, x - r, y - r, x + r, y + r, k::c_white, k::c_white, 1);
    F.script(krl_Script_shadermode, 1);
    gs::draw_sprite(F, spr::spr_promptcontinue, 0, x, y);
    if (F.g(v::inputmethod) == Val(1) && !F.script(krl_Script_in_focus, obj::o_difficultyslider))
        F.script(krl_Script_draw_keyicon, x + Val(40), y + Val(40), 1);
}
