// o_flashlight: darkens the whole view but a window that wanders along the
// flashlight path on its own; the player sees only what the light passes
// over. The window's shape is global flashlight_mask (kept by the game
// controller), laid centred on the instance through the clip shader. It
// takes no input and leaves the puzzle alone.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_flashlight, PreCreate, 0) { F.call(bi::event_inherited); }

// Along the path at 2 pixels per step, carrying on past its end, from a
// seeded random point of it; the overlay at half alpha.
GS_EVENT(o_flashlight, Create, 0) {
    F.call(bi::path_start, pth::pth_flashlight, 2, 2, 1);
    F.me(bv::path_position) = F.script(krl_Script_srandom, 1);
    F.me(bv::image_alpha) = 0.5;
}

// With several flashlights each overlay settles lighter; after the win the
// overlay lightens to a floor.
GS_EVENT(o_flashlight, Step, 0) {
    if (!F.g(v::won) && F.call(bi::instance_number, obj::o_flashlight) > 1)
        F.me(bv::image_alpha) = gs::max(F, 0.35, F.me(bv::image_alpha) - Val(0.05));
    if (F.g(v::won)) F.me(bv::image_alpha) = gs::max(F, 0.2, F.me(bv::image_alpha) - Val(0.1));
}

// One black rectangle from minus one to plus two surface sizes covers the
// view wherever the camera is; the clip shader leaves the mask's window
// uncovered.
GS_EVENT(o_flashlight, Draw, 0) {
    gs::draw_set_colour(F, k::c_black);
    gs::draw_set_alpha(F, F.me(bv::image_alpha));
    const Val w = F.call(bi::surface_get_width, F.me(bv::application_surface));
    const Val h = F.call(bi::surface_get_height, F.me(bv::application_surface));
    F.me(v::clip_x) = F.call(bi::round, F.me(bv::x));
    F.me(v::clip_y) = F.call(bi::round, F.me(bv::y));
    F.script(krl_Script_scr_applyclipshader, 1, F.g(v::flashlight_mask));
    gs::draw_rectangle(F, -w, -h, w * Val(2), h * Val(2), 0);
    F.script(krl_Script_shadermode, 1);
}
