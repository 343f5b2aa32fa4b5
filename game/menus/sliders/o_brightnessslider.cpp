// o_brightnessslider: the brightness slider of the settings panel. Its value
// maps onto -factor..+factor (0.05, widened to 0.1 by a long hold at an end
// on the level select, or at once when the stored brightness lies beyond).
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_brightnessslider, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_brightnessslider, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::slidersprite) = spr::spr_brightnessknob;
    F.me(v::presprite) = 0;
    F.me(v::heldtimer) = 0;
    F.me(v::factor) = 0.05;
    F.me(v::upperthreshold) = 0.666666666666667;
    F.me(v::lowerthreshold) = 0.333333333333333;
    F.me(v::largefactor) = 0.1;
    const Val b = F.g(v::brightness);
    if (b < Val(0) - F.me(v::factor) || b > F.me(v::factor)) F.me(v::factor) = F.me(v::largefactor);
    F.me(v::percent) = (b + F.me(v::factor)) * (Val(0.5) / F.me(v::factor));
}

GS_EVENT(o_brightnessslider, User, 0) {
    F.call(bi::event_inherited);
    F.g(v::brightness) = F.me(v::percent) * F.me(v::factor) * Val(2) - F.me(v::factor);
}

GS_EVENT(o_brightnessslider, Step, 0) {
    F.call(bi::event_inherited);
    if (!F.me(bv::visible)) return;
    const Val b = F.g(v::brightness);
    if (b > Val(0.0005))
        F.me(v::text) = Val("+") + F.call(bi::string_format, b * Val(10), 1, 2);
    else if (b < Val(-0.0005))
        F.me(v::text) = F.call(bi::string_format, b * Val(10), 1, 2);
    else
        F.me(v::text) = "0.00";
    const Val p = F.me(v::percent);
    if (F.me(v::i_held) && F.me(bv::room) == Val(rm::LevelSelect) && (p == Val(0) || p == Val(1))) {
        if (F.me(v::heldtimer) > Val(300) && F.me(v::factor) != F.me(v::largefactor)) {
            F.me(v::factor) = F.me(v::largefactor);
            F.script(krl_Script_sound_pitch, snd::snd_miss, 0);
            F.call(bi::event_user, 0);
        } else {
            F.me(v::heldtimer) += 1;
        }
    } else {
        F.me(v::heldtimer) = 0;
    }
}
