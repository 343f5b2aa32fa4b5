// o_musicslider: the music volume slider of the settings panel. It stores
// and applies the volume on every change; a pointer within 0.01 of the
// default stores the default.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_musicslider, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_musicslider, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::percent) = F.g(v::set_musicvolume);
    F.me(v::slidersprite) = spr::spr_musicknob;
    F.me(v::leftoverwrite) = obj::o_audiotoggle;
    F.me(v::rightoverwrite) = obj::o_backbutton;
}

GS_EVENT(o_musicslider, User, 0) {
    F.call(bi::event_inherited);
    Val value = F.me(v::percent);
    const Val def = F.me(v::defaultthreshold);
    if (F.me(v::i_mouseover) && value >= def - Val(0.01) && value <= def + Val(0.01)) value = def;
    F.g(v::set_musicvolume) = value;
    F.script(krl_Script_apply_music, value);
}

GS_EVENT(o_musicslider, Step, 0) {
    F.call(bi::event_inherited);
    if (!F.me(bv::visible)) return;
    F.me(v::text) = F.call(bi::string, F.call(bi::round, F.g(v::set_musicvolume) * Val(100))) + Val("%");
}
