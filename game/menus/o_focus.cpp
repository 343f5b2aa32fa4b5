// o_focus: the keyboard and gamepad focus manager, one per room (the game
// controller makes it). It collects the room's interactables (children of
// o_interactableparent, and o_levelsparent with its children), moves the
// focus with the direction actions along a widget's explicit links or to the
// best candidate on the pressed side, turns a press and release of select
// into the focused widget's action, and draws the focus mark. While the
// mouse is in use (disabled) it neither navigates nor marks.
#include "game/identity/identity.h"
#include "game/library/game_constants.h"

using gs::Val;

namespace {


// Drops a focus whose instance has been destroyed, so that nothing reads a
// dead widget. Answers whether the focus names a live instance.
bool FocusLive(gs::Frame& F) {
    const Val focused = F.me(v::focusedinstance);
    if (focused == gk::noone) return false;
    if (F.call(bi::instance_exists, focused)) return true;
    // Mended: the focused widget destroyed while it held the focus had its
    // position and links read through a dead id, a fatal read every step.
    F.me(v::focusedinstance) = gk::noone;
    return false;
}

// One direction of a move: the action, the focused widget's link for it,
// the side a candidate must lie on, and the angle of the move.
enum class Side { Below, Above, LeftOf, RightOf };
struct Direction {
    int32_t action;
    gs::GameVar link;
    Side side;
    int32_t angle;
};

bool OnSide(Side side, const Val& cx, const Val& cy, const Val& rx, const Val& ry) {
    switch (side) {
        case Side::Below: return cy > ry;
        case Side::Above: return cy < ry;
        case Side::LeftOf: return cx < rx;
        case Side::RightOf: return cx > rx;
    }
    return false;
}

// Where the mark rests on widget w (the code runs inside a with over it):
// at its start position moved by its cursor offsets, at its hit box's lower
// right corner (interactables), or at its sprite box's lower right corner,
// each inset by 8.
void Corner(gs::Frame& F, bool hasOffsets, Val& cx, Val& cy) {
    if (hasOffsets) {
        cx = F.me(bv::xstart) + F.me(v::cursorposx);
        cy = F.me(bv::ystart) + F.me(v::cursorposy);
    } else if (F.call(bi::object_is_ancestor, F.me(bv::object_index), obj::o_interactableparent)) {
        cx = F.me(bv::x) + F.me(v::i_right) - 8;
        cy = F.me(bv::y) + F.me(v::i_bottom) - 8;
    } else {
        cx = F.me(bv::x) + F.me(bv::sprite_width) - F.me(bv::sprite_xoffset) - 8;
        cy = F.me(bv::y) + F.me(bv::sprite_height) - F.me(bv::sprite_yoffset) - 8;
    }
}

// Whether the focused widget lives in screen space.
bool FocusedInGui(gs::Frame& F) {
    const Val focused = F.me(v::focusedinstance);
    return focused && F.call(bi::variable_instance_exists, focused, "i_drawgui") &&
           F.on(focused).get(v::i_drawgui);
}

// Whether a point of the room lies in no view: with views on, outside the
// region of every view's camera; without views the whole room shows.
bool OutsideEveryView(gs::Frame& F, const Val& px, const Val& py) {
    if (!F.me(bv::view_enabled)) return false;
    for (int32_t i = 0; i < 8; ++i) {
        const Val cam = F.me(bv::view_camera, i);
        if (cam < 0) continue;
        const Val vx = F.call(bi::camera_get_view_x, cam), vy = F.call(bi::camera_get_view_y, cam);
        if (px >= vx && px <= vx + F.call(bi::camera_get_view_width, cam) && py >= vy &&
            py <= vy + F.call(bi::camera_get_view_height, cam))
            return false;
    }
    return true;
}

}  // namespace

GS_EVENT(o_focus, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_focus, Create, 0) {
    F.me(v::focusedinstance) = gk::noone;
    F.me(v::previnst) = gk::noone;
    F.me(v::startinstance) = gk::noone;
    F.me(v::timesincelastjump) = 0;
    F.me(v::interactables) = F.call(bi::new_array);
    F.me(v::options) = F.call(bi::new_array);
    F.me(v::dirOffset) = 0;
    F.me(v::pressed) = gk::noone;
    F.me(v::lastkey) = gk::noone;
    F.me(v::timer) = 0;
    F.me(v::disabled) = gs::b(F.g(v::inputmethod) != 1);
    F.me(v::animated) = 1;
    F.me(v::drawx) = -9000;
    F.me(v::drawy) = -9000;
    F.me(bv::alarm, 0) = 3;
}

