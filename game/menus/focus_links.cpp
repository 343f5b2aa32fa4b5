// Explicit focus neighbours for widgets laid out in grids (code/focus.def):
// the caller's place is its iid (its index among its object's instances,
// row by row); left and right wrap within the caller's row, up and down run
// through all instances as one ring.
#include "game/identity/identity.h"

using gs::Val;

// focus_wrap_leftright(object, columns): leftoverwrite and rightoverwrite
// of the caller, the previous and next place of its row (noone past the
// last instance).
GS_SCRIPT(focus_wrap_leftright) {
    const Val object = F.arg(0);
    const Val columns = F.arg(1);
    const Val iid = F.me(v::iid);
    const Val row = F.call(bi::floor, iid / columns);
    Val left = row * columns + (iid - 1) % columns;
    if (left < 0) left = columns - 1;
    const Val right = row * columns + (iid + 1) % columns;
    if (left < 0 || right < 0)
        F.call(bi::show_debug_message, "Auto-wrapper got negative values, you called it too early!");
    F.me(v::leftoverwrite) = F.call(bi::instance_find, object, left);
    F.me(v::rightoverwrite) = F.call(bi::instance_find, object, right);
}

// focus_wrap_updown(object, step [, place = iid]): upoverwrite and
// downoverwrite of the caller, step places before and after it, wrapping
// around the object's instance count.
GS_SCRIPT(focus_wrap_updown) {
    const Val object = F.arg(0);
    const Val n = F.call(bi::instance_number, object);
    const Val place = F.argc() >= 3 ? F.arg(2) : F.me(v::iid).get();
    Val up = place - F.arg(1);
    if (up < 0) up += n;
    Val down = place + F.arg(1);
    if (down >= n) down -= n;
    if (up < 0 || down < 0)
        F.call(bi::show_debug_message, Val("Auto-wrapper got negative values, you called it too early! ") +
                                           F.call(bi::string, up) + Val(",") + F.call(bi::string, down));
    F.me(v::upoverwrite) = F.call(bi::instance_find, object, up);
    F.me(v::downoverwrite) = F.call(bi::instance_find, object, down);
}
