// o_creditstoggle: the credits button of the title menu. It opens the
// credits right of the level grid, changes the music and, five steps later,
// shows the back button that leads out of them.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_creditstoggle, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_creditstoggle, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::leftoverwrite) = obj::o_fullscreentoggle;
    F.me(v::upoverwrite) = obj::o_keymapredirect;
}

GS_EVENT(o_creditstoggle, Draw, 0) {
    if (F.g(v::ui) == Val(1)) F.script(krl_Script_draw_settingicon, 4);
}

GS_EVENT(o_creditstoggle, LeftReleased) {
    if (!F.me(bv::visible) || F.me(bv::y) != F.me(bv::ystart) || F.script(krl_Script_transition_active) > Val(0.5) ||
        !F.me(v::i_held))
        return;
    if (F.script(krl_Script_menustate) != Val(0)) return;
    F.call(bi::event_user, 0);
    F.script(krl_Script_sound_pitch, snd::snd_drawer, 0, 1.1, 1);
}

// User event 0: open the credits (the level select raises it itself after
// the final level).
GS_EVENT(o_creditstoggle, User, 0) {
    F.script(krl_Script_menustate, 2);
    const Val start = F.on(obj::o_credits).get(bv::ystart);
    F.on(obj::o_credits).set(bv::y, start);
    F.on(obj::o_credits).set(v::show, 1);
    F.me(bv::alarm, 0) = 5;
    F.script(krl_Script_scr_queuemusic, 1.5, 13);
    F.on(obj::o_levelselect).set(v::camtarget, 1280);
}

// Alarm 0: the back button, unless the credits closed meanwhile.
GS_EVENT(o_creditstoggle, Alarm, 0) {
    if (F.script(krl_Script_menustate) != Val(2)) return;
    F.on(obj::o_backbutton).set(bv::visible, 1);
    if (F.on(obj::o_backbutton).get(v::i_mouseover)) F.script(krl_Script_addcursorhover);
}
