// The focus manager's scripts (code/library_b.def).
#include "game/identity/identity.h"

// focus(on): shows (1) or hides (0) the focus mark of the widget the
// manager has focused, when it is an interactable.
GS_SCRIPT(focus) {
    for (auto _ : F.with(obj::o_focus)) {
        const gs::Val focused = F.me(v::focusedinstance);
        if (focused && F.call(bi::object_is_ancestor, F.on(focused).get(bv::object_index),
                              obj::o_interactableparent))
            F.on(focused).set(v::i_keyover, F.arg(0));
    }
}
