// o_endlessmode: the level-select button that turns endless play on, shown
// once endless mode is unlocked.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"

using gs::Val;

GS_EVENT(o_endlessmode, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_endlessmode, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::i_wrapped) = 0;
    gk::SetHitBox(F, hitbox::o_endlessmode);
    F.me(v::i_cantbefaker) = F.g(v::endlessmode);
    F.me(v::nid) = 2;
    F.me(v::anim) = 0;
    F.me(v::show_number) = 0;
}

GS_EVENT(o_endlessmode, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::anim) += 0.25;
    F.me(bv::visible) = F.script(krl_Script_endlessUnlocked);
}

// Activated.
GS_EVENT(o_endlessmode, User, 0) {
    if (F.g(v::camx) == Val(0) && !F.g(v::endlessmode)) F.script(krl_Script_toggle_endless, 1);
    F.script(krl_Script_removecursorhover, 0);
    F.call(bi::show_debug_message, "Enabled");
}

// Drawing: the outline (larger under the focus, smaller while held), the
// icon, the "new" mark until endless play is first tried, the Tab prompt.
GS_EVENT(o_endlessmode, User, 1) {
    if (F.g(v::camx) != Val(0) || F.g(v::ui) != Val(1)) return;
    const Val x = F.me(bv::x);
    const Val y = F.me(bv::y);
    Val s = F.me(v::i_right) - Val(2);
    if (!F.g(v::endlessmode)) {
        if (F.script(krl_Script_in_focus)) s = F.me(v::i_right) + Val(5);
        if (F.me(v::i_held)) s = F.me(v::i_right) - Val(5);
    }
    F.script(krl_Script_shadermode, 0);
    F.call(bi::draw_roundrect_color, x - s, y - s, x + s, y + s, k::c_white, k::c_white, 1);
    F.script(krl_Script_shadermode, 1);
    gs::draw_sprite(F, spr::spr_endlessicon, 0, x, y);
    if (!F.g(v::visitedendless) && !F.g(v::set_unlock_all))
        gs::draw_sprite(F, spr::spr_newmark, F.me(v::anim), x + Val(30), y + Val(25));
    if (F.g(v::inputmethod) == Val(1) && !F.g(v::endlessmode)) F.script(krl_Script_draw_keyicon, x, y + Val(88), 0);
}
