// o_settingstoggle: the settings button of the level select. It opens the
// settings panel left of the level grid and closes it again, saving the
// settings. Until the panel has been opened once a marker asks for a visit;
// afterwards a badge shows a difficulty far from the usual.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_settingstoggle, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_settingstoggle, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::img) = 0;
    F.script(krl_Script_settingsmenu, 0);
    F.me(v::rightoverwrite) = obj::o_keymapredirect;
}

GS_EVENT(o_settingstoggle, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::img) += 0.2;
}

GS_EVENT(o_settingstoggle, Draw, 0) {
    if (F.g(v::ui) != Val(1)) return;
    F.script(krl_Script_draw_settingicon, 5);
    const Val x = F.me(bv::x);
    const Val y = F.me(bv::y);
    if (!F.g(v::visitedsettings)) {
        gs::draw_sprite(F, spr::spr_settingsmarker, F.call(bi::floor, F.me(v::img)), x + Val(12), y + Val(12));
    } else if (F.g(v::diffmultiplier) < Val(1.1)) {
        gs::draw_sprite_ext(F, spr::spr_difficultybadge, 0, x + Val(16), y + Val(20), 1, 1, 0, -1, 1);
    } else if (F.g(v::diffmultiplier) > Val(1.4)) {
        gs::draw_sprite_ext(F, spr::spr_difficultybadge, 2, x + Val(16), y + Val(20), 1, 1, 0, -1, 1);
    }
}

// Left released on the button (or the select action on it): open or close.
GS_EVENT(o_settingstoggle, LeftReleased) {
    if (!F.me(bv::visible) || F.me(bv::y) != F.me(bv::ystart) || F.script(krl_Script_transition_active) > Val(0.5) ||
        !F.me(v::i_held))
        return;
    const Val state = F.script(krl_Script_menustate);
    if (state == Val(1)) {
        F.script(krl_Script_menustate, 0);
        F.on(obj::o_backbutton).set(bv::visible, 0);
        F.script(krl_Script_sound_pitch, snd::snd_drawer, 0, 0.9, 1);
        F.script(krl_Script_save);
        F.on(obj::o_levelselect).set(v::camtarget, 0);
        F.script(krl_Script_settingsmenu, 0);
        F.script(krl_Script_move_focus, F.me(bv::id));
    } else if (state == Val(0)) {
        F.script(krl_Script_menustate, 1);
        F.on(obj::o_credits).set(bv::y, F.on(obj::o_credits).get(bv::ystart));
        F.on(obj::o_backbutton).set(bv::visible, 1);
        F.script(krl_Script_sound_pitch, snd::snd_drawer, 0, 1.1, 1);
        if (F.on(obj::o_backbutton).get(v::i_mouseover)) F.script(krl_Script_addcursorhover);
        F.g(v::visitedsettings) = 1;
        F.on(obj::o_levelselect).set(v::camtarget, -1280);
        F.script(krl_Script_settingsmenu, 1);
        F.script(krl_Script_move_focus, F.me(bv::id));
    }
}
