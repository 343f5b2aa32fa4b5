// o_movingring: a ring image gliding over the puzzle along the rings' path,
// in front of the figures; the controller runs two at once from their own
// random points. It takes no input and leaves the puzzle alone.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_movingring, PreCreate, 0) { F.call(bi::event_inherited); }

// Along the path at 1.5 pixels per step, carrying on past its end, from a
// seeded random point of it; the image does not animate.
GS_EVENT(o_movingring, Create, 0) {
    F.call(bi::path_start, pth::pth_rings, 1.5, 2, 1);
    F.me(bv::path_position) = F.script(krl_Script_srandom, 1);
    F.me(bv::image_alpha) = 1;
    F.me(bv::image_speed) = 0;
}

// After the win the ring fades by 0.1 a step down to 0.2 (equal within the
// epsilon stops it) and crawls on slowly.
GS_EVENT(o_movingring, Step, 0) {
    if (F.g(v::won) && F.me(bv::image_alpha) > 0.2) {
        F.me(bv::image_alpha) -= 0.1;
        F.me(bv::path_speed) = 0.1;
    }
}

// The ring at the nearest whole pixel, in the standard shader.
GS_EVENT(o_movingring, Draw, 0) {
    F.script(krl_Script_shadermode, 1);
    gs::draw_set_colour(F, k::c_black);
    gs::draw_set_alpha(F, F.me(bv::image_alpha));
    gs::draw_sprite(F, F.me(bv::sprite_index), F.me(bv::image_index), F.call(bi::round, F.me(bv::x)),
                    F.call(bi::round, F.me(bv::y)));
}
