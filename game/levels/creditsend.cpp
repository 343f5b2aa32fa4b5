// creditsend(): closes the credits and brings the level select back to its
// grid. The music and the focus return only when the credits were the open
// screen; the rest happens whatever the screen.
#include "game/identity/identity.h"

using gs::Val;

GS_SCRIPT(creditsend) {
    if (F.script(krl_Script_menustate) == Val(2)) {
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
