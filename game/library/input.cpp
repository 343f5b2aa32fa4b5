// The seven actions and their key maps (code/library_b.def): global.key
// holds per action [row] the keyboard keys, global.ctr the gamepad codes
// (-index of the button state arrays); slot 0 of every row is the locked
// input. key_check answers held, pressed and released for an action; the
// input-method scripts switch between mouse and focus controls.
#include "game/identity/identity.h"
#include "game/library/blocked_keys.h"
#include "game/library/input_codes.h"
#include "game/library/keymap_defaults.h"

using gs::Val;

namespace {

constexpr int32_t kKeyCodes = 256;
// Mouse buttons 1 left, 2 right, 3 middle (slot 0 unused).
constexpr int32_t kButtonCodes = 4;

// One kind of blockable input: the controller variable that holds its
// blocked codes, the codes it has, and its held / pressed / released checks.
struct Blockable {
    gs::GameVar var;
    int32_t first, end;
    gs::Builtin held, pressed, released;
};

// 0 and 1 are the keyboard checks' "no key" and "any key", not keys.
constexpr Blockable kBlockableKeys{
    v::blockedkeys, 2, kKeyCodes, bi::keyboard_check, bi::keyboard_check_pressed, bi::keyboard_check_released};
constexpr Blockable kBlockableButtons{
    v::blockedbuttons,      static_cast<int32_t>(k::mb_left), kButtonCodes,
    bi::mouse_check_button, bi::mouse_check_button_pressed,   bi::mouse_check_button_released};

Val Blocked(gs::Frame& F, const Blockable& b) { return F.on(obj::o_KESTRAVO).get(b.var); }

void BlockHeld(gs::Frame& F, const Blockable& b, const Val& any) {
    if (!F.call(b.held, any)) return;
    Val blocked = Blocked(F, b);
    if (!F.call(bi::is_array, blocked)) blocked = F.call(bi::array_create, b.end, 0);
    for (Val code = b.first; code < Val(b.end); ++code) {
        if (F.call(b.held, code)) blocked.at(code) = 1;
    }
    F.on(obj::o_KESTRAVO).set(b.var, blocked);
}

void UpdateBlocked(gs::Frame& F, const Blockable& b) {
    Val blocked = Blocked(F, b);
    if (!F.call(bi::is_array, blocked)) return;
    bool changed = false;
    bool anyLeft = false;
    for (Val code = 0; code < Val(b.end); ++code) {
        const Val state = blocked[code];
        if (!state) continue;
        Val next = state;
        if (state == Val(2))
            next = 0;
        else if (F.call(b.pressed, code))
            next = 0;
        else if (F.call(b.released, code))
            next = 2;
        if (next != state) {
            blocked.at(code) = next;
            changed = true;
        }
        if (next) anyLeft = true;
    }
    // Once everything is free the array goes, so later steps skip this walk.
    if (!anyLeft)
        F.on(obj::o_KESTRAVO).set(b.var, 0);
    else if (changed)
        F.on(obj::o_KESTRAVO).set(b.var, blocked);
}

bool IsBlocked(const Val& blocked, const Val& code, int32_t end) {
    if (code < Val(0) || code >= Val(end)) return false;
    return static_cast<bool>(blocked[code]);
}

}  // namespace

namespace gk {

// The controller keeps them in its instance variables. Read through a
// target without an instance they are 0: without a controller nothing is
// blocked.
Val BlockedKeys(gs::Frame& F) { return Blocked(F, kBlockableKeys); }

void BlockHeldKeys(gs::Frame& F) {
    if (!F.call(bi::instance_exists, obj::o_KESTRAVO)) return;
    BlockHeld(F, kBlockableKeys, k::vk_anykey);
    BlockHeld(F, kBlockableButtons, k::mb_any);
}

void UpdateBlockedKeys(gs::Frame& F) {
    UpdateBlocked(F, kBlockableKeys);
    UpdateBlocked(F, kBlockableButtons);
}

bool KeyBlocked(const Val& blocked, const Val& key) { return IsBlocked(blocked, key, kKeyCodes); }

Val MouseButton(gs::Frame& F, const Val& button, int mode) {
    const gs::Builtin check = mode == 1   ? kBlockableButtons.pressed
                              : mode == 2 ? kBlockableButtons.released
                                          : kBlockableButtons.held;
    const Val blocked = Blocked(F, kBlockableButtons);
    if (!F.call(bi::is_array, blocked)) return F.call(check, button);
    if (button == Val(k::mb_any)) {
        for (Val b = kBlockableButtons.first; b < Val(kButtonCodes); ++b) {
            if (!IsBlocked(blocked, b, kButtonCodes) && F.call(check, b)) return 1;
        }
        return 0;
    }
    if (IsBlocked(blocked, button, kButtonCodes)) return 0;
    return F.call(check, button);
}

}  // namespace gk

// global.key and global.ctr with only their locked slot 0 per action.
GS_SCRIPT(key_basicmap) {
    F.g(v::key) = 0;
    for (const keymap_defaults::Binding& b : keymap_defaults::kKeys) {
        if (b.slot == 0) F.g(v::key).at(b.action, 0) = b.code;
    }
    F.g(v::ctr) = 0;
    for (const keymap_defaults::Binding& b : keymap_defaults::kPads) {
        if (b.slot == 0) F.g(v::ctr).at(b.action, 0) = b.code;
    }
}

