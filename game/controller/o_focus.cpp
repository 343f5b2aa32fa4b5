// Stand-in (code/controller.def) for the focus manager's Create event of the
// menus, written after its description so that the controller's switch to
// focus controls has a manager to work on: it goes when the menus' own
// o_focus lands.
#include "game/identity/identity.h"

// Nothing focused yet, idle under mouse controls.
GS_EVENT(o_focus, Create, 0) {
    F.me(v::focusedinstance) = gs::noone.id;
    F.me(v::disabled) = 1;
}
