// o_levelsparent: a button of the level-select grid (the parent of every
// level tile, the shuffle tile and the side toggle), and on its own the
// locked cube. It rises into place, follows the pointer and the focus, lets
// the player choose the starting difficulty, and enters its level through a
// room transition.
#include "game/identity/identity.h"
#include "game/library/blocked_keys.h"
#include "game/library/game_constants.h"
#include "game/menus/widget_press.h"

using gs::Val;

// Each grid button, and the locked cube when no level is assigned, rises from a random offset
// below its start into place, then tracks the pointer hover and the focus fade that every drawing
// step reads. A button that is held can change the level's starting difficulty, with the Left and
// Right keys in Step or by clicking the difficulty circles in DrawEnd. Both ways rewrite the
// level's entry in the global progress. A release on the button turns that progress into the
// starting level and points and opens a transition. The builder sets target and locked after
// Create, so anything that depends on them is read in Step or later.
GS_EVENT(o_levelsparent, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_levelsparent, Create, 0) {
    F.me(v::clip_x) = F.me(bv::x);
    F.me(v::clip_y) = F.me(bv::y);
    F.me(v::target) = 0;
    F.me(v::xx) = 0;
    F.me(v::yy) = 0;
    F.me(bv::image_speed) = 0;
    // The offset is 200 to 300 pixels and the speed 5 to 10 per step, so the rise takes roughly 20
    // to 60 steps.
    F.me(v::introoff) = F.script(krl_Script_sirandom_range, 200, 300);
    F.me(v::introspd) = F.script(krl_Script_sirandom_range, 5, 10);
    F.me(bv::y) += F.me(v::introoff);
    F.me(v::locked) = 0;
    F.me(v::new_) = 0;
    F.me(v::anim) = 0;
    F.me(v::i_held) = 0;
    F.me(v::i_mouseover) = 0;
    F.me(v::i_keyover) = 0;
    F.me(v::selectalph) = 0;
    F.me(v::lateinit) = 0;
    F.me(v::illusionname) = "";
    F.me(v::usestartpos) = 0;
    F.me(v::unfocusable) = 0;
    F.me(v::wraphorizontal) = 0;
    F.me(v::upoverwrite) = gk::noone;
    F.me(v::downoverwrite) = gk::noone;
    F.me(v::leftoverwrite) = gk::noone;
    F.me(v::rightoverwrite) = gk::noone;
    F.me(v::cursorposx) = 0;
    F.me(v::cursorposy) = 0;
    F.me(v::exclaim_off_x) = 0;
    F.me(v::exclaim_off_y) = 0;
    F.me(v::circleheld) = gk::noone;
}

