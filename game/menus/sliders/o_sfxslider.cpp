// o_sfxslider: the sound-effects volume slider of the settings panel. It
// stores and applies the volume on every change (snapped to the default
// within 0.01), plays a sample at most once a second, and a long hold at
// full volume on the level select switches the alternative sound set on.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_sfxslider, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_sfxslider, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::percent) = F.g(v::set_sfxvolume);
    F.me(v::slidersprite) = spr::spr_sfxknob;
    F.me(v::leftoverwrite) = obj::o_audiotoggle;
    F.me(v::rightoverwrite) = obj::o_backbutton;
    F.me(v::heldtimer) = 0;
}

GS_EVENT(o_sfxslider, User, 0) {
    F.call(bi::event_inherited);
    Val value = F.me(v::percent);
    const Val def = F.me(v::defaultthreshold);
    if (value >= def - Val(0.01) && value <= def + Val(0.01)) value = def;
    F.g(v::set_sfxvolume) = value;
    F.script(krl_Script_apply_sfx, value);
    if (F.me(bv::alarm, 0) == Val(-1)) {
        F.script(krl_Script_sound_pitch, snd::snd_hit1, 0, 1);
        F.me(bv::alarm, 0) = 60;
    }
}

// Alarm 0 only counts down: while it runs the sample stays quiet.
GS_EVENT(o_sfxslider, Alarm, 0) {}

GS_EVENT(o_sfxslider, Step, 0) {
    F.call(bi::event_inherited);
    if (!F.me(bv::visible)) return;
    F.me(v::text) = F.call(bi::string, F.call(bi::round, F.g(v::set_sfxvolume) * Val(100))) + Val("%");
    if (F.me(v::i_held) && F.me(bv::room) == Val(rm::LevelSelect) && F.me(v::percent) == Val(1)) {
        if (F.me(v::heldtimer) > Val(300) && !F.g(v::fartmode)) {
            F.g(v::fartmode) = 1;
            F.script(krl_Script_sound_pitch, snd::snd_altclick1, 0);
            F.call(bi::event_user, 0);
        } else {
            F.me(v::heldtimer) += 1;
        }
    } else {
        F.me(v::heldtimer) = 0;
    }
}
