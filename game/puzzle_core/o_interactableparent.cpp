// o_interactableparent: the parent of everything the player can point at,
// press or reach with the focus. It keeps the hit box and wrap settings,
// tests the pointer once a step (also against the copies shifted by the
// room size), gives hover feedback, turns a press and release over the
// instance into its User Event 0, and draws the instance, its wrap copies
// and its number label. Children put their pick into User Event 0 and their
// drawing into User Event 1.
#include "game/identity/identity.h"
#include "game/library/blocked_keys.h"
#include "game/library/hit_box.h"
#include "game/library/game_constants.h"
#include "game/menus/widget_press.h"

using gs::Val;

namespace {

// A room that holds interactables without a puzzle.
bool RoomWithoutPuzzle(gs::Frame& F) {
    const Val r = F.me(bv::room);
    return r == rm::LevelSelect || r == rm::KeyMap || r == rm::EndScreen;
}

// The box test at one centre.
bool Hit(gs::Frame& F, const Val& cx, const Val& cy) {
    return static_cast<bool>(F.script(krl_Script_point_in_rotated_rectangle, F.me(v::mousepos_x),
                                      F.me(v::mousepos_y), cx, cy, F.me(v::i_left), F.me(v::i_right),
                                      F.me(v::i_top), F.me(v::i_bottom), F.me(v::i_rotation)));
}

// The edge tests of the wrap drawing and of the labels.
bool LeftEdge(gs::Frame& F) {
    return (F.me(bv::x) + F.me(v::i_left) + F.me(v::i_borderhor) < F.me(v::i_wraphoroff) ||
            F.me(v::i_horwrap) == 1) &&
           F.me(v::i_horwrap) != -1;
}
bool RightEdge(gs::Frame& F) {
    return (F.me(bv::x) + F.me(v::i_right) - F.me(v::i_borderhor) > F.me(v::wrapwidth) - F.me(v::i_wraphoroff) ||
            F.me(v::i_horwrap) == 1) &&
           F.me(v::i_horwrap) != -1;
}
bool TopEdge(gs::Frame& F) { return F.me(bv::y) + F.me(v::i_top) < 0 || static_cast<bool>(F.me(v::i_vertwrap)); }
bool BottomEdge(gs::Frame& F) {
    return F.me(bv::y) + F.me(v::i_bottom) > F.me(v::wrapheight) || static_cast<bool>(F.me(v::i_vertwrap));
}

// An interface sound at a pitch of 0.90, 0.95, 1.00, 1.05 or 1.10.
void InterfaceSound(gs::Frame& F, int32_t sound) {
    F.script(krl_Script_sound_pitch, sound, -1, Val(0.9) + Val(0.05) * F.call(bi::irandom, 4), 0.3);
}
void HoverSound(gs::Frame& F) { InterfaceSound(F, snd::snd_click); }

}  // namespace

GS_EVENT(o_interactableparent, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_interactableparent, Create, 0) {
    gk::SetHitBox(F, hitbox::o_interactableparent);
    F.me(v::i_rotation) = 0;
    F.me(v::i_wrapped) = 1;
    F.me(v::i_horwrap) = 0;
    F.me(v::i_vertwrap) = 0;
    F.me(v::i_wraphoroff) = 100;
    F.me(v::i_borderhor) = 100;
    F.me(v::i_dragable) = 0;
    F.me(v::i_drawgui) = 0;
    F.me(v::i_beginstep) = 0;
    F.me(v::i_cantbefaker) = 0;
    F.me(v::i_transitionactive) = 0;
    F.me(v::i_cursorhover) = 1;
    F.me(v::usestartpos) = 0;
    F.me(v::unfocusable) = 0;
    F.me(v::wraphorizontal) = 0;
    F.me(v::upoverwrite) = gk::noone;
    F.me(v::downoverwrite) = gk::noone;
    F.me(v::leftoverwrite) = gk::noone;
    F.me(v::rightoverwrite) = gk::noone;
    F.me(v::cursorposx) = 0;
    F.me(v::cursorposy) = 0;
    F.me(v::i_mouseover) = 0;
    F.me(v::i_keyover) = 0;
    F.me(v::i_held) = 0;
    F.me(v::i_debug) = 0;
    F.me(v::i_drawxoff) = 0;
    F.me(v::i_drawyoff) = 0;
    F.me(v::nid) = gk::noone;
    F.me(v::iid) = gk::noone;
    F.me(v::accusedstate) = 0;
    if (!RoomWithoutPuzzle(F) && !F.call(bi::instance_exists, obj::o_controllerparent))
        F.call(bi::show_debug_message, "Instance created in a room without a controller!");
    F.me(v::show_number) = 1;
    F.me(v::wrap_number) = 1;
    F.me(v::number_x) = 0;
    F.me(v::number_y) = 0;
    F.me(v::number_x_relative) = 1;
    F.me(v::number_y_relative) = 1;
}