// Collects the room's interactables in instance order; while nothing is
// focused, the first visible one takes the focus silently.
GS_EVENT(o_focus, Alarm, 0) {
    FocusLive(F);
    F.me(v::interactables) = F.call(bi::new_array);
    for (Val i = 0; i != F.me(bv::instance_count); ++i) {
        const Val inst = F.call(bi::instance_find, gs::all.id, i);
        // Mended: an instance destroyed this step still counts in
        // instance_count, so the search can answer noone, whose object was
        // read, a fatal read; it is skipped.
        if (inst == gk::noone) continue;
        const Val object = F.on(inst).get(bv::object_index);
        if (F.call(bi::object_is_ancestor, object, obj::o_interactableparent) || object == obj::o_levelsparent ||
            F.call(bi::object_is_ancestor, object, obj::o_levelsparent)) {
            F.me(v::interactables) = F.script(krl_Script_array_push, F.me(v::interactables), inst);
            if (F.me(v::focusedinstance) == gk::noone) F.script(krl_Script_move_focus, inst, 0);
        }
    }
}

GS_EVENT(o_focus, Step, 0) {
    if (F.script(krl_Script_transition_active) > 0.5 || F.me(v::disabled) ||
        F.call(bi::array_length_1d, F.me(v::interactables)) <= 1)
        return;

    F.me(v::pressed) = gk::noone;
    F.script(krl_Script_focus_check_keyrepeat, action::Left);
    F.script(krl_Script_focus_check_keyrepeat, action::Right);
    F.script(krl_Script_focus_check_keyrepeat, action::Up);
    F.script(krl_Script_focus_check_keyrepeat, action::Down);

    const bool live = FocusLive(F);
    Val focused = F.me(v::focusedinstance);
    if (focused != gk::noone) {
        F.me(bv::x) = F.on(focused).get(bv::x);
        F.me(bv::y) = F.on(focused).get(bv::y);
    }
    Val rx = F.me(bv::x), ry = F.me(bv::y);
    if (focused && F.on(focused).get(v::usestartpos)) {
        rx = F.on(focused).get(bv::xstart);
        ry = F.on(focused).get(bv::ystart);
    }
    const bool onSlider =
        focused && F.call(bi::object_is_ancestor, F.on(focused).get(bv::object_index), obj::o_baseslider);
    const bool onLevelButton =
        focused && F.call(bi::object_is_ancestor, F.on(focused).get(bv::object_index), obj::o_levelsparent) &&
        F.on(focused).get(v::target) > 0;

    if (!(F.script(krl_Script_key_check, action::Select) && (onSlider || onLevelButton))) {
        const Direction directions[] = {
            {action::Down, v::downoverwrite, Side::Below, 270},
            {action::Up, v::upoverwrite, Side::Above, 90},
            {action::Left, v::leftoverwrite, Side::LeftOf, 180},
            {action::Right, v::rightoverwrite, Side::RightOf, 0},
        };
        for (const Direction& d : directions) {
            if (F.me(v::pressed) != d.action) continue;
            // Mended: with nothing focused the link was read through noone,
            // which reads 0 and named object 0 (the game controller) as the
            // neighbour; there is no link then.
            const Val link = live ? F.on(focused).get(d.link) : Val(gk::noone);
            if (link != gk::noone) {
                F.script(krl_Script_move_focus, link, F.me(v::animated));
                if (d.action == action::Up) F.call(bi::show_debug_message, "Used up via overwrite");
            } else {
                F.me(v::options) = F.call(bi::new_array);
                for (Val i = 0; i != F.call(bi::array_length_1d, F.me(v::interactables)); ++i) {
                    const Val inst = F.me(v::interactables)[i];
                    if (!F.call(bi::instance_exists, inst)) continue;
                    Val cx = F.on(inst).get(bv::x), cy = F.on(inst).get(bv::y);
                    if (F.on(inst).get(v::usestartpos)) {
                        cx = F.on(inst).get(bv::xstart);
                        cy = F.on(inst).get(bv::ystart);
                    }
                    if (OnSide(d.side, cx, cy, rx, ry) && F.on(inst).get(bv::visible))
                        F.me(v::options) = F.script(krl_Script_array_push, F.me(v::options), inst);
                }
                F.me(v::dirOffset) = d.angle;
                F.call(bi::event_user, 0);
            }
            break;
        }
    }

    focused = F.me(v::focusedinstance);
    if (focused && !F.g(v::won)) {
        if (F.script(krl_Script_key_check, action::Select, keystate::Pressed)) {
            F.on(focused).set(v::i_held, 1);
            for (auto _ : F.with(focused)) {
                if (!F.call(bi::object_is_ancestor, F.me(bv::object_index), obj::o_interactableparent))
                    F.script(krl_Script_sound_pitch, snd::snd_press, -1, Val(0.9) + Val(0.05) * F.call(bi::irandom, 4),
                             0.3);
            }
        }
        if (F.script(krl_Script_key_check, action::Select, keystate::Released) > 0.5 && F.on(focused).get(v::i_held) &&
            !F.script(krl_Script_transition_active) && !F.script(krl_Script_is_autoplaying)) {
            for (auto _ : F.with(focused)) {
                if (F.call(bi::object_is_ancestor, F.me(bv::object_index), obj::o_interactableparent)) {
                    if (F.me(v::accusedstate) == 0 && !F.me(v::i_cantbefaker)) F.call(bi::event_user, 0);
                } else {
                    F.call(bi::event_perform, k::ev_mouse, k::ev_left_release);
                }
                F.me(v::i_held) = 0;
            }
        }
    }
}

