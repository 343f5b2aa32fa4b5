// settingsmenu(show): shows (1) or hides (0) every item of the settings
// panel and its backdrop, and takes the level-select widgets out of the
// focus navigation while the panel is open.
#include "game/identity/identity.h"

using gs::Val;

GS_SCRIPT(settingsmenu) {
    const Val show = F.arg(0);
    const int32_t items[] = {obj::o_baseslider,       obj::o_cursortoggle, obj::o_numbertoggle,
                             obj::o_ebbinghaus,       obj::o_colorparent,  obj::o_brightnessguide,
                             obj::o_circle,           obj::o_hermannbrighttest, obj::o_deletebutton,
                             obj::o_darkmodetoggle,   obj::o_unlockalltoggle, obj::o_audiotoggle};
    for (const int32_t item : items) F.on(item).set(bv::visible, show);
    F.on(obj::o_settingsbackground).set(v::show, show);
    for (Val i = 0; i != F.call(bi::instance_number, obj::o_levelsparent); i += 1) {
        const Val inst = F.call(bi::instance_find, obj::o_levelsparent, i);
        if (F.call(bi::variable_instance_exists, inst, "target") && F.on(inst).get(v::target) > Val(0))
            F.on(inst).set(v::unfocusable, show);
    }
    F.on(obj::o_creditstoggle).set(v::unfocusable, show);
    F.on(obj::o_close).set(v::unfocusable, show);
    if (F.call(bi::instance_exists, obj::o_normalmode)) {
        F.on(obj::o_normalmode).set(v::unfocusable, show);
        F.on(obj::o_endlessmode).set(v::unfocusable, show);
    }
}
