// o_tutorialmousehint: the tutorial's animated hint for picking with the
// pointer. Shown only before the first point of the tutorial; the
// engine draws its sprite.
#include "game/identity/identity.h"

GS_EVENT(o_tutorialmousehint, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_tutorialmousehint, Create, 0) {
    F.me(bv::image_speed) = 0.2;
    if (F.g(v::points) != 0) F.me(bv::visible) = gs::b(false);
}