GS_EVENT(o_interactableparent, Step, 0) {
    if (F.me(v::i_beginstep) == 0) F.call(bi::event_user, 14);
}

// Begin Step.
GS_EVENT(o_interactableparent, BeginStep) {
    if (F.me(v::i_beginstep) == 1) F.call(bi::event_user, 14);
}

GS_EVENT(o_interactableparent, Draw, 0) {
    if (F.me(v::i_drawgui) == 0) F.call(bi::event_user, 15);
}

// Draw GUI.
GS_EVENT(o_interactableparent, DrawGui) {
    if (F.me(v::i_drawgui) == 1) F.call(bi::event_user, 15);
}

// Draw GUI End.
GS_EVENT(o_interactableparent, DrawGuiEnd) {
    if (F.me(v::i_drawgui) == 2) F.call(bi::event_user, 15);
}

// Draw End: the number label at the instance and its wrap copies, then the
// debug outline of the hit box.
GS_EVENT(o_interactableparent, DrawEnd) {
    if (F.me(v::show_number)) {
        F.script(krl_Script_shadermode, 1);
        F.me(v::i_xoff) = 0;
        F.me(v::i_yoff) = 0;
        F.me(v::wrapwidth) = F.me(bv::room_width);
        F.me(v::wrapheight) = F.me(bv::room_height);
        F.call(bi::event_user, 13);
        if (F.me(v::wrap_number) && F.me(v::i_wrapped)) {
            if (LeftEdge(F)) {
                F.me(v::i_xoff) = F.me(v::wrapwidth) + F.me(v::i_wraphoroff);
                F.call(bi::event_user, 13);
            }
            if (RightEdge(F)) {
                F.me(v::i_xoff) = -F.me(v::wrapwidth).get() - F.me(v::i_wraphoroff);
                F.call(bi::event_user, 13);
            }
            F.me(v::i_xoff) = 0;
            if (TopEdge(F)) {
                F.me(v::i_yoff) = F.me(v::wrapheight);
                F.call(bi::event_user, 13);
            }
            if (BottomEdge(F)) {
                F.me(v::i_yoff) = -F.me(v::wrapheight).get();
                F.call(bi::event_user, 13);
            }
        }
    }
    if (F.me(v::i_debug) && F.g(v::debug)) {
        F.script(krl_Script_shadermode, 0);
        gs::draw_set_colour(F, k::c_gray);
        const Val x = F.me(bv::x), y = F.me(bv::y);
        const Val left = x + F.me(v::i_left), top = y + F.me(v::i_top);
        F.script(krl_Script_draw_rectangle_rotated, left, top, x + F.me(v::i_right), y + F.me(v::i_bottom), 1,
                 F.me(v::i_rotation));
        if (F.me(v::i_held))
            F.script(krl_Script_draw_rectangle_rotated, left, top, left + 10, top + 10, 3, F.me(v::i_rotation));
        if (F.script(krl_Script_in_focus))
            F.script(krl_Script_draw_rectangle_rotated, left + 3, top + 3, x + F.me(v::i_right) - 3,
                     y + F.me(v::i_bottom) - 3, 3, F.me(v::i_rotation));
        F.script(krl_Script_shadermode, 1);
    }
}

// User Event 0: activation; the children's.
GS_EVENT(o_interactableparent, User, 0) {}

