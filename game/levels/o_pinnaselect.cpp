// o_pinnaselect: the watercolour tile in the level select: five black
// vertical stripes with grey fringes, crossed by three grey bars, the
// stripes slowly widening and narrowing.
#include "game/identity/identity.h"

using gs::Val;

// Draws the tile as its sprite frame 3, then five stripes and three horizontal bars, all inside
// the clip shader. Stripe width comes from innerwdt, and the fringe and bar colour and alpha come
// from image_blend and alph, all set in Create. Step moves the phase wdtsin and rebuilds innerwdt,
// so Draw only reads state. The parent event runs first everywhere except Draw, where it runs last
// so its drawing lies on top.
GS_EVENT(o_pinnaselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_pinnaselect, Create, 0) {
    F.call(bi::event_inherited);
    F.me(bv::image_blend) = k::c_gray;
    F.me(v::alph) = 1;
    F.me(v::innerwdt) = 0.4;
    F.me(v::wdtsin) = 0;
    if (F.script(krl_Script_difficulty, 4)) F.me(v::wdtsin) = F.script(krl_Script_srandom, 6);
}

// The width pulse: 0.4 + 0.2 x (sin(phase) - sin(start phase)).
GS_EVENT(o_pinnaselect, Step, 0) {
    F.call(bi::event_inherited);
    // Taking out the old sine term before adding the new one keeps innerwdt an offset from its
    // Create value instead of letting it pile up.
    F.me(v::innerwdt) = F.me(v::innerwdt) - Val(0.2) * F.call(bi::sin, F.me(v::wdtsin));
    F.me(v::wdtsin) = F.me(v::wdtsin) + Val(0.01);
    F.me(v::innerwdt) = F.me(v::innerwdt) + Val(0.2) * F.call(bi::sin, F.me(v::wdtsin));
}

GS_EVENT(o_pinnaselect, Draw, 0) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, x, y, 1, 1, 0, -1, 1);
    F.script(krl_Script_scr_applyclipshader);
    const Val sw = F.me(bv::sprite_width), sh = F.me(bv::sprite_height);
    const Val left = F.call(bi::round, x - sw * Val(0.5)), top = F.call(bi::round, y - sh * Val(0.5));
    const Val blend = F.me(bv::image_blend), alph = F.me(v::alph), inner = F.me(v::innerwdt);
    const Val w = F.call(bi::round, sw / Val(5));
    for (int32_t j = 0; j < 5; ++j) {
        gs::draw_set_alpha(F, alph);
        gs::draw_set_colour(F, blend);
        // The fringe is 0.05 column wider on each side and is drawn first, so the black stripe
        // covers its middle; with w = 20, j = 1 and inner 0.4 it spans 19 to 29 from left.
        gs::draw_rectangle(F, left + (Val(j) - Val(0.05)) * w, top, left + (Val(j) + inner + Val(0.05)) * w,
                           top + sh, gs::b(false));
        gs::draw_set_colour(F, 0);
        // Alpha goes back to 1 so the black stripe is opaque whatever alph is.
        gs::draw_set_alpha(F, 1);
        gs::draw_rectangle(F, left + Val(j) * w, top, left + (Val(j) + inner) * w, top + sh, gs::b(false));
    }
    const Val w3 = sw / Val(3);
    for (int32_t k = 0; k < 3; ++k) {
        gs::draw_set_colour(F, blend);
        gs::draw_set_alpha(F, alph);
        // Each bar fills 0.4 to 0.6 of its third of the height.
        gs::draw_rectangle(F, left, top + (Val(k) + Val(0.4)) * w3, left + sw, top + (Val(k) + Val(0.6)) * w3,
                           gs::b(false));
    }
    F.call(bi::event_inherited);
}
