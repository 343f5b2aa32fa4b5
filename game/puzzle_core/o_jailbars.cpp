// o_jailbars: a tiled image of bars, tinted dark grey, on a layer of its
// own above the puzzle, drifting slowly sideways so that what the bars hide
// keeps changing. It draws nothing itself; it takes no input and leaves the
// puzzle alone. The layer ends with the room.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_jailbars, PreCreate, 0) { F.call(bi::event_inherited); }

// The layer and its tiled background; the drift direction is drawn once,
// from the seeded sequence.
GS_EVENT(o_jailbars, Create, 0) {
    F.me(v::newlayer) = F.call(bi::layer_create, -1000, lay::TEMP_LAYER_JAILBARS);
    F.me(v::bg) = F.call(bi::layer_background_create, F.me(v::newlayer), spr::spr_jailbars);
    F.call(bi::layer_background_htiled, F.me(v::bg), 1);
    F.call(bi::layer_background_vtiled, F.me(v::bg), 1);
    F.call(bi::layer_background_blend, F.me(v::bg), 2236962);
    F.call(bi::layer_background_alpha, F.me(v::bg), 1);
    F.me(v::xx) = 0;
    F.me(v::xdir) = F.script(krl_Script_schoose, -1, 1) * Val(0.2);
    F.me(v::w) = F.call(bi::sprite_get_width, spr::spr_jailbars);
    F.me(bv::alarm, 0) = 2;
}

// Every 2 steps the layer moves by the drift; a whole tile is taken off
// again, which the repeating image does not show.
GS_EVENT(o_jailbars, Alarm, 0) {
    F.me(v::xx) += F.me(v::xdir);
    F.call(bi::layer_x, F.me(v::newlayer), F.me(v::xx));
    if (F.me(v::xx) >= F.me(v::w))
        F.me(v::xx) -= F.me(v::w);
    else if (F.me(v::xx) <= -F.me(v::w))
        F.me(v::xx) += F.me(v::w);
    F.me(bv::alarm, 0) = 2;
}

// After the win the bars fade to a floor; nothing raises them again.
GS_EVENT(o_jailbars, Step, 0) {
    if (F.g(v::won)) {
        const Val alpha = F.call(bi::layer_background_get_alpha, F.me(v::bg));
        F.call(bi::layer_background_alpha, F.me(v::bg), gs::max(F, 0.2, alpha - Val(0.05)));
    }
}
