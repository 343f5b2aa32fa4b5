// o_keymapredirect: the key-map button of the level select. It leads to the
// key-map screen through a room transition (or, while the credits show,
// closes them), and takes the focus when the player comes back from there.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_keymapredirect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_keymapredirect, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::leftoverwrite) = obj::o_settingstoggle;
    F.me(v::lateinit) = 0;
}

// Right leads to the credits button, or to the back button while a panel
// is open.
GS_EVENT(o_keymapredirect, Step, 0) {
    F.me(v::rightoverwrite) = F.script(krl_Script_menustate) == 0 ? obj::o_creditstoggle : obj::o_backbutton;
    if (!F.me(v::lateinit)) {
        F.me(v::lateinit) = 1;
        if (F.g(v::prevroom) == rm::KeyMap) F.script(krl_Script_move_focus, F.me(bv::id));
    }
    F.call(bi::event_inherited);
}

GS_EVENT(o_keymapredirect, Draw, 0) {
    if (F.g(v::ui) != Val(1)) return;
    F.me(v::baseicon) = 23;
    F.script(krl_Script_draw_settingicon, F.me(v::baseicon) + F.script(krl_Script_in_focus));
}

// Left released on the button (or the select action on it).
GS_EVENT(o_keymapredirect, LeftReleased) {
    if (!F.me(bv::visible) || F.me(bv::y) != F.me(bv::ystart) || F.script(krl_Script_transition_active) > Val(0.5) ||
        !F.me(v::i_held))
        return;
    if (F.script(krl_Script_menustate) == Val(2)) {
        F.script(krl_Script_creditsend);
        return;
    }
    const Val t = F.call(bi::instance_create_depth, 0, 0, F.on(obj::o_KESTRAVO).get(bv::depth), obj::o_transition);
    F.on(t).set(v::target, rm::KeyMap);
}
