// o_tutorialcolorcontroller: the controller of the tutorial's colour stage
// (stage 3 on), the colour-contrast puzzle on the tutorial's own figures
// with nine candidates. Before stage 3 it removes itself, and with it every
// colour figure of the room.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_tutorialcolorcontroller, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_tutorialcolorcontroller, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::illusioninstance) = obj::o_colortut;
    F.me(v::stage) = F.g(v::points) / F.g(v::pointsperhit) + Val(1);
    if (F.me(v::stage) < 3) F.call(bi::instance_destroy);
    F.me(v::illusionsstart) = 9;
}

GS_EVENT(o_tutorialcolorcontroller, Destroy, 0) { F.call(bi::instance_destroy, F.me(v::illusioninstance)); }
