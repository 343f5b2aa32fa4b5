// Stand-ins (the last block of code/levels.def) for scripts of the puzzle
// core, the game controller and the menus that level flow calls, written
// after their descriptions as far as level flow relies on them. Each goes
// when its owner's code lands.
#include "game/identity/identity.h"

using gs::Val;

// () -> 1 while a room transition or a soft transition exists, else 0.
GS_SCRIPT(transition_active) {
    if (F.call(bi::instance_exists, obj::o_transition)) return F.ret(1);
    return F.ret(gs::b(static_cast<bool>(F.call(bi::instance_exists, obj::o_softtransition))));
}

// (x, y, hit): the judge; level flow only hands it a refused choice.
GS_SCRIPT(scr_validate) {}

// () -> all five difficulty flags off.
GS_SCRIPT(disable_distractions) {
    for (int32_t i = 4; i >= 0; --i) F.g(v::distractions).at(i) = 0;
}

// () -> the flags of the current shuffle stage; outside endless play the
// flags start cleared.
GS_SCRIPT(set_shuffle_distractions) {
    if (F.g(v::endlessmode)) return;
    F.script(krl_Script_disable_distractions);
}

// (room): records the standing in the level.
GS_SCRIPT(savescore) {}

// (seconds, next): fades the music over to the next track.
GS_SCRIPT(scr_queuemusic) {}

// (): writes the player's files.
GS_SCRIPT(save) {}

// ([state]) -> the level select's screen, or sets it; 0 without a manager.
GS_SCRIPT(menustate) {
    if (!F.call(bi::instance_exists, obj::o_levelselect)) return F.ret(0);
    if (F.argc() > 0) {
        F.on(obj::o_levelselect).set(v::menu_state, F.arg(0));
        return;
    }
    return F.ret(F.on(obj::o_levelselect).get(v::menu_state));
}

// ([instance]) -> the instance shows the focus for the input method in use
// (an instance that has not got the pointer and focus variables yet shows
// none).
GS_SCRIPT(in_focus) {
    Val id = F.argc() > 0 ? F.arg(0) : Val(F.me(bv::id));
    const bool pointer = F.g(v::inputmethod) == Val(0);
    const bool keys = F.g(v::inputmethod) == Val(1);
    if (pointer && F.call(bi::variable_instance_get, id, "i_mouseover")) return F.ret(1);
    if (keys && F.call(bi::variable_instance_get, id, "i_keyover")) return F.ret(1);
    return F.ret(0);
}

// (target, ...): puts the focus on the target.
GS_SCRIPT(move_focus) {
    if (!F.call(bi::instance_exists, obj::o_focus)) {
        F.call(bi::show_debug_message, "Attempted to move focus, but no focus manager was found.");
        return;
    }
    F.on(obj::o_focus).set(v::focusedinstance, F.arg(0));
}

// () -> one more hovered instance.
GS_SCRIPT(addcursorhover) { F.g(v::cursorhover) += 1; }

// (reset) -> the hover count back to 0, or one less (not below 0).
GS_SCRIPT(removecursorhover) {
    if (F.arg(0)) {
        F.g(v::cursorhover) = 0;
        return;
    }
    F.g(v::cursorhover) = gs::max(F, F.g(v::cursorhover) - gs::Val(1), 0);
}

// (): leaves the credits and goes back to the level grid.
GS_SCRIPT(creditsend) {
    if (F.script(krl_Script_menustate) == gs::Val(2)) {
        F.script(krl_Script_scr_queuemusic, 1.5, 0);
        F.script(krl_Script_move_focus, obj::o_creditstoggle);
    }
    F.on(obj::o_credits).set(v::show, 0);
    for (auto _ : F.with(obj::o_backbutton)) F.me(bv::visible) = 0;
    F.script(krl_Script_sound_pitch, snd::snd_drawer, 0, 0.9, 1);
    F.on(obj::o_levelselect).set(v::camtarget, 0);
    F.script(krl_Script_menustate, 0);
    F.script(krl_Script_save);
    F.script(krl_Script_input_clear);
}

// (open): opens or closes the settings panel.
GS_SCRIPT(settingsmenu) {
    if (F.arg(0)) return;
    F.on(obj::o_levelselect).set(v::camtarget, 0);
    F.script(krl_Script_menustate, 0);
}
