// o_keymapbutton: one row of the key-map screen, for the action in btn.
// From left to right it shows the action's keyboard keys, the action's
// picture and its gamepad buttons, each with its state icon. Activating it
// starts the menu's capture for its action; while that runs the row glows,
// keeps the focus and shows a removed key or button at its right end, and
// the other rows dim and step out of the focus navigation.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"
#include "game/library/game_constants.h"

using gs::Val;

namespace {

constexpr int32_t kButtonLightGrey = 14540253;  // 0xDDDDDD
constexpr int32_t kLightRed = 13421823;   // 0xCCCCFF
constexpr int32_t kButtonGap = 5;
constexpr int32_t kEntryWidth = 50;

// The menu's variable (0 without a menu).
Val Menu(gs::Frame& F, gs::GameVar var) { return F.on(obj::o_keymapmenu).get(var); }

void Box(gs::Frame& F, const Val& inset, int32_t colour, bool outline) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    F.call(bi::draw_rectangle_colour, x + F.me(v::i_left) + inset, y + F.me(v::i_top) + inset,
           x + F.me(v::i_right) - inset, y + F.me(v::i_bottom) - inset, colour, colour, colour, colour,
           outline ? 1 : 0);
}

}  // namespace

GS_EVENT(o_keymapbutton, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_keymapbutton, Create, 0) {
    F.call(bi::event_inherited);
    gk::SetHitBox(F, hitbox::o_keymapbutton);
    F.me(v::btn) = -1;
    F.me(v::inited) = 0;
}

// The focus links once the rows exist; the row being captured holds the
// focus.
GS_EVENT(o_keymapbutton, Step, 0) {
    F.call(bi::event_inherited);
    if (!F.me(v::inited)) {
        F.me(v::inited) = 1;
        F.script(krl_Script_focus_wrap_updown, obj::o_keymapbutton, 1, F.me(v::btn));
        if (F.me(v::btn) == 0)
            F.me(v::upoverwrite) = F.call(bi::instance_find, obj::o_keymapreset, 0);
        else if (F.me(v::btn) == 6)
            F.me(v::downoverwrite) = gk::noone;
        F.me(v::leftoverwrite) = F.me(bv::id);
        F.me(v::rightoverwrite) = F.me(bv::id);
    }
    if (Menu(F, v::recording) && Menu(F, v::btn) == F.me(v::btn)) F.script(krl_Script_move_focus, F.me(bv::id), 0);
}

// User event 0: activation starts the capture of this row's action, unless
// one runs already.
GS_EVENT(o_keymapbutton, User, 0) {
    if (Menu(F, v::recording)) return;
    const Val action = F.me(v::btn);
    for (auto _ : F.with(obj::o_keymapmenu)) F.me(v::btn) = action;
    F.script(krl_Script_removecursorhover, 0);
    for (auto _ : F.with(obj::o_keymapmenu)) F.call(bi::event_user, 0);
}

// User event 1: the row.
GS_EVENT(o_keymapbutton, User, 1) {
    F.script(krl_Script_shadermode, 1);
    const Val x = F.me(bv::x), y = F.me(bv::y);
    const Val btn = F.me(v::btn);
    Val tx = x + Val(25);
    const Val ty = y + Val(12);
    F.call(bi::draw_set_font, fnt::fnt_title);
    const bool recording = static_cast<bool>(Menu(F, v::recording));
    const bool captured = Menu(F, v::btn) == btn;

    // The background: bright in focus, faint behind another row's capture.
    Val a = 0.65;
    if (F.script(krl_Script_in_focus) && !F.me(v::unfocusable)) a = 1;
    if (recording && !captured) a = 0.2;
    gs::draw_set_alpha(F, a);
    Box(F, 0, kButtonLightGrey, false);
    // The row being captured glows, fading over each blink cycle.
    if (captured) {
        gs::draw_set_alpha(F, (Val(1) - F.g(v::blink)) * Val(0.8));
        Box(F, 0, kLightRed, false);
    }
    gs::draw_set_alpha(F, 1);

    // The frame (drawn in while held) and the action's picture.
    if (F.me(v::unfocusable)) {
        gs::draw_set_alpha(F, 0.3);
    } else {
        Box(F, F.me(v::i_held) ? Val(3) : Val(0), 0, true);
        if (F.script(krl_Script_in_focus) && recording)
            gs::draw_set_alpha(F, (Val(1) - F.g(v::blink)) * Val(0.5) + Val(0.5));
    }
    gs::draw_sprite(F, spr::spr_actions, btn, tx + Val(500), ty);
    gs::draw_set_alpha(F, 1);

    // The keyboard keys, then the gamepad buttons, each over its state icon.
    Val o = 0;
    for (Val i = 0; i != F.call(bi::array_length_2d, F.g(v::key), btn); ++i) {
        const Val key = F.g(v::key)(btn, i);
        const Val kx = tx + o;
        F.script(krl_Script_draw_keyremap_key, kx, ty, key, 1);
        o += kButtonGap + kEntryWidth;
        F.script(krl_Script_mapping_drawstateicon, kx + Val(25), ty + Val(55), btn, i, key);
    }
    tx = x + Val(650);
    o = 0;
    for (Val i = 0; i != F.call(bi::array_length_2d, F.g(v::ctr), btn); ++i) {
        const Val code = F.g(v::ctr)(btn, i);
        const Val kx = tx + o;
        gs::draw_sprite_ext(F, spr::spr_padbuttons, -code, kx, ty, 0.5, 0.5, 0, k::c_white, 1);
        o += kButtonGap + kEntryWidth;
        F.script(krl_Script_mapping_drawstateicon, kx, ty + Val(55), btn, i, code);
    }

    // What the last change of this capture removed, faint, right of the row.
    if (Menu(F, v::lastchange) == 2 && F.script(krl_Script_in_focus) && recording) {
        const Val last = Menu(F, v::lastkey);
        if (last >= 0)
            F.script(krl_Script_draw_keyremap_key, 1200, ty + Val(5), last, 0.5);
        else
            gs::draw_sprite_ext(F, spr::spr_padbuttons, -last, 1225, ty, 0.5, 0.5, 0, k::c_white, 0.5);
        F.script(krl_Script_mapping_drawstateicon, 1225, ty + Val(55), btn, -1, last);
    }
}
