// o_baseslider: the parent of every settings slider. It owns the value
// `percent` (0..1), maps the pointer or the left and right actions onto it,
// ticks when it changes and draws track, marker, knob, arrows, icon and
// caption. Its children load and store the value's meaning.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"
#include "game/library/game_constants.h"

using gs::Val;

namespace {

// White used for the track, the knob sprite tint, the inner arrows and the caption outline.
const Val kSliderWhite = k::c_white;

// The caption under the knob, while focused or held and not empty.
void Caption(gs::Frame& F) {
    // Shown only while focused (in_focus above 0.5) or held, never for empty text; xx and yy come
    // from the last drawing, so the caption follows the knob.
    if ((F.script(krl_Script_in_focus) > Val(0.5) || F.me(v::i_held)) && F.me(v::text) != Val("")) {
        F.call(bi::draw_set_halign, 1);
        F.call(bi::draw_set_valign, 0);
        const Val tx = F.me(bv::x) + F.me(v::xx);
        const Val ty = F.me(bv::y) + F.me(v::yy);
        F.script(krl_Script_drawtxtoutline, tx, ty + Val(30), F.me(v::text), kSliderWhite);
        gs::draw_set_colour(F, 0);
        F.call(bi::draw_text, tx, ty + Val(31), F.me(v::text));
    }
}

}  // namespace

GS_EVENT(o_baseslider, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_baseslider, Create, 0) {
    F.call(bi::event_inherited);
    gk::SetHitBox(F, hitbox::o_baseslider);
    F.me(v::i_wrapped) = 0;
    F.me(v::i_dragable) = 1;
    // Defaults a child may overwrite after the inherited Create; margin 50 keeps the track 50
    // pixels in from each side, and rx/ry bound the focus border around x and y.
    F.me(v::percent) = 0.88;
    F.me(v::margin) = 50;
    F.me(v::slidersprite) = gk::noone;
    F.me(v::bordervisible) = 1;
    F.me(v::rx1) = -180;
    F.me(v::rx2) = 680;
    F.me(v::ry1) = -295;
    F.me(v::ry2) = 0;
    F.me(v::hoveroffset) = -3;
    F.me(v::selectoffset) = 5;
    // Knob frame choice: percent below 0.4 gives frame 0, above 0.6 frame 2, else frame 1; 0.5 is
    // where the bright part of the track starts.
    F.me(v::upperthreshold) = 0.6;
    F.me(v::lowerthreshold) = 0.4;
    F.me(v::defaultthreshold) = 0.5;
    F.me(v::presprite) = gk::noone;
    F.me(v::alph) = 0;
    F.me(v::text) = "";
    F.me(v::usestartpos) = 1;
    F.me(v::show_number) = 0;
    // Per-step keyboard change; a full sweep from 0 to 1 takes about 167 steps held.
    F.me(v::s_keyboardmove) = 0.006;
    F.me(v::xx) = 0;
    F.me(v::yy) = 0;
}

GS_EVENT(o_baseslider, Step, 0) {
    F.call(bi::event_inherited);
    const bool keys = F.me(v::i_keyover) && F.me(v::i_held);
    const bool mouse = F.g(v::inputmethod) == Val(0) && F.me(v::i_held);
    // Input runs only while held: by keys when the key cursor is over the slider, by pointer only
    // when the input method is 0.
    if (keys || mouse) F.call(bi::event_user, 0);
    // Keeps xstart at x plus half of i_right every step.
    F.me(bv::xstart) = F.me(bv::x) + F.me(v::i_right) * Val(0.5);
}

// User event 0: apply the pointer or the direction actions once.
GS_EVENT(o_baseslider, User, 0) {
    F.me(v::mousepos_x) = F.me(bv::mouse_x);
    // GUI-drawn sliders read the pointer in GUI coordinates, so it is measured in the same space
    // as x.
    if (F.me(v::i_drawgui) != Val(0)) F.me(v::mousepos_x) = F.call(bi::device_mouse_x_to_gui, 0);
    const Val old = F.me(v::percent);
    if (F.me(v::i_keyover)) {
        if (F.script(krl_Script_key_check, action::Left, keystate::Held))
            F.me(v::percent) = gs::max(F, 0, F.me(v::percent) - F.me(v::s_keyboardmove));
        if (F.script(krl_Script_key_check, action::Right, keystate::Held))
            F.me(v::percent) = gs::min(F, 1, F.me(v::percent) + F.me(v::s_keyboardmove));
    } else if (F.me(v::i_mouseover) || F.me(v::i_held)) {
        const Val track = F.me(v::i_right) - F.me(v::margin) * Val(2);
        // Pointer as a share of the track, clamped to 0..1; with i_right 500 the track is 400, and
        // a pointer 250 right of x gives (250-50)/400 = 0.5.
        const Val target =
            F.call(bi::clamp, ((F.me(v::mousepos_x) - F.me(bv::x)) - F.me(v::margin)) / track, 0, 1);
        const Val p = F.me(v::percent);
        // At most 0.1 per call: from 0.88 to 0.5 the value passes 0.78, 0.68, 0.58 over four
        // steps.
        F.me(v::percent) = F.call(bi::clamp, target, p - Val(0.1), p + Val(0.1));
    }
    // Clicks only on a real change, pitched from 0.9 at 0 to 1.1 at 1.
    if (F.me(v::percent) != old)
        F.script(krl_Script_sound_pitch, snd::snd_click, -1, Val(0.9) + F.me(v::percent) * Val(0.2), 0.3);
}

