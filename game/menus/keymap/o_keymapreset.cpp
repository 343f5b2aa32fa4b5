// o_keymapreset: the "Reset to default" button above the key-map rows. An
// unbroken hold of three seconds (ticking before each second and before the
// end, with a red pie and a countdown) restarts the room; at that Room End
// both key maps go back to their defaults. It hides and stays idle while a
// key is being captured; the tab action puts the focus on it.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"
#include "game/library/game_constants.h"

using gs::Val;

namespace {

constexpr int32_t kResetLightGrey = 14540253;  // 0xDDDDDD
constexpr int32_t kResetLightRed = 13421823;   // 0xCCCCFF
constexpr int32_t kRed = 255;

bool Capturing(gs::Frame& F) { return static_cast<bool>(F.on(obj::o_keymapmenu).get(v::recording)); }

void Box(gs::Frame& F, int32_t colour, bool outline) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    F.call(bi::draw_rectangle_colour, x + F.me(v::i_left), y + F.me(v::i_top), x + F.me(v::i_right),
           y + F.me(v::i_bottom), colour, colour, colour, colour, outline ? 1 : 0);
}

}  // namespace

GS_EVENT(o_keymapreset, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_keymapreset, Create, 0) {
    F.call(bi::event_inherited);
    gk::SetHitBox(F, hitbox::o_keymapreset);
    F.me(v::timeheld) = 0;
    F.me(v::deletetime) = 180;
    F.me(v::reset) = 0;
    F.me(v::inited) = 0;
}

// The link down to the first row, the tab action's jump here, and the
// count of an unbroken hold.
GS_EVENT(o_keymapreset, Step, 0) {
    F.call(bi::event_inherited);
    if (!F.me(v::inited)) {
        F.me(v::inited) = 1;
        F.me(v::downoverwrite) = F.call(bi::instance_find, obj::o_keymapbutton, 0);
    }
    const bool rec = Capturing(F);
    if (!rec && F.script(krl_Script_key_check, action::Tab) > Val(0.5)) F.script(krl_Script_move_focus, F.me(bv::id), 0);

    const bool held = static_cast<bool>(F.me(v::i_held));
    const bool focused = static_cast<bool>(F.script(krl_Script_in_focus));
    if (!rec && held && focused && F.me(bv::visible) && F.me(v::timeheld) >= 0) {
        F.me(v::timeheld) += 1;
        if (gs::abs(F, F.me(v::timeheld) % Val(60) - Val(55)) <= Val(0.00001))
            F.script(krl_Script_sound_pitch, snd::snd_miss, 0, 1, 0.5);
        if (F.me(v::timeheld) >= F.me(v::deletetime)) {
            F.me(v::timeheld) = -1;
            F.me(v::reset) = 1;
            F.call(bi::instance_create_depth, 0, 0, F.on(obj::o_KESTRAVO).get(bv::depth), obj::o_transition);
        }
    } else if (!(held && focused)) {
        F.me(v::timeheld) = 0;
    }
}

// User event 1: the button, hidden during a capture; the texts show the
// hold hint while it has the focus.
GS_EVENT(o_keymapreset, User, 1) {
    if (Capturing(F)) return;
    F.script(krl_Script_shadermode, 1);
    F.call(bi::draw_set_font, fnt::fnt_title);
    const bool focused = static_cast<bool>(F.script(krl_Script_in_focus));
    gs::draw_set_alpha(F, focused && !F.me(v::unfocusable) ? Val(1) : Val(0.75));
    Box(F, kResetLightGrey, false);
    if (focused) Box(F, kResetLightRed, false);
    Box(F, 0, true);
    const Val x = F.me(bv::x), y = F.me(bv::y);
    gs::draw_set_colour(F, 0);
    F.call(bi::draw_set_halign, k::fa_center);
    F.call(bi::draw_set_valign, k::fa_middle);
    F.call(bi::draw_set_font, fnt::fnt_body);
    F.call(bi::draw_text, x + F.me(v::i_right) * Val(0.5), y + F.me(v::i_bottom) * (focused ? Val(0.3) : Val(0.5)),
           F.g(v::l_keymap_default));
    if (focused) {
        F.call(bi::draw_set_font, fnt::fnt_label);
        F.call(bi::draw_text, x + F.me(v::i_right) * Val(0.5), y + F.me(v::i_bottom) * Val(0.8),
               F.g(v::l_hold_button));
    }
    gs::draw_sprite(F, spr::spr_reseticon, 0, x + Val(32), y + F.me(v::i_bottom) * Val(0.375));
    F.script(krl_Script_draw_keyicon, x + Val(30), y + F.me(v::i_bottom), 0);
}

// Draw: the button (through the parent), then the progress pie and the
// seconds left at its right end while it is held.
GS_EVENT(o_keymapreset, Draw, 0) {
    F.call(bi::event_inherited);
    const Val held = F.me(v::timeheld);
    if (!(held > Val(0))) return;
    const Val total = F.me(v::deletetime);
    const Val cx = F.me(bv::x) + F.me(v::i_right) - F.me(v::i_bottom) * Val(0.5);
    const Val cy = F.me(bv::y) + F.me(v::i_bottom) * Val(0.5);
    F.script(krl_Script_draw_pie, cx, cy, held + Val(15), total, kRed, Val(20) + held / total * Val(20), 1, 90);
    F.call(bi::draw_set_halign, k::fa_center);
    const Val text = F.call(bi::string, F.call(bi::ceil, (total - held) / Val(60)));
    F.call(bi::draw_set_font, fnt::fnt_body);
    F.script(krl_Script_drawtxtoutline, cx, cy, text, 0);
    F.call(bi::draw_text, cx, cy, text);
}

// Room End: after a completed hold, both maps back to the defaults.
GS_EVENT(o_keymapreset, RoomEnd) {
    if (!F.me(v::reset)) return;
    F.script(krl_Script_key_basicmap);
    F.script(krl_Script_key_defaultmap);
}