// User Event 1: one copy; the parent draws its sprite at its own place.
GS_EVENT(o_interactableparent, User, 1) {
    if (F.me(bv::sprite_index) != -1) gs::draw_self(F);
}

// User Event 13: the label of one copy.
GS_EVENT(o_interactableparent, User, 13) {
    const Val bx = F.me(v::number_x_relative) ? Val(F.me(bv::x)) : Val(0);
    const Val by = F.me(v::number_y_relative) ? Val(F.me(bv::y)) : Val(0);
    F.script(krl_Script_scr_shownumber, F.me(v::nid) + 1,
             F.call(bi::round, bx + F.me(v::number_x) + F.me(v::i_xoff)),
             F.call(bi::round, by + F.me(v::number_y) + F.me(v::i_yoff)), F.me(v::accusedstate));
}

// User Event 14: the input of one step.
GS_EVENT(o_interactableparent, User, 14) {
    F.me(v::mousepos_x) = F.me(bv::mouse_x);
    F.me(v::mousepos_y) = F.me(bv::mouse_y);
    if (F.me(v::i_drawgui) != 0) {
        F.me(v::mousepos_x) = F.call(bi::device_mouse_x_to_gui, 0);
        F.me(v::mousepos_y) = F.call(bi::device_mouse_y_to_gui, 0);
    } else {
        const Val mx = F.me(v::mousepos_x), my = F.me(v::mousepos_y);
        const bool outH = mx < 0 || mx > F.me(bv::room_width);
        const bool outV = my < 0 || my > F.me(bv::room_height);
        const bool wrapped = static_cast<bool>(F.me(v::i_wrapped));
        const bool hor = static_cast<bool>(F.me(v::i_horwrap));
        const bool vert = static_cast<bool>(F.me(v::i_vertwrap));
        if (wrapped && !hor && !vert && (outH || outV)) return;
        if (wrapped && hor && !vert && outV) return;
        if (wrapped && !hor && vert && outH) return;
    }

    const Val previous = F.me(v::i_mouseover);
    F.me(v::i_drawxoff) = 0;
    F.me(v::i_drawyoff) = 0;
    const Val x = F.me(bv::x), y = F.me(bv::y);
    if (F.me(v::i_wrapped)) {
        const Val w = F.me(bv::room_width), h = F.me(bv::room_height);
        bool over = Hit(F, x, y);
        if (!over && F.me(v::i_horwrap) != -1 && Hit(F, x - w, y)) {
            over = true;
            F.me(v::i_drawxoff) = -w;
        }
        if (!over && F.me(v::i_horwrap) != -1 && Hit(F, x + w, y)) {
            over = true;
            F.me(v::i_drawxoff) = w;
        }
        if (!over && Hit(F, x, y - h)) {
            over = true;
            F.me(v::i_drawyoff) = -h;
        }
        if (!over && Hit(F, x, y + h)) {
            over = true;
            F.me(v::i_drawyoff) = h;
        }
        F.me(v::i_mouseover) = over ? 1 : 0;
    } else {
        F.me(v::i_mouseover) = Hit(F, x, y) ? 1 : 0;
    }

    // Hover feedback.
    if (F.me(v::i_cursorhover) && F.me(v::i_mouseover) != previous && !F.me(v::i_cantbefaker) &&
        F.me(v::accusedstate) == 0 && F.me(bv::visible) && (!F.g(v::won) || F.me(v::i_transitionactive))) {
        if (F.me(v::i_mouseover) && !F.script(krl_Script_is_autoplaying)) {
            F.script(krl_Script_addcursorhover);
            if (!F.me(v::i_held) && F.g(v::inputmethod) == 0) HoverSound(F);
        } else {
            F.script(krl_Script_removecursorhover, 0);
        }
    }

    // Gate.
    if (!F.me(v::i_transitionactive) &&
        (F.g(v::won) || F.script(krl_Script_transition_active) || F.me(v::accusedstate) != 0 ||
         F.call(bi::instance_exists, obj::o_validation)))
        return;

    const Val left = k::mb_left;
    // Mended: a widget took every press over it, also one that began on
    // another widget and one while the level-select camera slid it under a
    // resting pointer, so a second click on the settings button also moved
    // the music slider passing beneath and saved the new volume.
    const bool pointerPress = gk::MouseButton(F, left, 1) && F.me(v::i_mouseover) &&
                              widget_press::MayTakePress(F, F.me(v::i_drawgui) == 0);
    if (F.me(v::i_dragable)) {
        if (pointerPress ||
            (F.g(v::inputmethod) == 1 && F.script(krl_Script_key_check, action::Select, keystate::Pressed) && F.script(krl_Script_in_focus))) {
            F.me(v::i_held) = 1;
            if (F.me(bv::visible)) InterfaceSound(F, snd::snd_press);
        }
        if (F.me(v::i_held) && gk::MouseButton(F, left, 0) && F.me(bv::visible) &&
            !F.me(v::i_cantbefaker) && !F.script(krl_Script_is_autoplaying))
            F.call(bi::event_user, 0);
        if (F.me(v::i_held) && gk::MouseButton(F, left, 2)) {
            F.me(v::i_held) = 0;
            HoverSound(F);
        }
        return;
    }
    const bool mousePress = pointerPress;
    if (mousePress || (F.g(v::inputmethod) == 1 && F.script(krl_Script_key_check, action::Select, keystate::Pressed) &&
                       F.script(krl_Script_in_focus) && F.me(v::i_held) == 0 && F.me(bv::visible))) {
        if (!F.me(v::i_cantbefaker) && F.me(v::nid) > 0)
            F.script(krl_Script_sound_pitch, snd::snd_press, 0, F.call(bi::random_range, 0.9, 1.1), 0.4);
        if (mousePress) F.me(v::i_held) = 1;
    }
    if (gk::MouseButton(F, left, 2)) {
        if (F.me(v::i_held) == 1 && F.me(v::i_mouseover) && F.me(bv::visible) && !F.me(v::i_cantbefaker) &&
            !F.script(krl_Script_is_autoplaying))
            F.call(bi::event_user, 0);
        F.me(v::i_held) = 0;
    }
}