// The default further inputs in slots 1 and up, over the basic map (nothing
// is cleared first).
GS_SCRIPT(key_defaultmap) {
    for (const keymap_defaults::Binding& b : keymap_defaults::kKeys) {
        if (b.slot > 0) F.g(v::key).at(b.action, b.slot) = b.code;
    }
    for (const keymap_defaults::Binding& b : keymap_defaults::kPads) {
        if (b.slot > 0) F.g(v::ctr).at(b.action, b.slot) = b.code;
    }
}

// key_check(action [, mode]): mode 0 held, 1 pressed this step, 2 released
// this step; any other mode 0. A press counts only when no other input of
// the action was held before it, a release only when no input of the action
// is held after it. With global.gamepad false the gamepad row is not read.
GS_SCRIPT(key_check) {
    const Val act = F.arg(0);
    Val mode = 0;
    if (F.argc() > 1) mode = F.arg(1);
    // Mended: a key held through input_clear read as released when let go,
    // so the key that switched to focus controls (or that a menu cleared)
    // acted a second time on its release. Such a key is passed over until
    // it is let go (blocked_keys.h).
    const Val blocked = gk::BlockedKeys(F);
    const bool anyBlocked = static_cast<bool>(F.call(bi::is_array, blocked));
    auto passedOver = [&](const Val& key) { return anyBlocked && gk::KeyBlocked(blocked, key); };

    if (mode == 0) {
        for (Val s = 0; s < F.call(bi::array_length_2d, F.g(v::key), act); ++s) {
            const Val key = F.g(v::key)(act, s);
            if (!passedOver(key) && F.call(bi::keyboard_check, key)) return F.ret(1);
        }
        if (F.g(v::gamepad)) {
            for (Val s = 0; s < F.call(bi::array_length_2d, F.g(v::ctr), act); ++s) {
                if (F.g(v::buttonspressed)[-F.g(v::ctr)(act, s)] == 1) return F.ret(1);
            }
        }
        return F.ret(0);
    }

    if (mode == 1) {
        Val pressed = 0;
        for (Val s = 0; s < F.call(bi::array_length_2d, F.g(v::key), act); ++s) {
            const Val key = F.g(v::key)(act, s);
            if (passedOver(key)) continue;
            if (F.call(bi::keyboard_check_pressed, key)) pressed = 1;
            if (F.call(bi::keyboard_check, key) && !F.call(bi::keyboard_check_pressed, key)) return F.ret(0);
        }
        if (F.g(v::gamepad)) {
            for (Val s = 0; s < F.call(bi::array_length_2d, F.g(v::ctr), act); ++s) {
                const Val index = -F.g(v::ctr)(act, s);
                if (F.g(v::buttonspressed)[index] == 1) {
                    if (F.g(v::prevbuttonspressed)[index] == 1) return F.ret(0);
                    pressed = 1;
                }
            }
        }
        return F.ret(pressed);
    }

    if (mode == 2) {
        Val released = 0;
        for (Val s = 0; s < F.call(bi::array_length_2d, F.g(v::key), act); ++s) {
            const Val key = F.g(v::key)(act, s);
            if (passedOver(key)) continue;
            if (F.call(bi::keyboard_check_released, key)) released = 1;
            if (F.call(bi::keyboard_check, key)) return F.ret(0);
        }
        if (F.g(v::gamepad)) {
            for (Val s = 0; s < F.call(bi::array_length_2d, F.g(v::ctr), act); ++s) {
                const Val code = F.g(v::ctr)(act, s);
                if (F.script(krl_Script_btn_released, code)) released = 1;
                if (F.g(v::buttonspressed)[-code] == 1) return F.ret(0);
            }
        }
        return F.ret(released);
    }
    return F.ret(0);
}

// Empties the keyboard and mouse state and blocks every gamepad button
// (-1) and every held key and mouse button until it is let go, so an input held across a
// change of context cannot fire in the new one.
GS_SCRIPT(input_clear) {
    // Mended: the keys and mouse buttons held now were forgotten, yet their
    // release came later as a release, so the key or click behind the clear
    // acted again when let go; they stay blocked until let go, as held
    // gamepad buttons do.
    gk::BlockHeldKeys(F);
    F.call(bi::io_clear);
    for (Val i = 0; i < F.g(v::buttoncount); ++i) {
        F.g(v::prevbuttonspressed).at(i) = -1;
        F.g(v::buttonspressed).at(i) = -1;
    }
    F.call(bi::show_debug_message, "Cleared input.");
}

// Focus controls (keyboard or gamepad) on.
GS_SCRIPT(input_keys) {
    F.g(v::inputmethod) = 1;
    F.on(obj::o_focus).set(v::disabled, 0);
    F.call(bi::show_debug_message, "Switched to focus controls");
    F.script(krl_Script_focus, 1);
    F.script(krl_Script_input_clear);
    F.script(krl_Script_apply_cursor);
}

// Mouse controls on.
GS_SCRIPT(input_mouse) {
    F.g(v::inputmethod) = 0;
    F.on(obj::o_focus).set(v::disabled, 1);
    F.call(bi::show_debug_message, "Switched to mouse controls");
    F.script(krl_Script_focus, 0);
    F.script(krl_Script_input_clear);
    F.script(krl_Script_apply_cursor);
}