GS_EVENT(o_levelsparent, Step, 0) {
    // The name is fetched here: the grid builder sets the target after the
    // button exists.
    if (F.me(v::lateinit) == Val(0)) {
        F.me(v::lateinit) = 1;
        F.me(v::illusionname) = F.g(v::name)[F.me(v::target)];
    }
    F.me(v::anim) += 0.25;

    // Rise into place.
    F.me(bv::y) -= F.me(v::introspd);
    F.me(v::introoff) -= F.me(v::introspd);
    // The button snaps to ystart once less than one step remains. For example, with an offset of
    // 203 and a speed of 10, the offset is 3 after 20 steps and y is set exactly to ystart.
    // LeftReleased requires y to equal ystart, so a rising button cannot be chosen.
    if (F.me(v::introoff) < F.me(v::introspd)) {
        F.me(v::introspd) = 0;
        F.me(bv::y) = F.me(bv::ystart);
    }

    // Hover: only the button collision_point answers counts.
    Val hit = gs::b(F.call(bi::collision_point, F.me(bv::mouse_x), F.me(bv::mouse_y), obj::o_levelsparent, 1, 0) ==
                    F.me(bv::id));
    // Cursor hover is added or removed only when the state changes and the button is visible, so
    // each add is followed by at most one remove.
    if (hit != F.me(v::i_mouseover) && F.me(bv::visible)) {
        if (hit)
            F.script(krl_Script_addcursorhover);
        else
            F.script(krl_Script_removecursorhover, 0);
        F.me(v::i_mouseover) = hit;
    }

    // The highlight fades 0.1 per step, taking 10 steps from 0 to 1. The name, the face cross-fade
    // and the mouse circle picking all depend on it.
    if (F.script(krl_Script_in_focus))
        F.me(v::selectalph) = gs::min(F, F.me(v::selectalph) + Val(0.1), 1);
    else
        F.me(v::selectalph) = gs::max(F, F.me(v::selectalph) - Val(0.1), 0);

    // The starting difficulty with the keys, on a level beaten before.
    Val target = F.me(v::target);
    if (F.g(v::inputmethod) == Val(1) && F.me(v::i_held) &&
        (F.g(v::completed)[target] != Val(-2) || F.g(v::set_unlock_all))) {
        if (F.script(krl_Script_key_check, action::Left, keystate::Pressed)) {
            // Progress is counted in points, and each difficulty spans pointstowin points. For
            // example, with 10 points per difficulty and progress 23, Left gives floor(2.3) - 1 =
            // 1, so progress becomes 10. Left stops at 0.
            Val d = F.call(bi::floor, F.g(v::progress)[target] / F.g(v::pointstowin)) - Val(1);
            F.g(v::progress).at(target) = gs::max(F, d, 0) * F.g(v::pointstowin);
        }
        if (F.script(krl_Script_key_check, action::Right, keystate::Pressed)) {
            Val d = F.call(bi::floor, F.g(v::progress)[target] / F.g(v::pointstowin)) + Val(1);
            // Right is capped at the last difficulty. With 3 difficulties and progress 23,
            // floor(2.3) + 1 = 3 is clamped to 2, so progress becomes 20.
            F.g(v::progress).at(target) = gs::min(F, d, F.g(v::difficulties)[target] - Val(1)) * F.g(v::pointstowin);
        }
    }

    // This is 0 only for an unlocked button with a level; a locked cube or a button without a
    // target gets 1.
    F.me(v::usestartpos) = gs::b(!(target > Val(0) && F.me(v::locked) == Val(0)));
}

// Left pressed on the button.
GS_EVENT(o_levelsparent, LeftPressed) {
    // Mended: a button sliding under a resting pointer with the camera, or
    // under a press another widget took, was held by it too.
    if (!widget_press::MayTakePress(F, true)) return;
    if (F.me(bv::visible))
        F.script(krl_Script_sound_pitch, snd::snd_press, 0, F.call(bi::random_range, 0.9, 1.1), 0.4);
    F.me(v::i_held) = 1;
}

// Pointer enters the button.
GS_EVENT(o_levelsparent, MouseEnter) {
    // irandom(4) returns 0 to 4, so the pitch is one of 0.9, 0.95, 1.0, 1.05 or 1.1.
    F.script(krl_Script_sound_pitch, snd::snd_click, -1, Val(0.9) + Val(0.05) * F.call(bi::irandom, 4), 0.3);
}

// Left released anywhere (after the button's own release event).
GS_EVENT(o_levelsparent, GlobalLeftReleased) { F.me(v::i_held) = 0; }

