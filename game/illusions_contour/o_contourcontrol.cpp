// o_contourcontrol: the illusory-contour puzzle's controller. It names the
// figure object, paints the room in the subtle background grey and gives
// every figure its inner colour: the background grey itself, or for the
// faker a grey a few levels off. It owns the two notched discs the figures
// stamp at their corners, cached on two shared 128 x 128 surfaces (one for
// squares, one for triangles), and with distraction 4 opens and closes
// their mouths.
#include "game/identity/identity.h"
#include "game/library/motion.h"

using gs::Val;

namespace {

// The filled sweeps swing between these bounds under distraction 4.
constexpr int32_t kSweepLow = 225;
constexpr int32_t kSweepHigh = 315;

}  // namespace

GS_EVENT(o_contourcontrol, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_contourcontrol, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::illusioninstance) = obj::o_contourobject;
    F.me(v::basecolor) = F.script(krl_Script_cl_subtlebg);
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 1, 14);
    F.script(krl_Script_set_bg_color, F.script(krl_Script_cl_subtlebg));
    F.me(v::triopenedmouth) = 300;
    F.me(v::triopendir) = 1.5;
    F.me(v::squareopenedmouth) = 270;
    F.me(v::squareopendir) = 1.5;
    F.me(v::forceredraw) = 1;
}

// The figure in ins: every real figure's middle is the background grey; the
// faker's is lighter in the dark palette and darker in the light one.
GS_EVENT(o_contourcontrol, User, 0) {
    Val value = F.call(bi::color_get_value, F.me(v::basecolor));
    if (F.me(v::faker)) {
        const Val shift = Val(6) * F.g(v::diffmultiplier);
        value = F.g(v::darkmode) ? value + shift : value - shift;
    }
    F.on(F.me(v::ins)).set(v::innercolor, gs::make_colour_rgb(F, value, value, value));
}

GS_EVENT(o_contourcontrol, Step, 0) {
    F.call(bi::event_inherited);
    if (!F.script(krl_Script_difficulty, 4)) return;
    const auto swing = [&](gs::GameVar sweep, gs::GameVar dir) {
        F.me(sweep) += F.me(dir);
        if (F.me(sweep) > kSweepHigh || F.me(sweep) < kSweepLow) {
            F.me(sweep) = F.call(bi::clamp, F.me(sweep), kSweepLow, kSweepHigh);
            F.me(dir) = -F.me(dir).get();
        }
    };
    swing(v::triopenedmouth, v::triopendir);
    swing(v::squareopenedmouth, v::squareopendir);
}

// Draw Begin: the disc surfaces are ready before the figures draw. They are
// repainted when one was lost, at a controller's first frame and, while the
// mouths move, every frame.
GS_EVENT(o_contourcontrol, DrawBegin) {
    bool redraw = static_cast<bool>(F.script(krl_Script_difficulty, 4));
    const Val size = 128;
    if (!F.call(bi::surface_exists, F.g(v::square_pie_surface))) {
        F.g(v::square_pie_surface) = F.call(bi::surface_create, size, size);
        redraw = true;
    }
    if (!F.call(bi::surface_exists, F.g(v::tri_pie_surface))) {
        F.g(v::tri_pie_surface) = F.call(bi::surface_create, size, size);
        redraw = true;
    }
    if (!redraw && !F.me(v::forceredraw)) return;
    F.me(v::forceredraw) = 0;
    // Without blending the pie replaces the cleared pixels, alpha included.
    F.call(bi::gpu_set_blendenable, 0);
    const Val half = size * Val(0.5);
    const auto paint = [&](gs::GameVar surface, gs::GameVar sweep, int32_t radius) {
        gs::surface_set_target(F, F.g(surface));
        F.call(bi::draw_clear_alpha, k::c_white, 0);
        F.script(krl_Script_draw_pie, half, half, F.me(sweep), 360, k::c_white, radius, 1, 0);
        gs::surface_reset_target(F);
    };
    paint(v::square_pie_surface, v::squareopenedmouth, 35);
    paint(v::tri_pie_surface, v::triopenedmouth, 25);
    F.call(bi::gpu_set_blendenable, 1);
}
