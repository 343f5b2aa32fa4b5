// o_colortut: the colour-contrast figure of the tutorial. Its surround
// grows with the tutorial's stage: none in stage 3 (the bare inner squares
// show the faker's grey plainly), then small, larger and full.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_colortut, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_colortut, Create, 0) {
    F.call(bi::event_inherited);
    F.me(bv::image_speed) = 0;
    F.me(v::stage) = F.g(v::points) / F.g(v::pointsperhit) + Val(1);
    const Val stage = F.me(v::stage);
    if (stage == 3)
        F.me(v::borderscale) = 0;
    else if (stage == 4)
        F.me(v::borderscale) = 0.7;
    else if (stage == 5)
        F.me(v::borderscale) = 0.8;
    else if (stage == 6)
        F.me(v::borderscale) = 1.0;
}
