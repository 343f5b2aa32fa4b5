// draw_jastrov_shape (colour, width, upper steps, lower steps): the calling
// instance's Jastrow band. Its two arcs are cubic Bezier curves (start,
// end and control points in the instance's startx/starty, endx/endy,
// control1x/y and control2x/y arrays, element 0 the upper arc), scaled by
// `scale` and turned by `ang` degrees about the upper arc's start. The arcs
// are drawn without blending, the two straight ends with it, and outside
// the level select and without the thin-band distraction the band is
// filled at alpha 0.8 (the alpha stays so).
#include "game/identity/identity.h"
#include "game/illusions_size/jastrov_shape.h"

using gs::Val;

void jastrov::SetBaseArcs(gs::Frame& F) {
    F.me(v::endx).at(0) = 310;
    F.me(v::endy).at(0) = 20;
    F.me(v::control1x).at(0) = 190;
    F.me(v::control1y).at(0) = -70;
    F.me(v::control2x).at(0) = -10;
    F.me(v::control2y).at(0) = -10;
    F.me(v::endx).at(1) = 270;
    F.me(v::endy).at(1) = -5;
    F.me(v::control1x).at(1) = 160;
    F.me(v::control1y).at(1) = -50;
    F.me(v::control2x).at(1) = -70;
    F.me(v::control2y).at(1) = -10;
}

GS_SCRIPT(draw_jastrov_shape) {
    const Val colour = F.arg(0), width = F.arg(1), steps0 = F.arg(2), steps1 = F.arg(3);
    const Val startx = F.me(v::startx), starty = F.me(v::starty);
    const Val endx = F.me(v::endx), endy = F.me(v::endy);
    const Val c1x = F.me(v::control1x), c1y = F.me(v::control1y);
    const Val c2x = F.me(v::control2x), c2y = F.me(v::control2y);
    const Val s = F.me(v::scale), a = F.me(v::ang);
    // The pivot, and the lower arc's start from it.
    const Val px = startx[0], py = starty[0];
    const Val qx = s * startx[1] - s * startx[0], qy = s * starty[1] - s * starty[0];

    F.call(bi::gpu_set_blendenable, gs::b(false));
    const Val upper = F.script(krl_Script_draw_bezier_rotated, px, py, 0, 0, s * c1x[0], s * c1y[0], s * c2x[0],
                               s * c2y[0], s * endx[0], s * endy[0], width, colour, a, steps0);
    const Val lower = F.script(krl_Script_draw_bezier_rotated, px, py, qx, qy, qx + s * c1x[1], qy + s * c1y[1],
                               qx + s * c2x[1], qy + s * c2y[1], qx + s * endx[1], qy + s * endy[1], width, colour,
                               a, steps1);
    F.call(bi::gpu_set_blendenable, gs::b(true));
    const Val startSide = F.script(krl_Script_draw_line_rotated, px, py, 0, 0, qx, qy, width, colour, colour, a);
    const Val endSide = F.script(krl_Script_draw_line_rotated, px, py, s * endx[0], s * endy[0],
                                 s * (startx[1] + endx[1] - startx[0]), s * (starty[1] + endy[1] - starty[0]),
                                 width, colour, colour, a);

    if (F.me(bv::room) == rm::LevelSelect || F.script(krl_Script_difficulty, 4)) return;
    gs::draw_set_alpha(F, 0.8);
    F.call(bi::draw_primitive_begin, k::pr_trianglefan);
    F.call(bi::draw_vertex, px, py);
    const Val n0 = F.call(bi::array_length_1d, upper);
    for (Val k = 0; k < n0; ++k) {
        const Val p = upper[k];
        F.call(bi::draw_vertex, p[0], p[1] - Val(1));
    }
    F.call(bi::draw_vertex, endSide[2], endSide[3]);
    for (Val k = F.call(bi::array_length_1d, lower) - Val(1); k >= 0; --k) {
        const Val p = lower[k];
        F.call(bi::draw_vertex, p[0], p[1] + Val(1));
    }
    F.call(bi::draw_vertex, startSide[2], startSide[3]);
    F.call(bi::draw_primitive_end);
}
