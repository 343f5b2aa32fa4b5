// Stand-ins (code/controller.def) for scripts of the puzzle core, the level
// flow and the menus that the controller calls, written after their
// descriptions: each goes when its owner's list lands.
#include "game/identity/identity.h"

using gs::Val;

// Menus: with a true argument no hover is left, else one less (not below
// 0); the normal cursor comes back when none is left.
GS_SCRIPT(removecursorhover) {
    if (F.arg(0))
        F.g(v::cursorhover) = 0;
    else
        F.g(v::cursorhover) = gs::max(F, F.g(v::cursorhover) - 1, 0);
    if (F.g(v::cursorhover) == 0) F.script(krl_Script_apply_cursor);
}

// Menus: the focus manager starts with nothing focused, under mouse
// controls.
GS_EVENT(o_focus, Create, 0) {
    F.me(v::focusedinstance) = gs::noone.id;
    F.me(v::disabled) = 1;
}
