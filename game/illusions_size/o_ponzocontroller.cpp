// o_ponzocontroller: the Ponzo puzzle's controller. The bars stand on two
// rings about the controller's place, even positions on the outer ring and
// odd ones on the inner, over a tunnel of nested rectangles and corner
// lines seen in perspective. The faker's bar is smaller on the outer ring
// and larger on the inner one. Distractions turn the picture, stream the
// tunnel outwards (its rings then grow evenly) and let the two rings
// breathe in turn. Once won, the tunnel fades, the bars gather on one ring
// between the two and turn square to it, and a soft band fades in along
// that ring.
#include "game/identity/identity.h"
#include "game/library/motion.h"

using gs::Val;

namespace {

// Places a bar on its ring, at position j.
void PlaceOnRing(gs::Frame& F, const Val& bar, const Val& j) {
    const auto fig = F.on(bar);
    const Val r = fig.get(v::off) * F.me(v::scale);
    const Val dir = Val(360) * (j / F.me(v::amount)) + F.me(v::startrot);
    fig.set(bv::x, F.me(bv::xstart) + F.call(bi::lengthdir_x, r, dir));
    fig.set(bv::y, F.me(bv::ystart) + F.call(bi::lengthdir_y, r, dir));
}

}  // namespace

GS_EVENT(o_ponzocontroller, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_ponzocontroller, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::illusioninstance) = obj::o_ponzotarget;
    F.me(v::initw) = 50;
    F.me(v::inith) = 30;
    F.me(v::addw) = 80;
    F.me(v::addh) = 40;
    F.me(v::intw) = 2;
    F.me(v::inth) = 1;
    F.me(v::offset) = 0;
    // Without distractions the tunnel's centre lies just off the room's
    // left edge; the bars keep their rings about the placed position.
    if (F.script(krl_Script_difficulty, 1)) F.me(bv::x) = -F.me(v::initw).get();
    F.me(v::basesize) = 25;
    F.me(v::rotdir) = 0;
    if (F.script(krl_Script_difficulty, 4)) {
        F.me(v::intw) = 0;
        F.me(v::inth) = 0;
    }
    if (F.script(krl_Script_difficulty, 3)) {
        F.me(bv::image_angle) = F.script(krl_Script_sirandom, 360);
        F.me(v::rotdir) = F.script(krl_Script_schoose, -0.1, 0.1);
    }
    F.me(v::startrot) = F.script(krl_Script_sirandom, 9) * Val(10);
    F.me(v::blocksinus) = 0;
    F.me(v::amount) = 10;
    F.me(v::scale) = 25;
    F.me(v::offinner) = 7;
    F.me(v::offouter) = 12;
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 1, 9);
    F.me(bv::image_blend) = F.script(krl_Script_cl_main);
    F.script(krl_Script_set_bg_color, F.script(krl_Script_cl_background));
    F.me(v::diff) = 0;
}

// Places and sizes the bar in ins (at position i); the faker's size
// differs by 3 x the multiplier.
GS_EVENT(o_ponzocontroller, User, 0) {
    const Val ins = F.me(v::ins), i = F.me(v::i);
    const auto fig = F.on(ins);
    fig.set(v::off, F.me(v::offinner));
    if (F.script(krl_Script_even, i)) fig.set(v::off, F.me(v::offouter));
    PlaceOnRing(F, ins, i);
    fig.set(v::base, F.me(v::basesize));
    if (F.me(v::faker)) {
        F.me(v::diff) = F.script(krl_Script_even, i) ? Val(-3) * F.g(v::diffmultiplier) : Val(3) * F.g(v::diffmultiplier);
        fig.set(v::base, fig.get(v::base) + F.me(v::diff));
    }
}