// Left released on the button: the choice.
GS_EVENT(o_levelsparent, LeftReleased) {
    if (F.script(krl_Script_menustate) == Val(1) || !F.me(v::i_held) || F.script(krl_Script_transition_active) ||
        F.me(bv::y) != F.me(bv::ystart))
        return;
    if (F.script(krl_Script_menustate) == Val(2)) {
        F.script(krl_Script_creditsend);
        return;
    }
    // A choice is accepted only while the camera rests on the first screen (camx 0).
    if (F.g(v::camx) != Val(0)) return;

    Val target = F.me(v::target);
    if (F.g(v::debug) && F.call(bi::keyboard_check, k::vk_control)) {
        // Debug with Control held adds one difficulty's worth of points to the level, and the
        // restart shows the result.
        F.g(v::progress).at(target) = F.g(v::progress)[target] + F.g(v::pointstowin);
        F.call(bi::room_restart);
        return;
    }
    if (F.g(v::debug) && F.call(bi::keyboard_check, k::vk_shift)) {
        // Debug with Shift held sets the level to -1, so the builder grows its bridges again and
        // resets it after the restart.
        F.g(v::completed).at(target) = -1;
        F.call(bi::room_restart);
        return;
    }
    // A locked cube, or the tutorial in endless play: refused with a miss.
    if (target == Val(0) || (target == Val(rm::Tutorial) && F.g(v::endlessmode))) {
        F.script(krl_Script_scr_validate, F.me(bv::x), F.me(bv::y), 0);
        return;
    }

    // Using the same numbers as the keys (progress 23, 10 points per difficulty), the run starts
    // at level 3 with 3 points. The tutorial always starts with 0 points.
    F.g(v::level) = F.call(bi::floor, F.g(v::progress)[target] / F.g(v::pointstowin)) + Val(1);
    F.g(v::points) = target == Val(rm::Tutorial) ? Val(0) : F.g(v::progress)[target] % F.g(v::pointstowin);
    F.script(krl_Script_disable_distractions);
    Val t = F.call(bi::instance_create_depth, F.me(bv::x), F.me(bv::y), F.me(bv::depth), obj::o_transition);
    F.on(t).set(v::target, target);
    // The builder moves the focus back to the button whose level matches this value.
    F.g(v::lastenteredroom) = target;
    F.script(krl_Script_scr_queuemusic, 1.5);
}

// Right released on the button: debug reset of the level's reveal.
GS_EVENT(o_levelsparent, RightReleased) {
    if (!F.g(v::debug) || F.me(v::target) == Val(0)) return;
    // The builder marks a button as new when its unlock condition is above this snapshot, so
    // levels that this reset would lock again are marked new after the restart.
    F.g(v::prevdiffcompleted) = F.script(krl_Script_countcompleteddifficulties);
    F.g(v::completed).at(F.me(v::target)) = -1;
    F.call(bi::room_restart);
}

// The face: the highlighted face fades in over the plain one.
GS_EVENT(o_levelsparent, Draw, 0) {
    F.script(krl_Script_shadermode, 1);
    gs::draw_set_alpha(F, 1);
    if (F.me(v::selectalph) > Val(0)) {
        // The sum of the two alphas is always 1. At selectalph 0.3, the highlighted frame is drawn
        // at 0.3 and the plain frame at 0.7. While the button is held, the highlighted frame is
        // drawn at 90% scale.
        Val s = F.me(v::i_held) ? Val(0.9) : Val(1);
        gs::draw_sprite_ext(F, F.me(bv::sprite_index), 2, F.me(bv::x), F.me(bv::y), s, s, 0, -1, F.me(v::selectalph));
    }
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 1, F.me(bv::x), F.me(bv::y), 1, 1, 0, -1,
                        Val(1) - F.me(v::selectalph));
}

