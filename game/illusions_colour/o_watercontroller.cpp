// o_watercontroller: the watercolour puzzle's controller. It sets the
// room's light or dark grey background and gives the figures, in order,
// red fringes with horizontal stripes and green fringes with vertical ones
// in turn; with the hue distraction every fringe colour is turned by one
// seeded offset. The faker only gets its flag: the figure draws its real,
// faint wash itself.
#include "game/identity/identity.h"
#include "game/library/motion.h"

using gs::Val;

GS_EVENT(o_watercontroller, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_watercontroller, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::illusioninstance) = obj::o_watercolor;
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 1, 14);
    // Drawn at every room start, whatever the difficulty.
    F.me(v::coloroff) = F.script(krl_Script_srandom, 255);
    F.script(krl_Script_set_bg_color, F.g(v::darkmode) ? Val(2236962) : Val(14540253));
}

GS_EVENT(o_watercontroller, Step, 0) { F.call(bi::event_inherited); }

// Shapes the figure in ins (position i).
GS_EVENT(o_watercontroller, User, 0) {
    const Val ins = F.me(v::ins);
    if (F.script(krl_Script_even, F.me(v::i))) {
        F.on(ins).set(bv::image_blend, 255);
        if (!F.script(krl_Script_difficulty, 3)) F.on(ins).set(v::horizontal, 1);
    } else {
        F.on(ins).set(bv::image_blend, 32768);
    }
    if (F.me(v::faker)) F.on(ins).set(v::faker, 1);
    if (F.script(krl_Script_difficulty, 2)) {
        const Val blend = F.on(ins).get(bv::image_blend);
        Val h = F.call(bi::color_get_hue, blend) + F.me(v::coloroff);
        if (h >= 255) h = h - Val(255);
        F.on(ins).set(bv::image_blend, F.call(bi::make_color_hsv, h, F.call(bi::color_get_saturation, blend),
                                               F.call(bi::color_get_value, blend)));
    }
}