GS_EVENT(o_ponzocontroller, Step, 0) {
    F.call(bi::event_inherited);
    const Val figures = F.me(v::illusioninstance);
    const bool won = static_cast<bool>(F.g(v::won));

    // The tunnel streams outwards, one ring every 50 steps.
    if (F.script(krl_Script_difficulty, 4)) {
        F.me(v::offset) += Val(0.02);
        if (F.me(v::offset) >= 1) F.me(v::offset) -= Val(1);
    }
    // The rings breathe in turn while the bars travel slowly round.
    if (!won && F.script(krl_Script_difficulty, 5)) {
        F.me(v::blocksinus) += Val(0.01);
        F.me(v::startrot) += Val(0.1);
        if (F.me(v::blocksinus) >= 6.28318530717959) F.me(v::blocksinus) -= Val(6.28318530717959);
        if (F.me(v::startrot) >= 360) F.me(v::startrot) -= Val(360);
        if (F.me(v::startrot) <= -360) F.me(v::startrot) += Val(360);
        const Val swing = Val(2) * F.call(bi::sin, F.me(v::blocksinus));
        for (Val j = 0; j < F.call(bi::instance_number, figures); ++j) {
            const Val bar = F.call(bi::instance_find, figures, j);
            F.on(bar).set(v::off, F.script(krl_Script_even, j) ? Val(12) - swing : Val(7) + swing);
        }
    }
    // The whole picture turns; the tunnel repeats after half a turn.
    if (!won && F.script(krl_Script_difficulty, 3)) {
        F.me(v::startrot) += F.me(v::rotdir);
        F.me(bv::image_angle) += F.me(v::rotdir);
        if (F.me(v::startrot) >= 360) F.me(v::startrot) -= Val(360);
        if (F.me(v::startrot) <= 0) F.me(v::startrot) += Val(360);
        if (F.me(bv::image_angle) >= 180) F.me(bv::image_angle) -= Val(180);
        if (F.me(bv::image_angle) <= 0) F.me(bv::image_angle) += Val(180);
        const Val angle = F.me(bv::image_angle);
        for (Val j = 0; j < F.call(bi::instance_number, figures); ++j)
            F.on(F.call(bi::instance_find, figures, j)).set(bv::image_angle, angle);
    }
    if (!won && (F.script(krl_Script_difficulty, 5) || F.script(krl_Script_difficulty, 3))) {
        for (Val j = 0; j < F.call(bi::instance_number, figures); ++j)
            PlaceOnRing(F, F.call(bi::instance_find, figures, j), j);
    }
    if (!won) return;

    // The reveal: the tunnel fades, the bars gather on the middle ring and
    // turn to their place's angle within a quarter turn.
    if (F.me(bv::image_alpha) > 0) F.me(bv::image_alpha) -= Val(0.05);
    const Val m = F.me(v::offinner) + (F.me(v::offouter) - F.me(v::offinner)) / Val(2);
    for (Val j = 0; j < F.call(bi::instance_number, figures); ++j) {
        const Val bar = F.call(bi::instance_find, figures, j);
        const auto fig = F.on(bar);
        const Val off = fig.get(v::off);
        if (off != m) {
            if (off > m) {
                fig.set(v::off, off - Val(0.15));
                if (fig.get(v::off) < m) fig.set(v::off, m);
            } else {
                fig.set(v::off, off + Val(0.15));
                if (fig.get(v::off) > m) fig.set(v::off, m);
            }
        }
        PlaceOnRing(F, bar, j);
        const Val t = (Val(360) * (j / F.me(v::amount)) + F.me(v::startrot)) % Val(90);
        if (fig.get(bv::image_angle) < t) {
            fig.set(bv::image_angle, fig.get(bv::image_angle) + Val(6));
            if (fig.get(bv::image_angle) > t) fig.set(bv::image_angle, t);
        }
        if (fig.get(bv::image_angle) > t) {
            fig.set(bv::image_angle, fig.get(bv::image_angle) - Val(6));
            if (fig.get(bv::image_angle) < t) fig.set(bv::image_angle, t);
        }
    }
}