// The overlay: lock and count, "new" mark, name, difficulty circles.
GS_EVENT(o_levelsparent, DrawEnd) {
    if (F.g(v::ui) != Val(1)) return;
    const Val x = F.me(bv::x);
    const Val y = F.me(bv::y);
    const Val target = F.me(v::target);

    // Here locked holds the number of difficulties still needed, computed by the builder as the
    // unlock condition minus the beaten total.
    if (F.me(v::locked) != Val(0)) {
        F.call(bi::draw_set_valign, k::fa_top);
        F.call(bi::draw_set_halign, k::fa_center);
        F.call(bi::draw_set_font, fnt::fnt_label);
        Val c = 0;
        gs::draw_sprite(F, spr::spr_lock, 0, x, y);
        Val count = F.call(bi::string, F.me(v::locked));
        F.script(krl_Script_drawtxtoutline, x + Val(33), y + Val(24), count, k::c_white);
        // The count is drawn with a white outline, then in black one pixel lower.
        F.call(bi::draw_text_color, x + Val(33), y + Val(24) + Val(1), count, c, c, c, c, 1);
    }
    if (F.me(v::new_))
        gs::draw_sprite(F, spr::spr_newmark, F.call(bi::floor, F.me(v::anim)), x + F.me(v::exclaim_off_x),
                        y + F.me(v::exclaim_off_y));
    gs::draw_set_alpha(F, 1);

    if (target != Val(0) && F.me(v::selectalph) > Val(0)) {
        F.call(bi::draw_set_halign, k::fa_center);
        F.call(bi::draw_set_valign, k::fa_top);
        F.call(bi::draw_set_font, fnt::fnt_body);
        gs::draw_set_alpha(F, 1);
        gs::draw_set_colour(F, k::c_white);
        Val tx = x;
        // The name rises 10 pixels as it fades in.
        Val ty = y - Val(54) - F.me(v::selectalph) * Val(10);
        Val name = F.me(v::illusionname);
        // For a level beaten before, the name shifts 15 pixels left, and the completion mark is
        // placed half the name's width plus 7 pixels to the right of the name's centre.
        if (F.g(v::completed)[target] != Val(-2) && name != Val("") && F.g(v::difficulties)[target] > Val(0)) {
            tx -= Val(15);
            Val w = F.call(bi::string_width, name) * Val(0.5) + Val(7);
            gs::draw_sprite(F, spr::spr_completionmark, 0, F.call(bi::round, tx + w), F.call(bi::round, ty));
        }
        F.script(krl_Script_drawtxtoutline, tx, ty, name, 0, -1, F.me(v::selectalph) * Val(0.6));
        gs::draw_set_alpha(F, F.me(v::selectalph));
        gs::draw_set_colour(F, k::c_white);
        F.call(bi::draw_text, tx, ty, name);
        gs::draw_set_alpha(F, 1);
    }

    if (!F.g(v::endlessmode) && F.g(v::difficulties)[target] >= Val(1) && target != Val(0)) {
        F.script(krl_Script_shadermode, 0);
        const Val sep = 16;
        const Val yo = F.me(bv::sprite_height) / Val(2) + Val(10);
        gs::draw_set_colour(F, 0);
        const Val baserad = 6;
        const Val count = F.g(v::difficulties)[target];
        const Val ptw = F.g(v::pointstowin);
        for (Val i = 0; i < count; i += 1) {
            // The circles are centred under the button. With 3 circles 16 pixels apart, the
            // offsets are -16, 0 and 16.
            Val cx = i * sep - count * sep * Val(0.5) + sep / Val(2);
            Val rad = baserad;
            const bool done = F.g(v::completed)[target] != Val(-2);
            const bool pickable = done || static_cast<bool>(F.g(v::set_unlock_all));
            const Val progress = F.g(v::progress)[target];
            // Every circle is filled on a level beaten before. Otherwise, only circles whose whole
            // span of points is already reached are filled.
            const bool filled = progress >= (i + Val(1)) * ptw ? true : done;
            Val col = done ? Val(2236962) : Val(0);
            // The circle for the current difficulty is drawn 2 pixels larger and cannot be
            // clicked.
            if (progress >= i * ptw && progress < (i + Val(1)) * ptw) {
                rad += Val(2);
            } else if (F.g(v::inputmethod) == Val(0) && pickable) {
                Val over = F.call(bi::point_in_rectangle, F.me(bv::mouse_x), F.me(bv::mouse_y),
                                  x + cx - sep * Val(0.5) + Val(1), y + yo - baserad, x + cx + sep * Val(0.5) - Val(1),
                                  y + yo + baserad + Val(5));
                if (over) {
                    col = k::c_dkgray;
                    // A press over a circle marks it as held. A release while the pointer is still
                    // over that same circle sets progress to the start of that circle's span.
                    if (gk::MouseButton(F, k::mb_left, 1)) F.me(v::circleheld) = i;
                    if (F.me(v::circleheld) == i)
                        rad -= Val(1);
                    else
                        rad += Val(2);
                    if (gk::MouseButton(F, k::mb_left, 2) && F.me(v::circleheld) == i)
                        F.g(v::progress).at(target) = i * ptw;
                }
            }
            F.call(bi::draw_circle_color, F.call(bi::round, x + cx), F.call(bi::round, y + yo),
                   rad + Val(0.5) * gs::b(filled), col, col, gs::b(!filled));
        }
        // Any release clears the held circle after the loop, so a press that ends over a different
        // circle selects nothing.
        if (gk::MouseButton(F, k::mb_left, 2)) F.me(v::circleheld) = gk::noone;
        F.script(krl_Script_shadermode, 1);
    }
}
