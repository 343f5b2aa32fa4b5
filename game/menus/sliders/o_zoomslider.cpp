// o_zoomslider: the window zoom slider of the settings panel. Each change
// stores the zoom and has the controller resize the window a few steps
// later; two steps after the last change a changed window scale is covered
// with a soft transition. Shown only with the panel open on a display that
// allows a scale above 1; gone where the window cannot be scaled.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_zoomslider, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_zoomslider, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::percent) = F.g(v::zoompercentage);
    F.me(v::slidersprite) = spr::spr_zoomknob;
    F.me(v::defaultthreshold) = 0;
    F.me(v::lowerthreshold) = 0.05;
    if (F.script(krl_Script_inbrowser) > Val(0.5) || F.g(v::compatiblescale)) F.call(bi::instance_destroy);
    F.me(v::prevpercent) = F.me(v::percent);
    F.me(v::leftoverwrite) = obj::o_difficultyslider;
    F.me(v::rightoverwrite) = obj::o_backbutton;
}

GS_EVENT(o_zoomslider, User, 0) {
    F.call(bi::event_inherited);
    if (F.script(krl_Script_transition_active)) return;
    F.g(v::zoompercentage) = F.me(v::percent);
    F.script(krl_Script_overwrite_scale, 5);
    F.me(bv::alarm, 0) = 2;
}

GS_EVENT(o_zoomslider, Alarm, 0) {
    const Val before = F.script(krl_Script_calculate_zoomscale, F.me(v::prevpercent));
    const Val after = F.script(krl_Script_calculate_zoomscale, F.g(v::zoompercentage));
    F.call(bi::show_debug_message, Val("O:") + F.call(bi::string, F.me(v::prevpercent)) + Val(" N:") +
                                       F.call(bi::string, F.me(v::percent)));
    if (before != after) F.call(bi::instance_create_depth, 0, 0, -1000, obj::o_softtransition);
    F.me(v::prevpercent) = F.g(v::zoompercentage);
}

GS_EVENT(o_zoomslider, Step, 0) {
    F.call(bi::event_inherited);
    if (F.script(krl_Script_calculate_scale, 1) > Val(1) && F.script(krl_Script_menustate) == Val(1)) {
        F.me(bv::visible) = 1;
        if (F.script(krl_Script_in_focus) > Val(0.5) || F.me(v::i_held)) {
            const Val z = F.script(krl_Script_calculate_zoomscale, F.me(v::percent));
            F.me(v::lowerthreshold) = z == Val(1) ? Val(1) : Val(0);
            F.me(v::text) = Val("x") + F.call(bi::string_format, z, 1, 2);
        }
    } else {
        F.me(bv::visible) = 0;
        F.me(v::i_mouseover) = 0;
        F.me(v::i_held) = 0;
    }
}