namespace {

// One group of corner line or stub: three strokes of one segment, widest
// and faintest first, in the picture's frame turned by theta.
void Strokes(gs::Frame& F, const Val& theta, const Val& x1, const Val& y1, const Val& x2, const Val& y2,
             const Val& width, const Val& c1, const Val& c2, const Val& a) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    F.script(krl_Script_draw_line_rotated, x, y, x1, y1, x2, y2, width + Val(2), c1, c2, theta, Val(0.25) * a);
    F.script(krl_Script_draw_line_rotated, x, y, x1, y1, x2, y2, width + Val(1), c1, c2, theta, Val(0.5) * a);
    F.script(krl_Script_draw_line_rotated, x, y, x1, y1, x2, y2, width, c1, c2, theta, a);
}

// The tunnel's rectangle of ring index p, three outlines at the given
// (alpha, width) pairs.
void Ring(gs::Frame& F, const Val& p, const Val (&alphas)[3], const Val (&widths)[3]) {
    const Val x = F.me(bv::x), y = F.me(bv::y), angle = F.me(bv::image_angle);
    const Val rw = F.me(v::initw) + p * (F.me(v::addw) + p * F.me(v::intw));
    const Val rh = F.me(v::inith) + p * (F.me(v::addh) + p * F.me(v::inth));
    for (int32_t k = 0; k < 3; ++k) {
        gs::draw_set_alpha(F, alphas[k]);
        F.script(krl_Script_draw_rectangle_rotated, x - rw, y - rh, x + rw, y + rh, widths[k], angle);
    }
}

}  // namespace

// The tunnel: corner lines and their inner stubs on both sides, thirty
// rings growing faster outwards, the ring entering at the centre while the
// tunnel streams, and after the win the band the bars gather on.
GS_EVENT(o_ponzocontroller, Draw, 0) {
    F.script(krl_Script_shadermode, 0);
    const Val a = F.me(bv::image_alpha);
    gs::draw_set_alpha(F, a);
    gs::draw_set_colour(F, F.me(bv::image_blend));
    const Val n = 30, lw = 2, lw2 = 1.5;
    const Val initw = F.me(v::initw), inith = F.me(v::inith), addw = F.me(v::addw), addh = F.me(v::addh);
    const Val W = initw + n * (addw + n * F.me(v::intw));
    const Val H = inith + n * (addh + n * F.me(v::inth));
    const Val c1 = F.script(krl_Script_cl_main);
    const Val c2 = F.script(krl_Script_cl_background);
    for (Val r = 0; r < 360; r += Val(180)) {
        const Val theta = F.me(bv::image_angle) + r;
        Strokes(F, theta, -initw, -inith, -W, -H, lw, c1, c1, a);
        Strokes(F, theta, -initw, -inith, -initw + addw * Val(0.5), -inith + addh * Val(0.5), lw2, c1, c2, a);
        Strokes(F, theta, -initw, inith, -W, H, lw, c1, c1, a);
        Strokes(F, theta, -initw, inith, -initw + addw * Val(0.5), inith - addh * Val(0.5), lw2, c1, c2, a);
    }
    const Val widths[3] = {4, 3, 2};
    const Val ringAlphas[3] = {Val(0.5) * a, Val(0.25) * a, a};
    for (Val k = 0; k < n; ++k) Ring(F, k + F.me(v::offset), ringAlphas, widths);
    if (F.me(v::offset) >= 0.36) {
        const Val enteringAlphas[3] = {Val(0.25) * a, Val(0.5) * a, a};
        Ring(F, F.me(v::offset) - Val(1), enteringAlphas, widths);
    }
    if (F.g(v::won)) {
        gs::draw_set_alpha(F, (Val(1) - a) * Val(0.3));
        gs::draw_set_colour(F, F.script(krl_Script_cl_subtlemain));
        const Val middle = F.me(v::offinner) + (F.me(v::offouter) - F.me(v::offinner)) / Val(2);
        F.script(krl_Script_draw_circle_curve, F.me(bv::xstart), F.me(bv::y), middle * F.me(v::scale), 64,
                 F.me(v::startrot) + Val(360) / F.me(v::amount) * Val(0.5), 360,
                 F.me(v::basesize) * Val(2) + Val(3), 1);
    }
    gs::draw_set_alpha(F, 1);
    F.script(krl_Script_shadermode, 1);
}
