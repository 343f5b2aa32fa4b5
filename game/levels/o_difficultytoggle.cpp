// o_difficultytoggle: one round, numbered toggle of the drawer that endless
// play puts in the bottom-left corner of a puzzle room, one per difficulty
// flag the puzzle offers. A filled disc shows a flag that is on, a ring one
// that is off; activating the toggle flips its flag and restarts the puzzle
// through the room transition. The drawer slides in while the pointer rests
// in the corner or the focus is inside it; the switch action is the way in
// and out for focus navigation.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"
#include "game/library/game_constants.h"

using gs::Val;

namespace {

constexpr int kCornerWidth = 60, kCornerHeight = 275;

bool InCorner(gs::Frame& F, const Val& height) {
    return F.call(bi::window_mouse_get_x) < Val(kCornerWidth) &&
           F.call(bi::window_mouse_get_y) > height - Val(kCornerHeight);
}

}  // namespace

GS_EVENT(o_difficultytoggle, PreCreate, 0) { F.call(bi::event_inherited); }

// The hit box, drawn and read in the GUI, input in Begin Step; open from the
// start (without its sound) when the pointer already rests in the corner.
GS_EVENT(o_difficultytoggle, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::diff) = 0;
    gk::SetHitBox(F, hitbox::o_difficultytoggle);
    F.me(v::i_wrapped) = 0;
    F.me(v::i_drawgui) = 1;
    F.me(v::i_beginstep) = 1;
    F.me(v::xactivate) = kCornerWidth;
    F.me(v::yactivate) = kCornerHeight;
    F.me(v::vis) = 0;
    F.me(v::drawerhovered) = 0;
    if (InCorner(F, F.me(bv::room_height))) {
        F.me(v::vis) = 1;
        F.me(v::drawerhovered) = 1;
    }
    F.me(v::unfocusable) = 1;
    F.me(bv::alarm, 0) = 2;
    F.me(v::show_number) = 0;
}

// Open or close the drawer, lay the toggle out, and let the switch action
// move the focus into or out of the drawer.
GS_EVENT(o_difficultytoggle, Step, 0) {
    F.call(bi::event_inherited);
    Val h = F.call(bi::surface_get_height, F.me(bv::application_surface));
    if (F.script(krl_Script_inbrowser)) h = F.me(bv::room_height);

    bool focusInside = false;
    if (F.g(v::inputmethod) == 1) {
        const Val focused = F.on(obj::o_focus).get(v::focusedinstance);
        // Mended: a focused instance destroyed this step had its object read
        // through it, a fatal read; a focus on nothing is not in the drawer.
        focusInside = focused != gk::noone && F.call(bi::instance_exists, focused) &&
                      F.on(focused).get(bv::object_index) == obj::o_difficultytoggle;
    }
    const bool corner = F.g(v::inputmethod) == 0 && F.call(bi::window_mouse_get_x) < F.me(v::xactivate) &&
                        F.call(bi::window_mouse_get_y) > h - F.me(v::yactivate);

    const bool first = F.me(v::diff) == 0;
    if ((corner && !F.g(v::won)) || focusInside) {
        F.me(v::vis) = gs::min(F, F.me(v::vis) + Val(0.2), 1);
        if (first && !F.me(v::drawerhovered)) F.script(krl_Script_sound_pitch, snd::snd_drawer, 0, 1.5, 0.5);
        F.me(v::drawerhovered) = 1;
    } else {
        F.me(v::vis) = gs::max(F, F.me(v::vis) - Val(0.2), 0);
        if (first && F.me(v::drawerhovered) && !F.g(v::won))
            F.script(krl_Script_sound_pitch, snd::snd_drawer, 0, 1.25, 0.5);
        F.me(v::drawerhovered) = 0;
    }

    F.me(bv::x) = F.me(bv::xstart) - (Val(1) - F.me(v::vis)) * Val(30);
    F.me(bv::y) = (h - Val(30)) - F.me(v::diff) * Val(55);

    if (first && F.script(krl_Script_key_check, action::Tab, keystate::Pressed) > 0.5) {
        if (F.me(v::drawerhovered))
            F.script(krl_Script_move_focus, F.on(obj::o_focus).get(v::startinstance), 0);
        else
            F.script(krl_Script_move_focus, F.me(bv::id));
    }
    F.me(v::unfocusable) = gs::b(!focusInside);
}

// Two steps in (in a restarted room too): the toggle that restarted the
// puzzle takes the focus back and the drawer shows fully open.
GS_EVENT(o_difficultytoggle, Alarm, 0) {
    if (F.me(v::diff) != F.g(v::diffjusttoggled)) return;
    if (F.g(v::inputmethod) == 1) {
        F.script(krl_Script_move_focus, F.me(bv::id), 0);
        for (auto _ : F.with(obj::o_difficultytoggle)) F.me(v::vis) = 1;
    }
    F.g(v::diffjusttoggled) = -1;
}

// User Event 0: flip the flag and restart the puzzle with it (in debug mode
// Control flips it without the restart).
GS_EVENT(o_difficultytoggle, User, 0) {
    if (F.script(krl_Script_transition_active)) return;
    const Val d = F.me(v::diff);
    F.g(v::distractions).at(d) = gs::b(!F.g(v::distractions)[d]);
    if (F.g(v::debug) && F.call(bi::keyboard_check, k::vk_control)) return;
    F.call(bi::instance_create_depth, F.me(bv::x), F.me(bv::y), F.me(bv::depth), obj::o_transition);
    F.g(v::diffjusttoggled) = d;
}

// User Event 1: the disc (on) or ring (off) with its number; under focus
// navigation the switch key beside the first toggle. With the interface
// hidden only an open drawer shows.
GS_EVENT(o_difficultytoggle, User, 1) {
    if (!F.g(v::ui) && !F.me(v::drawerhovered)) return;
    const bool on = static_cast<bool>(F.g(v::distractions)[F.me(v::diff)]);
    F.script(krl_Script_shadermode, 0);
    Val r = 20;
    if (F.me(v::i_held))
        r = 16;
    else if (F.script(krl_Script_in_focus))
        r = 25;
    const Val cx = F.call(bi::round, F.me(bv::x)), cy = F.call(bi::round, F.me(bv::y));
    gs::draw_set_alpha(F, 1);
    gs::draw_set_colour(F, k::c_black);
    F.call(bi::draw_circle, cx, cy, on ? r + Val(3) : r + Val(1), gs::b(!on));
    gs::draw_set_colour(F, 14540253);
    F.call(bi::draw_circle, cx, cy, r, gs::b(!on));
    F.script(krl_Script_shadermode, 1);
    F.call(bi::draw_set_halign, 1);
    F.call(bi::draw_set_valign, 1);
    F.call(bi::draw_set_font, fnt::fnt_label);
    Val label = F.call(bi::string, F.me(v::diff) + Val(1));
    if (F.g(v::shufflemode) && F.g(v::shuffletype) == rm::UltimateShuffle && label == Val("5")) label = "?!";
    const Val lx = F.call(bi::round, F.me(bv::x) + Val(7)), ly = F.call(bi::round, F.me(bv::y) + Val(7));
    if (!on) F.script(krl_Script_drawtxtoutline, lx, ly, label, 0);
    gs::draw_set_colour(F, on ? Val(k::c_black) : Val(k::c_white));
    F.call(bi::draw_text, lx, ly, label);
    if (F.g(v::inputmethod) == 1 && F.me(v::diff) == 0)
        F.script(krl_Script_draw_keyicon, F.me(bv::x) + Val(50), F.me(bv::y) + Val(10), 0);
}
