// o_tutorialkeyhint: the tutorial's animated hint for picking with the
// keyboard. Shown only before the first point of the tutorial; the
// engine draws its sprite.
#include "game/identity/identity.h"

GS_EVENT(o_tutorialkeyhint, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_tutorialkeyhint, Create, 0) {
    F.me(bv::image_speed) = 0.2;
    // A still picture in the key-map menu.
    if (F.me(bv::room) == rm::KeyMap) F.me(bv::image_speed) = 0;
    if (F.g(v::points) != 0) F.me(bv::visible) = gs::b(false);
}
