// o_normalmode: the level-select button that returns to normal play, shown
// once endless mode is unlocked.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"

using gs::Val;

// Switches the level select back from endless to normal play. The button is visible only while
// endless mode is unlocked, and is drawn as a white rounded square whose size reacts to focus and
// press only while endless is on.
GS_EVENT(o_normalmode, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_normalmode, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::i_wrapped) = 0;
    gk::SetHitBox(F, hitbox::o_normalmode);
    F.me(v::i_cantbefaker) = gs::b(!F.g(v::endlessmode));
    F.me(v::nid) = 2;
    F.me(v::show_number) = 0;
}

GS_EVENT(o_normalmode, Step, 0) {
    F.call(bi::event_inherited);
    // Visibility is recomputed every step from the unlock check.
    F.me(bv::visible) = F.script(krl_Script_endlessUnlocked);
}

// Activated.
GS_EVENT(o_normalmode, User, 0) {
    // The switch happens only on the first screen and only while endless is on. The cursor hover
    // is removed either way.
    if (F.g(v::camx) == Val(0) && F.g(v::endlessmode)) F.script(krl_Script_toggle_endless, 0);
    F.script(krl_Script_removecursorhover, 0);
}

// Drawing: as the endless button, three pixels smaller, without the "new"
// mark.
GS_EVENT(o_normalmode, User, 1) {
    if (F.g(v::camx) != Val(0) || F.g(v::ui) != Val(1)) return;
    const Val x = F.me(bv::x);
    const Val y = F.me(bv::y);
    const Val d = -3;
    Val s = F.me(v::i_right) + d;
    if (F.g(v::endlessmode)) {
        if (F.script(krl_Script_in_focus)) s = F.me(v::i_right) + Val(5) + d;
        // The held check comes last, so a held button shrinks by 5 pixels even when it is in
        // focus.
        if (F.me(v::i_held)) s = F.me(v::i_right) - Val(5) + d;
    }
    F.script(krl_Script_shadermode, 0);
    F.call(bi::draw_roundrect_color, x - s, y - s, x + s, y + s, k::c_white, k::c_white, 1);
    F.script(krl_Script_shadermode, 1);
    gs::draw_sprite(F, spr::spr_normalicon, 0, x, y);
    // The key icon appears 88 pixels below the button only under focus navigation while endless is
    // on.
    if (F.g(v::inputmethod) == Val(1) && F.g(v::endlessmode)) F.script(krl_Script_draw_keyicon, x, y + Val(88), 0);
}
