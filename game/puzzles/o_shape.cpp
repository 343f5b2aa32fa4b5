// o_shape: one white 200 x 200 square of the tutorial's shapes stages. The
// faker is a circle in stage 1 and a rounded square in stage 2. After the
// win the plain squares fade to half strength around the faker.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"

using gs::Val;

GS_EVENT(o_shape, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_shape, Create, 0) {
    F.call(bi::event_inherited);
    gk::SetHitBox(F, hitbox::o_shape);
    F.me(v::shape) = 0;
    F.me(v::stage) = F.g(v::points) / F.g(v::pointsperhit) + Val(1);
    F.me(v::number_x) = 150;
    F.me(v::number_y) = 150;
}

GS_EVENT(o_shape, Step, 0) {
    F.call(bi::event_inherited);
    if (F.g(v::won) && F.me(v::shape) == 0 && F.me(bv::image_alpha) > 0.5) F.me(bv::image_alpha) -= 0.05;
}

// Picked: a hit on the faker.
GS_EVENT(o_shape, User, 0) {
    F.script(krl_Script_scr_validate, F.me(bv::mouse_x), F.me(bv::mouse_y), F.me(v::shape));
}

// One copy, always at the square's own place.
GS_EVENT(o_shape, User, 1) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    F.script(krl_Script_shadermode, 0);
    gs::draw_set_alpha(F, F.me(bv::image_alpha));
    gs::draw_set_colour(F, k::c_white);
    if (F.me(v::shape) == 1) {
        if (F.me(v::stage) == 1)
            F.call(bi::draw_circle, x + Val(100), y + Val(100), 100, gs::b(false));
        else if (F.me(v::stage) == 2)
            F.call(bi::draw_roundrect_ext, x, y, x + Val(200), y + Val(200), 45, 45, gs::b(false));
    } else {
        gs::draw_rectangle(F, x, y, x + Val(200), y + Val(200), gs::b(false));
    }
    F.script(krl_Script_shadermode, 1);
    gs::draw_set_alpha(F, 1);
}
