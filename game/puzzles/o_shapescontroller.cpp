// o_shapescontroller: the controller of the tutorial's first two stages,
// the shapes puzzle. The stage follows from the points won in the tutorial:
// stage 1 has one candidate only (the faker, drawn as a circle), stage 2
// nine (the faker a rounded square); from stage 3 on the shapes give way to
// the colour stage, and this controller removes them and itself.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_shapescontroller, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_shapescontroller, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::illusioninstance) = obj::o_shape;
    F.me(v::stage) = F.g(v::points) / F.g(v::pointsperhit) + Val(1);
    if (F.me(v::stage) >= 3) {
        F.call(bi::instance_destroy, obj::o_shape);
        F.call(bi::instance_destroy);
    }
    F.me(v::illusionsstart) = 9;
    if (F.g(v::points) == 0) F.me(v::illusionsstart) = 1;
}

// The faker shows the stage's other shape.
GS_EVENT(o_shapescontroller, User, 0) {
    if (F.me(v::faker)) F.on(F.me(v::ins)).set(v::shape, 1);
}
