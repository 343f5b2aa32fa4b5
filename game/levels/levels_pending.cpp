// Stand-ins (the last block of code/levels.def) for scripts of the menus
// that level flow calls, written after their descriptions as far as level
// flow relies on them. Each goes when its owner's code lands.
#include "game/identity/identity.h"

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
