// Stand-in (code/levels.def, stand-in block) for the credits button of the
// menus, as far as the credits rely on it: its User Event 0 opens the
// credits (the level select raises it itself after the final level), and
// its Alarm 0 shows the back button five steps later. It goes when the
// menus' own code for the button lands.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_creditstoggle, Other, 10) {
    F.script(krl_Script_menustate, 2);
    for (auto _ : F.with(obj::o_credits)) {
        F.me(bv::y) = F.me(bv::ystart);
        F.me(v::show) = 1;
    }
    F.me(bv::alarm, 0) = 5;
    F.script(krl_Script_scr_queuemusic, 1.5, 13);
    F.on(obj::o_levelselect).set(v::camtarget, 1280);
}

GS_EVENT(o_creditstoggle, Alarm, 0) {
    if (F.script(krl_Script_menustate) == Val(2))
        for (auto _ : F.with(obj::o_backbutton)) F.me(bv::visible) = 1;
}
