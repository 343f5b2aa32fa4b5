// o_close: the quit button of the title menu. It ends the game through a
// room transition that fades the music out, or leaves the credits while
// they are shown.
#include "game/identity/identity.h"
#include "game/library/game_constants.h"

using gs::Val;

GS_EVENT(o_close, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_close, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::leftoverwrite) = obj::o_creditstoggle;
    F.me(v::rightoverwrite) = F.me(bv::id);
}

GS_EVENT(o_close, Draw, 0) {
    if (F.g(v::ui) != Val(1)) return;
    F.me(v::baseicon) = 8;
    F.script(krl_Script_draw_settingicon, F.me(v::baseicon) + F.script(krl_Script_in_focus));
}

GS_EVENT(o_close, LeftReleased) {
    if (!F.me(bv::visible) || F.script(krl_Script_menustate) == Val(1) || F.me(bv::y) != F.me(bv::ystart) ||
        F.script(krl_Script_transition_active) > Val(0.5) || !F.me(v::i_held))
        return;
    if (F.script(krl_Script_menustate) == Val(2)) {
        F.script(krl_Script_creditsend);
        return;
    }
    const Val t = F.call(bi::instance_create_depth, 0, 0, F.on(obj::o_KESTRAVO).get(bv::depth), obj::o_transition);
    F.on(t).set(v::target, trans::EndGame);
    F.on(t).set(v::freeze, 75);
    F.call(bi::audio_sound_gain, F.on(obj::o_KESTRAVO).get(v::audioinst), 0, 1000);
}
