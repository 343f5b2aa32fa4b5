// Stand-ins (the end of code/puzzle.def) for scripts the focus part owns and
// the puzzle core calls, written after their descriptions: the cursor hover
// count and the focus scripts. They go when their owner's list lands.
#include "game/identity/identity.h"

using gs::Val;

// One hovered instance more: the hand cursor under pointer input.
GS_SCRIPT(addcursorhover) {
    F.g(v::cursorhover) += 1;
    F.script(krl_Script_apply_cursor);
}

// in_focus([instance]): hovered under pointer input, or focused under focus
// navigation.
GS_SCRIPT(in_focus) {
    const Val who = F.argc() > 0 ? F.arg(0) : Val(F.me(bv::id));
    const bool over = static_cast<bool>(F.on(who).get(v::i_mouseover)) && F.g(v::inputmethod) == 0;
    const bool keyed = static_cast<bool>(F.on(who).get(v::i_keyover)) && F.g(v::inputmethod) == 1;
    return F.ret(gs::b(over || keyed));
}

// move_focus(target, ...): hands the focus to the target through the room's
// focus manager.
GS_SCRIPT(move_focus) {
    if (!F.call(bi::instance_exists, obj::o_focus)) {
        F.call(bi::show_debug_message, "Attempted to move focus, but no focus manager was found.");
        return;
    }
    F.on(obj::o_focus).set(v::focusedinstance, F.arg(0));
}

// focus_wrap_updown(object, step): the up and down neighbours of the caller
// are the instances step before and after its iid, wrapping around.
GS_SCRIPT(focus_wrap_updown) {
    const Val object = F.arg(0), step = F.arg(1);
    const Val count = F.call(bi::instance_number, object);
    const Val up = F.me(v::iid) - step, down = F.me(v::iid) + step;
    if (F.me(v::iid) < 0) {
        F.call(bi::show_debug_message, Val("Auto-wrapper got negative values, you called it too early! ") +
                                           F.call(bi::string, up) + "," + F.call(bi::string, down));
        return;
    }
    if (count <= 0) return;
    F.me(v::upoverwrite) = F.call(bi::instance_find, object, (up + count) % count);
    F.me(v::downoverwrite) = F.call(bi::instance_find, object, down % count);
}

