// The pointer over clickable things (code/focus.def): hovers in progress are
// counted in global.cursorhover, the hand shows from the start of any hover
// and the normal pointer comes back when the count is 0. Under keys or a
// gamepad the count is kept but the pointer is left alone.
#include "game/identity/identity.h"

// addcursorhover(): one more hover; the hand pointer.
GS_SCRIPT(addcursorhover) {
    F.g(v::cursorhover) += 1;
    if (F.g(v::inputmethod) == 0) {
        if (F.g(v::set_cursor))
            F.me(bv::cursor_sprite) = spr::spr_cursorhand;
        else
            F.call(bi::window_set_cursor, k::cr_handpoint);
    }
}

// removecursorhover(all): ends one hover (all false) or every hover; the
// normal pointer once none is left.
GS_SCRIPT(removecursorhover) {
    if (F.arg(0))
        F.g(v::cursorhover) = 0;
    else
        F.g(v::cursorhover) -= 1;
    if (F.g(v::cursorhover) < 0) F.g(v::cursorhover) = 0;
    if (F.g(v::inputmethod) == 0 && F.g(v::cursorhover) == 0) {
        if (F.g(v::set_cursor))
            F.me(bv::cursor_sprite) = spr::spr_cursor;
        else
            F.call(bi::window_set_cursor, k::cr_default);
    }
}
