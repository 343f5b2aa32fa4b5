// o_flashlag: the flash-lag figure. Normally a bar that turns about a hub,
// one degree per unit of motion, with a tick flashing outside its tip while
// it passes a multiple of flashdeg; with distraction 5 a square sliding
// across the figure, its flash a second square below the path. A genuine
// figure flashes exactly in line; the faker's flash is displaced by its
// offset against the motion, and a pick is judged by that offset alone.
// After a wrong pick of it, or once the puzzle is won, the figure runs on
// to the next place where its flash shows and stops there for good.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"
#include "game/library/game_constants.h"

using gs::Val;

namespace {

bool FlashLagDifficulty(gs::Frame& F, int32_t n) { return static_cast<bool>(F.script(krl_Script_difficulty, n)); }

// The direction of the motion: the figure's own with distraction 3 on.
Val FlashLagDirection(gs::Frame& F) { return FlashLagDifficulty(F, 3) ? F.me(v::movedir).get() : Val(1); }

// Whether the motion has reached a place where the figure may stop.
bool AtStop(gs::Frame& F, const Val& dir) {
    const Val a = F.me(bv::image_angle);
    if (FlashLagDifficulty(F, 5)) {
        if (FlashLagDifficulty(F, 3)) {
            if (dir == 1) return a == 31;
            if (dir == -1) return a == 329;
            return false;
        }
        return a == 180;
    }
    return a % F.me(v::flashdeg) == 0;
}

}  // namespace

GS_EVENT(o_flashlag, PreCreate, 0) { F.call(bi::event_inherited); }

// The seeded draws, in this order for every figure: turn, direction, start
// angle (distraction 3 only), number shift.
GS_EVENT(o_flashlag, Create, 0) {
    F.call(bi::event_inherited);
    gk::SetHitBox(F, hitbox::o_flashlag);
    F.me(v::startoff) = F.script(krl_Script_srandom_range, -15, 15);
    F.me(v::moving) = 1;
    F.me(v::offset) = 0;
    F.me(v::movedir) = F.script(krl_Script_schoose, -1, 1);
    if (FlashLagDifficulty(F, 3)) F.me(bv::image_angle) = F.script(krl_Script_sirandom, 360);
    F.me(v::textoffset) = F.script(krl_Script_sirandom_range, -10, 10);
    F.me(v::display) = 1;
}

GS_EVENT(o_flashlag, Step, 0) {
    F.call(bi::event_inherited);
    if (F.me(v::moving)) {
        F.me(v::flashrange) = 3;
        if (FlashLagDifficulty(F, 5)) F.me(v::flashrange) = 15;
        F.me(v::flashdeg) = 30;
        if (FlashLagDifficulty(F, 4)) {
            F.me(v::flashdeg) = 60;
            F.me(v::flashrange) *= 2;
        }
        Val spd = 1;
        if (FlashLagDifficulty(F, 5)) spd *= 5;
        if (FlashLagDifficulty(F, 4)) spd *= 2;
        if (F.g(v::won)) spd *= 2;
        const Val dir = FlashLagDirection(F);
        for (Val k = 0; k != spd; ++k) {
            F.me(bv::image_angle) += dir;
            if (F.me(bv::image_angle) >= 360)
                F.me(bv::image_angle) -= 360;
            else if (F.me(bv::image_angle) < 0)
                F.me(bv::image_angle) += 360;
            if ((F.g(v::won) || F.me(v::accusedstate) == 1) && AtStop(F, dir)) {
                F.me(v::moving) = 0;
                break;
            }
        }
    }
    if (F.me(v::accusedstate) == 1) F.me(bv::image_alpha) = gs::max(F, F.me(bv::image_alpha) - Val(0.025), 0.5);
    // Only a figure in play flashes: the core numbers those from 0 and marks
    // the rest -1 (-4 while no controller has numbered them).
    F.me(v::display) = gs::b(F.me(v::nid) >= 0);
    if (FlashLagDifficulty(F, 5)) {
        F.me(v::number_x) = F.me(v::textoffset);
        F.me(v::number_y) = 100;
    } else {
        F.me(v::number_x) = 80;
        F.me(v::number_y) = 70;
    }
}

// Picked: right exactly when the flash is displaced.
GS_EVENT(o_flashlag, User, 0) {
    F.script(krl_Script_scr_validate, F.me(bv::x), F.me(bv::y), gs::b(F.me(v::offset) != 0));
}

GS_EVENT(o_flashlag, User, 1) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    const Val col = F.script(krl_Script_cl_main);
    const Val alpha = F.me(bv::image_alpha);
    const Val angle = F.me(bv::image_angle);
    F.script(krl_Script_shadermode, 0);
    gs::draw_set_colour(F, col);
    if (!FlashLagDifficulty(F, 5)) {
        // The turning bar about its hub, and the tick while the bar is near
        // a multiple of flashdeg.
        gs::draw_set_alpha(F, 1);
        F.call(bi::draw_circle, x, y, 10, gs::b(false));
        gs::draw_set_alpha(F, alpha);
        F.script(krl_Script_draw_line_rotated, x, y, 10, 0, 80, 0, 5, col, col, angle + F.me(v::startoff));
        const Val len = FlashLagDifficulty(F, 2) ? 30 : 60;
        const Val deg = F.me(v::flashdeg), range = F.me(v::flashrange);
        const Val m = angle % deg;
        const Val dir = FlashLagDirection(F);
        if ((m <= range || deg - m <= range) && F.me(v::display)) {
            const Val fp = F.call(bi::round, angle / deg) * deg + F.me(v::offset) * dir;
            F.script(krl_Script_draw_line_rotated, x, y, 90, 0, Val(90) + len, 0, 5, col, col,
                     fp + F.me(v::startoff));
        }
    } else {
        // The sliding square, fading out over the last 30 pixels of its
        // path, and its flash square 40 pixels lower.
        const Val d = angle - Val(180);
        if (gs::abs(F, d) < 150) {
            Val a = alpha;
            const Val dir = FlashLagDirection(F);
            if (dir == 1 && d > 120) a = (Val(1) - (d - Val(120)) / Val(30)) * alpha;
            if (dir == -1 && d < -120) a = (Val(1) - (-d - Val(120)) / Val(30)) * alpha;
            gs::draw_set_alpha(F, a);
            gs::draw_rectangle(F, x + d - Val(8), y - Val(8), x + d + Val(8), y + Val(8), gs::b(false));
            const Val off = F.me(v::offset) * Val(5);
            const Val range = F.me(v::flashrange);
            gs::draw_set_alpha(F, alpha * Val(0.8));
            bool shown = false;
            Val cx = x;
            if (!FlashLagDifficulty(F, 3)) {
                shown = -range <= d && d <= range;
                cx = x - off;
            } else if (dir == 1) {
                shown = angle <= Val(30) + Val(2) * range;
                cx = x - Val(150) + off;
            } else if (dir == -1) {
                shown = angle >= Val(330) - Val(2) * range;
                cx = x + Val(150) - off;
            }
            if (shown) gs::draw_rectangle(F, cx - Val(8), y + Val(32), cx + Val(8), y + Val(48), gs::b(false));
        }
    }
    F.script(krl_Script_shadermode, 1);
    gs::draw_set_alpha(F, 1);
}
