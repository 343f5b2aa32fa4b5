// The seven actions and their key maps (code/library_b.def): global.key
// holds per action [row] the keyboard keys, global.ctr the gamepad codes
// (-index of the button state arrays); slot 0 of every row is the locked
// input. key_check answers held, pressed and released for an action; the
// input-method scripts switch between mouse and focus controls.
#include "game/identity/identity.h"
#include "game/library/input_codes.h"

using gs::Val;

// global.key and global.ctr with only their locked slot 0 per action.
GS_SCRIPT(key_basicmap) {
    F.g(v::key) = 0;
    F.g(v::key).at(action::Up, 0) = k::vk_up;
    F.g(v::key).at(action::Left, 0) = k::vk_left;
    F.g(v::key).at(action::Down, 0) = k::vk_down;
    F.g(v::key).at(action::Right, 0) = k::vk_right;
    F.g(v::key).at(action::Select, 0) = k::vk_space;
    F.g(v::key).at(action::Back, 0) = k::vk_escape;
    F.g(v::key).at(action::Tab, 0) = k::vk_tab;

    F.g(v::ctr) = 0;
    F.g(v::ctr).at(action::Up, 0) = pad::Code(pad::LStickUp);
    F.g(v::ctr).at(action::Left, 0) = pad::Code(pad::LStickLeft);
    F.g(v::ctr).at(action::Down, 0) = pad::Code(pad::LStickDown);
    F.g(v::ctr).at(action::Right, 0) = pad::Code(pad::LStickRight);
    F.g(v::ctr).at(action::Select, 0) = pad::Code(pad::Face1);
    F.g(v::ctr).at(action::Back, 0) = pad::Code(pad::Start);
    F.g(v::ctr).at(action::Tab, 0) = pad::Code(pad::Select);
}

// The default further inputs in slots 1 and up, over the basic map (nothing
// is cleared first).
GS_SCRIPT(key_defaultmap) {
    F.g(v::key).at(action::Up, 1) = 'W';
    F.g(v::key).at(action::Up, 2) = 'Z';
    F.g(v::key).at(action::Up, 3) = 188;  // the comma key
    F.g(v::key).at(action::Left, 1) = 'A';
    F.g(v::key).at(action::Left, 2) = 'Q';
    F.g(v::key).at(action::Down, 1) = 'S';
    F.g(v::key).at(action::Down, 2) = 'O';
    F.g(v::key).at(action::Right, 1) = 'D';
    F.g(v::key).at(action::Right, 2) = 'E';
    F.g(v::key).at(action::Select, 1) = k::vk_enter;
    F.g(v::key).at(action::Back, 1) = k::vk_backspace;

    F.g(v::ctr).at(action::Up, 1) = pad::Code(pad::RStickUp);
    F.g(v::ctr).at(action::Up, 2) = pad::Code(pad::PadUp);
    F.g(v::ctr).at(action::Left, 1) = pad::Code(pad::RStickLeft);
    F.g(v::ctr).at(action::Left, 2) = pad::Code(pad::PadLeft);
    F.g(v::ctr).at(action::Down, 1) = pad::Code(pad::RStickDown);
    F.g(v::ctr).at(action::Down, 2) = pad::Code(pad::PadDown);
    F.g(v::ctr).at(action::Right, 1) = pad::Code(pad::RStickRight);
    F.g(v::ctr).at(action::Right, 2) = pad::Code(pad::PadRight);
    F.g(v::ctr).at(action::Select, 1) = pad::Code(pad::Face3);
    F.g(v::ctr).at(action::Select, 2) = pad::Code(pad::Face2);
    F.g(v::ctr).at(action::Select, 3) = pad::Code(pad::ShoulderL);
    F.g(v::ctr).at(action::Select, 4) = pad::Code(pad::ShoulderR);
    F.g(v::ctr).at(action::Select, 5) = pad::Code(pad::ShoulderLB);
    F.g(v::ctr).at(action::Select, 6) = pad::Code(pad::ShoulderRB);
    F.g(v::ctr).at(action::Select, 7) = pad::Code(pad::StickL);
    F.g(v::ctr).at(action::Select, 8) = pad::Code(pad::StickR);
    F.g(v::ctr).at(action::Tab, 1) = pad::Code(pad::Face4);
}

// key_check(action [, mode]): mode 0 held, 1 pressed this step, 2 released
// this step; any other mode 0. A press counts only when no other input of
// the action was held before it, a release only when no input of the action
// is held after it. With global.gamepad false the gamepad row is not read.
GS_SCRIPT(key_check) {
    const Val act = F.arg(0);
    Val mode = 0;
    if (F.argc() > 1) mode = F.arg(1);

    if (mode == 0) {
        for (Val s = 0; s < F.call(bi::array_length_2d, F.g(v::key), act); ++s) {
            if (F.call(bi::keyboard_check, F.g(v::key)(act, s))) return F.ret(1);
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
// (-1) until it is let go, so an input held across a change of context
// cannot fire in the new one.
GS_SCRIPT(input_clear) {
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