// User Event 15: the instance at its place, then its wrap copies; an
// instance wholly past an edge is carried one period back in.
GS_EVENT(o_interactableparent, User, 15) {
    F.me(v::i_xoff) = 0;
    F.me(v::i_yoff) = 0;
    F.me(v::wrapwidth) = F.me(bv::room_width);
    F.me(v::wrapheight) = F.me(bv::room_height);
    bool moved = false;
    F.call(bi::event_user, 1);
    if (!F.me(v::i_wrapped)) return;
    const Val period = F.me(v::wrapwidth) + F.me(v::i_wraphoroff);
    if (LeftEdge(F)) {
        if (F.me(bv::x) + F.me(v::i_right) < F.me(v::i_wraphoroff)) {
            F.me(bv::x) += period;
            moved = true;
        } else {
            F.me(v::i_xoff) = period;
        }
        F.call(bi::event_user, 1);
    }
    if (RightEdge(F)) {
        if (F.me(bv::x) + F.me(v::i_left) > F.me(v::wrapwidth) - F.me(v::i_wraphoroff) && !moved) {
            F.me(bv::x) -= period;
            F.me(v::i_xoff) = 0;
        } else {
            F.me(v::i_xoff) = -period;
        }
        F.call(bi::event_user, 1);
    }
    F.me(v::i_xoff) = 0;
    moved = false;
    if (TopEdge(F)) {
        if (F.me(bv::y) < 0) {
            F.me(bv::y) += F.me(v::wrapheight);
            moved = true;
        } else {
            F.me(v::i_yoff) = F.me(v::wrapheight);
        }
        F.call(bi::event_user, 1);
    }
    if (BottomEdge(F)) {
        if (F.me(bv::y) > F.me(v::wrapheight) && !moved) {
            F.me(bv::y) -= F.me(v::wrapheight);
            F.me(v::i_yoff) = 0;
        } else {
            F.me(v::i_yoff) = -F.me(v::wrapheight).get();
        }
        F.call(bi::event_user, 1);
    }
}
