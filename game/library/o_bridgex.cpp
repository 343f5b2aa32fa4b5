// o_bridgex (parent of o_bridgey and o_bridgez): plays its animation once and
// rests on the last frame; in debug mode a right click removes it.
#include "game/identity/identity.h"

GS_EVENT(o_bridgex, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_bridgex, Create, 0) { F.me(bv::image_speed) = 0.2; }

// Right Released.
GS_EVENT(o_bridgex, RightReleased) {
    if (F.g(v::debug)) F.call(bi::instance_destroy);
}

// Animation End: stop on the last frame instead of looping.
GS_EVENT(o_bridgex, AnimationEnd) {
    F.me(bv::image_index) = F.me(bv::image_number) - 1;
    F.me(bv::image_speed) = 0;
}
