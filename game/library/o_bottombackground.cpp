// o_bottombackground: a black band 1280 wide and 719 high starting at its y,
// and its sprite over it.
#include "game/identity/identity.h"

GS_EVENT(o_bottombackground, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_bottombackground, Draw, 0) {
    F.script(krl_Script_shadermode, 0);
    gs::draw_set_colour(F, 0);
    gs::draw_rectangle(F, F.me(bv::x), F.me(bv::y), F.me(bv::x) + 1280, F.me(bv::y) + 719, 0);
    F.script(krl_Script_shadermode, 1);
    gs::draw_self(F);
}
