// o_hermannbrighttest: a sample of the Hermann grid's faker: a crossing of
// the grid with the dot drawn at the opacity the faker has at the current
// difficulty multiplier, followed live.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_hermannbrighttest, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_hermannbrighttest, Draw, 0) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    gs::draw_sprite(F, spr::spr_hermannbrighttest, 0, x, y);
    gs::draw_set_alpha(F, Val(0.35) * F.g(v::diffmultiplier));
    gs::draw_sprite(F, spr::spr_scintdot, 0, x + Val(92), y + Val(93));
    gs::draw_set_alpha(F, 1);
}