// Room Start: collect the new room's interactables next step; moves are
// audible again.
GS_EVENT(o_focus, RoomStart) {
    F.me(bv::alarm, 0) = 1;
    F.me(v::animated) = 1;
}

// Room End: the focus is dropped.
GS_EVENT(o_focus, RoomEnd) { F.me(v::focusedinstance) = gk::noone; }

// User event 0: the directional choice among options, from the focused
// widget in the direction dirOffset. Each candidate scores its distance + 1
// plus 4.5 per degree off the direction (and, on the level grid, a bias of
// 250 toward one side); the lowest score takes the focus. Candidates that
// wrap vertically are also measured from one room height above and below.
GS_EVENT(o_focus, User, 0) {
    Val best = gk::noone;
    Val bestScore = gk::noone;
    Val rx = F.me(bv::x), ry = F.me(bv::y);
    bool gui = false;
    const Val focused = F.me(v::focusedinstance);
    if (focused) {
        rx = F.on(focused).get(bv::x);
        ry = F.on(focused).get(bv::y);
        if (F.call(bi::variable_instance_exists, focused, "usestartpos") && F.on(focused).get(v::usestartpos)) {
            rx = F.on(focused).get(bv::xstart);
            ry = F.on(focused).get(bv::ystart);
        }
        gui = F.call(bi::variable_instance_exists, focused, "i_drawgui") && F.on(focused).get(v::i_drawgui);
    }

    const Val options = F.me(v::options);
    for (Val i = 0; i != F.call(bi::array_length_1d, options); ++i) {
        const Val cand = options[i];
        if (F.on(cand).get(v::unfocusable)) continue;
        Val offsets = F.call(bi::new_array, 0);
        if (F.on(cand).get(v::wraphorizontal)) {
            const Val h = F.me(bv::room_height);
            offsets = F.call(bi::new_array, -h, 0, h);
        }
        for (Val o = 0; o != F.call(bi::array_length_1d, offsets); ++o) {
            Val cx = F.on(cand).get(bv::x), cy = F.on(cand).get(bv::y);
            if (F.on(cand).get(v::usestartpos)) {
                cx = F.on(cand).get(bv::xstart);
                cy = F.on(cand).get(bv::ystart);
            }
            const Val sry = ry + offsets[o];
            const Val dist = F.call(bi::point_distance, rx, sry, cx, cy);
            const bool candGui =
                F.call(bi::variable_instance_exists, cand, "i_drawgui") && F.on(cand).get(v::i_drawgui);
            if (!gui && !candGui && dist > 1000) continue;
            // Mended: a widget outside every view (the level grid while the
            // settings panel shows) took the focus, and the mark vanished
            // off screen with it.
            // Widgets that wrap show their copies across the room's edges
            // and stay candidates wherever they stand.
            const bool candWraps =
                F.call(bi::variable_instance_exists, cand, "i_wrapped") && F.on(cand).get(v::i_wrapped);
            if (!candGui && !candWraps && OutsideEveryView(F, cx, cy)) continue;
            Val angle = F.call(bi::point_direction, rx, sry, cx, cy) - F.me(v::dirOffset);
            if (angle > 180)
                angle -= 360;
            else if (angle < -180)
                angle += 360;
            const Val side = F.me(v::dirOffset) - angle;
            Val bias = 0;
            if (F.me(bv::room) == rm::LevelSelect && F.script(krl_Script_menustate) == 0 && focused &&
                ((F.call(bi::variable_instance_exists, focused, "target") && F.on(focused).get(v::target) > 0) ||
                 (F.call(bi::variable_instance_exists, focused, "locked") && F.on(focused).get(v::locked))))
                bias = Val(gs::sign(F, side)) * -250;
            const Val score = dist + 1 + Val(gs::abs(F, angle)) * 4.5 + bias;
            if (bestScore == gk::noone || score < bestScore) {
                best = cand;
                bestScore = score;
            }
        }
    }

    if (best == gk::noone)
        F.script(krl_Script_sound_pitch, snd::snd_click, -1, F.call(bi::random_range, 0.9, 1.1), 1);
    else
        F.script(krl_Script_move_focus, best, gui ? Val(0) : F.me(v::animated).get());
}

