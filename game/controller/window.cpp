// Window scale, zoom and fullscreen (code/controller.def). The rooms are laid
// out for 1280 x 720; the controller's alarm chain 7 -> 9 -> 8 -> 10 (started
// by overwrite_scale) keeps the window, the camera of view 0, the
// application surface and the GUI layer in step with the real window and
// the zoom setting.
#include "game/identity/identity.h"

using gs::Val;

namespace {

// The scale snapped down to a multiple of 0.05 (a remainder that is 0.05
// within the epsilon is a multiple seen through rounding).
Val SnapDown(const Val& scale) {
    const Val r = scale % 0.05;
    if (r != 0.05) return scale - r;
    return scale;
}

}  // namespace

// calculate_scale([snap]): the fitting scale of the settled window size
// against the base size (1 in compatible mode), snapped down to 0.05 when
// asked.
GS_SCRIPT(calculate_scale) {
    Val xs = 1, ys = 1;
    if (!F.g(v::compatiblescale)) {
        xs = F.on(obj::o_KESTRAVO).get(v::targetwidth) / 1280;
        ys = F.on(obj::o_KESTRAVO).get(v::targetheight) / 720;
    }
    Val scale = gs::min(F, xs, ys);
    if (F.argc() > 0 && F.arg(0)) scale = SnapDown(scale);
    return F.ret(scale);
}

// calculate_zoomscale(z): a fitting scale above 1 is traded for
// magnification by the zoom fraction; the result is snapped down to 0.05.
GS_SCRIPT(calculate_zoomscale) {
    Val s = F.script(krl_Script_calculate_scale);
    if (s > 1) s = 1 + (s - 1) * F.arg(0);
    return F.ret(SnapDown(s));
}

// overwrite_scale(delay): the window correction in `delay` steps; the later
// stages of a running chain are cancelled.
GS_SCRIPT(overwrite_scale) {
    for (auto _ : F.with(obj::o_KESTRAVO)) {
        F.me(bv::alarm, 7) = F.arg(0);
        F.me(bv::alarm, 8) = -1;
        F.me(bv::alarm, 9) = -1;
        F.me(bv::alarm, 10) = -1;
    }
}

// The GUI layer 1:1 over the whole window, shifted by half a pixel along an
// odd settled dimension.
GS_SCRIPT(rescale_ui) {
    Val xo = 0, yo = 0;
    if (!F.script(krl_Script_even, F.on(obj::o_KESTRAVO).get(v::targetwidth))) xo = -0.5;
    if (!F.script(krl_Script_even, F.on(obj::o_KESTRAVO).get(v::targetheight))) yo = -0.5;
    F.call(bi::display_set_gui_maximize, 1, 1, xo, yo);
}

// Fullscreen, or back to a centred 1280 x 720 window; `fullscreen` on the
// caller says which. The window correction follows in 15 steps.
GS_SCRIPT(toggle_fullscreen) {
    if (F.call(bi::window_get_fullscreen)) {
        F.call(bi::window_set_fullscreen, 0);
        F.me(v::fullscreen) = 0;
        F.call(bi::window_set_size, 1280, 720);
        F.call(bi::window_set_position, F.call(bi::display_get_width) / 2 - 640,
               F.call(bi::display_get_height) / 2 - 360);
    } else {
        F.call(bi::window_set_fullscreen, 1);
        F.call(bi::window_set_size, F.call(bi::display_get_width), F.call(bi::display_get_height));
        F.me(v::fullscreen) = 1;
    }
    F.script(krl_Script_overwrite_scale, 15);
}

// Never in a browser here.
GS_SCRIPT(inbrowser) { return F.ret(0); }
