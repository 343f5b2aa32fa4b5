// o_poggencontrol: the Poggendorff puzzle's controller. Long parallel
// lines, tilted by 10 degrees one way or the other, pass behind grey
// vertical bands about the room's centre line; the faker's two halves are
// really displaced against each other where a band hides the break. With
// distraction 5 the figures are rings cut by three thin bands instead
// (distraction 4 adds three horizontal bars). Once won, the bands fade to
// let the lines show through.
#include "game/identity/identity.h"
#include "game/library/motion.h"

using gs::Val;

namespace {


void Band(gs::Frame& F, const Val& x1, const Val& y1, const Val& x2, const Val& y2) {
    F.call(bi::draw_rectangle_colour, x1, y1, x2, y2, k::c_gray, k::c_gray, k::c_gray, k::c_gray, 0);
}

}  // namespace

GS_EVENT(o_poggencontrol, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_poggencontrol, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::illusioninstance) = obj::o_poggenline;
    F.me(v::rectalph) = 1;
    // The engine's own generator: the sign does not follow the puzzle seed.
    F.me(v::flip) = gs::choose(F, -1, 1);
    F.me(v::rot) = F.me(v::flip) * Val(10);
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 1, 8);
    const Val w = F.me(bv::room_width);
    F.me(v::rectwidth) = w * Val(0.2);
    F.me(v::rectoff) = w * Val(0.1);
    F.me(v::displayasacircle) = 0;
    if (F.script(krl_Script_difficulty, 5)) {
        F.me(v::displayasacircle) = 1;
        F.me(v::rectwidth) = w * Val(0.04);
        F.me(v::rectoff) = w * Val(0.3);
        if (F.script(krl_Script_difficulty, 3)) F.me(v::rectwidth) = w * Val(0.05);
    }
    F.script(krl_Script_set_bg_color, F.script(krl_Script_cl_subtlebg));
    F.me(v::displayascircle) = F.script(krl_Script_difficulty, 5);
    F.me(v::circlehoralph) =
        (F.script(krl_Script_difficulty, 5) && F.script(krl_Script_difficulty, 4)) ? Val(1) : Val(0);
}

GS_EVENT(o_poggencontrol, Step, 0) {
    F.call(bi::event_inherited);
    if (F.g(v::won)) F.me(v::rectalph) = gs::max(F, 0.1, F.me(v::rectalph) - Val(0.05));
    if (F.me(v::displayasacircle) && F.script(krl_Script_difficulty, 4))
        F.me(v::circlehoralph) = gs::min(F, 1, F.me(v::circlehoralph) + Val(0.125));
    else
        F.me(v::circlehoralph) = gs::max(F, 0, F.me(v::circlehoralph) - Val(0.125));
}

// Sets up the figure in ins (number i; faker tells whether it is the one).
GS_EVENT(o_poggencontrol, User, 0) {
    const auto line = F.on(F.me(v::ins));
    const Val i = F.me(v::i);
    if (!F.me(v::displayasacircle)) {
        const Val rot = F.me(v::rot);
        line.set(v::i_rotation, rot);
        line.set(v::baserot, rot);
        const Val r = F.script(krl_Script_srandom_range, -1.5, 1.5);
        line.set(v::linerot, rot + r);
        line.set(v::shiftrot, r);
    } else {
        // Three columns, one under each band, 10 pixels left of its middle.
        const Val column = i % Val(3);
        const Val reach = F.me(v::rectoff) + F.me(v::rectwidth) * Val(0.5);
        if (column == 0)
            line.set(bv::x, line.get(bv::x) - (reach + Val(10)));
        else if (column == 2)
            line.set(bv::x, line.get(bv::x) + (reach - Val(10)));
        const Val shift = F.me(v::rectwidth) * Val(0.4);
        if (F.script(krl_Script_even, i)) {
            line.set(bv::x, line.get(bv::x) + shift);
            line.set(v::knotOffset, 0.05);
        } else {
            line.set(bv::x, line.get(bv::x) - shift);
            line.set(v::knotOffset, -0.05);
        }
    }
    if (F.me(v::faker)) line.set(v::diff, Val(8) * F.g(v::diffmultiplier) * (-F.me(v::flip).get()));
}

// The bands (and bars), reaching a room's size beyond each edge. In debug
// mode the middle mouse button hides them while it is held.
GS_EVENT(o_poggencontrol, Draw, 0) {
    const bool hidden = F.g(v::debug) && F.me(bv::mouse_button) == 3;
    if (!hidden) {
        gs::draw_set_alpha(F, F.me(v::rectalph));
        const Val w = F.me(bv::room_width), h = F.me(bv::room_height);
        const Val mid = w / Val(2), off = F.me(v::rectoff), rw = F.me(v::rectwidth);
        const Val top = -h, bottom = h * Val(2);
        const bool circle = static_cast<bool>(F.me(v::displayascircle));
        if (F.script(krl_Script_difficulty, 3) || circle) {
            Band(F, mid - off - rw, top, mid - off, bottom);
            Band(F, mid + off, top, mid + off + rw, bottom);
        }
        if (!F.script(krl_Script_difficulty, 3) || circle)
            Band(F, mid - rw * Val(0.5), top, mid + rw * Val(0.5), bottom);
        if (circle && F.me(v::circlehoralph) > 0) {
            gs::draw_set_alpha(F, F.me(v::circlehoralph));
            const Val hmid = h / Val(2);
            for (int32_t d : {0, -200, 200})
                Band(F, -w, hmid - rw * Val(0.5) + Val(d), w * Val(2), hmid + rw * Val(0.5) + Val(d));
        }
    }
    gs::draw_set_alpha(F, 1);
}
