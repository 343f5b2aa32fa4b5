// o_settingsbackground: the black backdrop of the settings panel with its
// edge picture at the panel's right edge; it fades in while the panel is
// open and out while it is closed.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_settingsbackground, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_settingsbackground, Create, 0) { F.me(v::show) = 0; }

GS_EVENT(o_settingsbackground, Step, 0) {
    if (F.me(v::show))
        F.me(bv::image_alpha) = gs::min(F, 1, F.me(bv::image_alpha) + Val(0.05));
    else
        F.me(bv::image_alpha) = gs::max(F, 0, F.me(bv::image_alpha) - Val(0.05));
}

GS_EVENT(o_settingsbackground, Draw, 0) {
    F.script(krl_Script_shadermode, 0);
    gs::draw_set_alpha(F, F.me(bv::image_alpha));
    const Val h = F.call(bi::window_get_height);
    F.call(bi::gpu_set_alphatestenable, 0);
    F.call(bi::draw_rectangle_colour, Val(0) - F.me(bv::room_width) * Val(3), Val(0) - h, F.me(bv::x), h * Val(2), 0,
           0, 0, 0, 0);
    F.call(bi::gpu_set_alphatestenable, 1);
    F.script(krl_Script_shadermode, 1);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), F.me(bv::image_index), F.me(bv::x), F.me(bv::room_height) * Val(0.5),
                        1, h / F.me(bv::sprite_height) / F.g(v::scale) * Val(1.25), 0, -1, F.me(bv::image_alpha));
    gs::draw_set_alpha(F, 1);
}
