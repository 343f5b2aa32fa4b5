// o_circle: a disc of radius 100 in its blend colour with a text label (txt)
// below its centre, black with a white outline.
#include "game/identity/identity.h"

GS_EVENT(o_circle, PreCreate, 0) {
    F.call(bi::event_inherited);
    F.me(v::txt) = "";
}

GS_EVENT(o_circle, Create, 0) {
    F.me(bv::image_alpha) = 1;
    F.me(bv::image_blend) = k::c_white;
}

GS_EVENT(o_circle, Draw, 0) {
    F.script(krl_Script_shadermode, 0);
    gs::draw_set_alpha(F, F.me(bv::image_alpha));
    F.call(bi::draw_circle_color, F.me(bv::x), F.me(bv::y), 100, F.me(bv::image_blend), F.me(bv::image_blend), 0);
    gs::draw_set_alpha(F, 1);
    F.script(krl_Script_shadermode, 1);
    F.call(bi::draw_set_halign, k::fa_center);
    F.script(krl_Script_drawtxtoutline, F.me(bv::x), F.me(bv::y) + 60, F.me(v::txt), k::c_white);
    F.call(bi::draw_text_color, F.me(bv::x), F.me(bv::y) + 60, F.me(v::txt), 0, 0, 0, 0, 1);
}
