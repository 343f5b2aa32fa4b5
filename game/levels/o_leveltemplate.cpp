// o_leveltemplate: a level tile with an empty preview (the placeholder
// picture under the face).
#include "game/identity/identity.h"

GS_EVENT(o_leveltemplate, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_leveltemplate, Create, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_leveltemplate, Step, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_leveltemplate, Draw, 0) {
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, F.me(bv::x), F.me(bv::y), 1, 1, 0, -1, 1);
    F.call(bi::event_inherited);
}
