// o_softtransition: a black veil of at most 30 % over the screen while the
// window scale changes; the game controller removes it.
#include "game/identity/identity.h"

GS_EVENT(o_softtransition, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_softtransition, Create, 0) { F.me(v::alph) = 0; }

GS_EVENT(o_softtransition, Step, 0) { F.me(v::alph) = gs::min(F, F.me(v::alph) + gs::Val(0.1), 0.3); }

GS_EVENT(o_softtransition, DrawGuiEnd) {
    gs::draw_set_alpha(F, F.me(v::alph));
    const gs::Val cam = F.me(bv::view_camera, 0);
    F.call(bi::draw_rectangle_colour, F.call(bi::camera_get_view_x, cam) - gs::Val(1),
           F.call(bi::camera_get_view_y, cam) - gs::Val(1), F.call(bi::display_get_gui_width) + gs::Val(1),
           F.call(bi::display_get_gui_height) + gs::Val(1), k::c_black, k::c_black, k::c_black, k::c_black, 0);
    gs::draw_set_alpha(F, 1);
}
