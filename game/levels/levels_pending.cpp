// Stand-ins (the last block of code/levels.def) for scripts of the menus
// that level flow calls, written after their descriptions as far as level
// flow relies on them. Each goes when its owner's code lands.
#include "game/identity/identity.h"

// ([state]) -> the level select's screen, or sets it; 0 without a manager.
GS_SCRIPT(menustate) {
    if (!F.call(bi::instance_exists, obj::o_levelselect)) return F.ret(0);
    if (F.argc() > 0) {
        F.on(obj::o_levelselect).set(v::menu_state, F.arg(0));
        return;
    }
    return F.ret(F.on(obj::o_levelselect).get(v::menu_state));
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
