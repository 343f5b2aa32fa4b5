// o_ripple: the click ripple; plays its animation once (two frames a step)
// and removes itself. Unseen while the automated tester plays.
#include "game/identity/identity.h"

GS_EVENT(o_ripple, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_ripple, Create, 0) {
    F.me(bv::image_speed) = 2;
    if (F.script(krl_Script_is_autoplaying)) F.me(bv::visible) = 0;
}

GS_EVENT(o_ripple, Draw, 0) {
    F.script(krl_Script_shadermode, 1);
    gs::draw_self(F);
}

// Animation End.
GS_EVENT(o_ripple, AnimationEnd) { F.call(bi::instance_destroy); }