// User event 1: the focus mark, a pointer image at the focused widget's
// corner that glides over five drawings from the previous widget's corner.
GS_EVENT(o_focus, User, 1) {
    if (F.g(v::won) || F.script(krl_Script_is_autoplaying) > 0.5 || F.script(krl_Script_transition_active) > 0.5)
        return;
    FocusLive(F);
    const Val w = F.me(v::focusedinstance);
    if (!w || F.me(v::disabled)) return;
    gs::draw_set_alpha(F, 1);

    Val tx = 0, ty = 0;
    const Val wObject = F.on(w).get(bv::object_index);
    const bool wOffsets = F.on(wObject).get(v::cursorposx) && F.on(wObject).get(v::cursorposy);
    for (auto _ : F.with(w)) Corner(F, wOffsets, tx, ty);

    Val fx = tx, fy = ty;
    const Val p = F.me(v::previnst);
    // Mended: a previous widget destroyed since the move had its corner read
    // through a dead id, a fatal read; the mark then starts at the target.
    if (p != gk::noone && F.call(bi::instance_exists, p)) {
        const bool pOffsets = F.on(p).get(v::cursorposx) && F.on(p).get(v::cursorposy);
        for (auto _ : F.with(p)) Corner(F, pOffsets, fx, fy);
    }

    F.script(krl_Script_shadermode, 1);
    F.call(bi::gpu_set_blendenable, 1);
    F.me(v::timesincelastjump) += 1;
    if (F.call(bi::variable_instance_exists, w, "i_drawgui") && F.on(w).get(v::i_drawgui)) return;

    const Val progress = F.call(bi::clamp, F.me(v::timesincelastjump) / 5, 0, 1);
    Val ix = fx - (fx - tx) * progress;
    Val iy = fy - (fy - ty) * progress;
    if (F.me(bv::room) != rm::LevelSelect) {
        const Val width = F.me(bv::room_width), height = F.me(bv::room_height);
        if (ix >= width) ix -= width;
        if (ix < 0) ix += width;
        if (iy >= height) iy -= height;
        if (iy < 0) iy += height;
    }
    const Val sprite = F.script(krl_Script_key_check, action::Select) ? spr::spr_cursorhand : spr::spr_cursor;
    gs::draw_sprite(F, sprite, 0, F.call(bi::round, ix), F.call(bi::round, iy));
    F.me(v::drawx) = ix;
    F.me(v::drawy) = iy;
}

GS_EVENT(o_focus, Draw, 0) {}

// Draw End: the mark of a widget drawn in the room.
GS_EVENT(o_focus, DrawEnd) {
    if (!FocusedInGui(F)) F.call(bi::event_user, 1);
}

// Draw GUI End: the counter of a widget drawn on the screen.
GS_EVENT(o_focus, DrawGuiEnd) {
    if (FocusedInGui(F)) F.call(bi::event_user, 1);
}
