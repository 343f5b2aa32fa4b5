// Stand-ins (the stand-in block of code/levels.def) for scripts of the
// menus that level flow calls, written after their descriptions as far as
// level flow relies on them. Each goes when its owner's code lands.
#include "game/identity/identity.h"

// (open): opens or closes the settings panel.
GS_SCRIPT(settingsmenu) {
    if (F.arg(0)) return;
    F.on(obj::o_levelselect).set(v::camtarget, 0);
    F.script(krl_Script_menustate, 0);
}