// User event 1: the drawing.
GS_EVENT(o_baseslider, User, 1) {
    const Val x = F.me(bv::x);
    const Val y = F.me(bv::y);
    const Val margin = F.me(v::margin);
    const Val right = F.me(v::i_right);
    const Val track = right - margin * Val(2);
    const bool focused = static_cast<bool>(F.script(krl_Script_in_focus));
    const bool held = static_cast<bool>(F.me(v::i_held));

    // Fades the slider in by 0.05 per drawing, full after 20 draws.
    if (F.me(v::alph) != Val(1)) F.me(v::alph) = gs::min(F, F.me(v::alph) + Val(0.05), 1);
    gs::draw_set_alpha(F, F.me(v::alph));
    F.script(krl_Script_shadermode, 1);
    gs::draw_set_colour(F, k::c_gray);
    if ((focused || held) && F.me(v::bordervisible) && F.me(bv::room) == Val(rm::LevelSelect))
        gs::draw_rectangle(F, x + F.me(v::rx1), y + F.me(v::ry1), x + F.me(v::rx2), y + F.me(v::ry2), 1);

    // xx is the knob offset from x, kept for the caption; d is the default point's offset on the
    // track.
    F.me(v::xx) = margin + F.me(v::percent) * track;
    const Val d = margin + F.me(v::defaultthreshold) * track;

    F.script(krl_Script_shadermode, 0);
    gs::draw_set_colour(F, kSliderWhite);
    gs::draw_set_alpha(F, 0.5);
    F.call(bi::draw_line_width, x + margin, y, x + right - margin, y, 3);
    gs::draw_set_alpha(F, 1);
    // The bright segment from default point to knob is skipped when they lie under 2 pixels apart.
    if (gs::abs(F, F.me(v::xx) - d) >= gs::Real(2)) F.call(bi::draw_line_width, x + d, y, x + F.me(v::xx), y, 3);

    const Val kx = x + F.me(v::xx);
    if (F.me(v::slidersprite) == gk::noone) {
        Val width = 5;
        // Held outranks focused: width 8 when held, 12 when only focused, else 5.
        if (focused) width = 12;
        if (held) width = 8;
        F.call(bi::draw_line_width, kx, y + F.me(v::i_top), kx, y + F.me(v::i_bottom), width);
        F.script(krl_Script_shadermode, 1);
    } else {
        F.script(krl_Script_shadermode, 1);
        Val image = 1;
        if (F.me(v::percent) < F.me(v::lowerthreshold))
            image = 0;
        else if (F.me(v::percent) > F.me(v::upperthreshold))
            image = 2;
        // The knob sprite sinks 5 when held and rises 3 when focused; yy moves the caption too.
        F.me(v::yy) = 0;
        if (held)
            F.me(v::yy) = F.me(v::selectoffset);
        else if (focused)
            F.me(v::yy) = F.me(v::hoveroffset);
        gs::draw_sprite_ext(F, F.me(v::slidersprite), image, kx, y + F.me(v::yy), 1, 1, 0, kSliderWhite, F.me(v::alph));
    }

    // Outward arrows on both sides while held, each a larger triangle in colour 255 under a white
    // one.
    if (held) {
        const Val r = right;
        gs::draw_set_colour(F, 255);
        F.call(bi::draw_triangle, x - Val(25), y, x - Val(10), y - Val(30), x - Val(10), y + Val(30), 0);
        F.call(bi::draw_triangle, x + r + Val(25), y, x + r + Val(10), y - Val(30), x + r + Val(10), y + Val(30), 0);
        gs::draw_set_colour(F, kSliderWhite);
        F.call(bi::draw_triangle, x - Val(22), y, x - Val(10), y - Val(25), x - Val(10), y + Val(25), 0);
        F.call(bi::draw_triangle, x + r + Val(22), y, x + r + Val(10), y - Val(25), x + r + Val(10), y + Val(25), 0);
    } else if (F.me(v::presprite) != gk::noone) {
        F.script(krl_Script_shadermode, 1);
        gs::draw_sprite(F, spr::spr_slidericons, F.me(v::presprite), x - Val(15), y);
    }

    // GUI-drawn sliders get their caption here, the others in Draw End, so each caption is drawn
    // once.
    if (F.me(v::i_drawgui) != Val(0)) {
        F.script(krl_Script_shadermode, 1);
        Caption(F);
    }
    gs::draw_set_colour(F, 0);
    F.script(krl_Script_shadermode, 1);
}

// Draw End: the caption of a slider drawn in room coordinates.
GS_EVENT(o_baseslider, DrawEnd) {
    F.call(bi::event_inherited);
    if (F.me(v::i_drawgui) != Val(0)) return;
    F.script(krl_Script_shadermode, 1);
    Caption(F);
}
