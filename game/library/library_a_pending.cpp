// Stand-ins (code/library_a_pending.def) for scripts other parts of the
// library own and part A calls, written after their descriptions: they go
// when the owners' scripts land.
#include "game/identity/identity.h"

// (n) -> a whole number from 0 to n: floor(u * (n + 1)) with u the next value
// of the seeded random list (global randomlist, read position
// randompointer, which wraps to 0 at the list's end).
GS_SCRIPT(sirandom) {
    ++F.g(v::randompointer);
    if (F.g(v::randompointer) >= F.call(bi::ds_list_size, F.g(v::randomlist))) F.g(v::randompointer) = 0;
    const gs::Val u = F.call(bi::ds_list_find_value, F.g(v::randomlist), F.g(v::randompointer));
    return F.ret(F.call(bi::floor, u * (F.arg(0) + 1)));
}

// (action [, mode]) -> 1 when an input bound to the action in the key maps
// (global key: keyboard keys; global ctr: negative gamepad codes, read only
// while global gamepad is on) is held (mode 0), pressed this step with no
// other input of the action held before (1), or released this step with
// none held after (2); else 0.
GS_SCRIPT(key_check) {
    const gs::Val action = F.arg(0);
    gs::Val mode = 0;
    if (F.argc() >= 2) mode = F.arg(1);
    const gs::Val keys = F.g(v::key), pads = F.g(v::ctr);
    const gs::Val keyCount = F.call(bi::array_length_2d, keys, action);
    const gs::Val padCount = F.call(bi::array_length_2d, pads, action);
    const bool gamepad = static_cast<bool>(F.g(v::gamepad));
    const auto padDown = [&](const gs::Val& code) { return F.g(v::buttonspressed)[-code] == 1; };
    if (mode == 0) {
        for (gs::Val s = 0; s < keyCount; ++s) {
            if (F.call(bi::keyboard_check, keys(action, s))) return F.ret(1);
        }
        if (gamepad) {
            for (gs::Val s = 0; s < padCount; ++s) {
                if (padDown(pads(action, s))) return F.ret(1);
            }
        }
        return F.ret(0);
    }
    if (mode == 1) {
        gs::Val pressed = 0;
        for (gs::Val s = 0; s < keyCount; ++s) {
            const gs::Val key = keys(action, s);
            const bool now = static_cast<bool>(F.call(bi::keyboard_check_pressed, key));
            if (now) pressed = 1;
            if (F.call(bi::keyboard_check, key) && !now) return F.ret(0);
        }
        if (gamepad) {
            for (gs::Val s = 0; s < padCount; ++s) {
                const gs::Val code = pads(action, s);
                if (!padDown(code)) continue;
                if (F.g(v::prevbuttonspressed)[-code] == 1) return F.ret(0);
                pressed = 1;
            }
        }
        return F.ret(pressed);
    }
    if (mode == 2) {
        gs::Val released = 0;
        for (gs::Val s = 0; s < keyCount; ++s) {
            const gs::Val key = keys(action, s);
            if (F.call(bi::keyboard_check_released, key)) released = 1;
            if (F.call(bi::keyboard_check, key)) return F.ret(0);
        }
        if (gamepad) {
            for (gs::Val s = 0; s < padCount; ++s) {
                const gs::Val code = pads(action, s);
                if (F.script(krl_Script_btn_released, code)) released = 1;
                if (padDown(code)) return F.ret(0);
            }
        }
        return F.ret(released);
    }
    return F.ret(0);
}

// (x, y, text [, colour [, width [, alpha [, line distance [, thickness [,
// angle]]]]]]): the text's outline, eight copies around (x, y) in the
// colour (the draw colour by default), the side ones thickness + 1 away.
GS_SCRIPT(drawtxtoutline) {
    const gs::Val x = F.arg(0), y = F.arg(1), text = F.arg(2);
    gs::Val colour = F.call(bi::draw_get_colour), width = -1, alpha = F.call(bi::draw_get_alpha);
    gs::Val sep = -1, t = 1, angle = 0;
    if (F.argc() >= 4) colour = F.arg(3);
    if (F.argc() >= 5) width = F.arg(4);
    if (F.argc() >= 6) alpha = F.arg(5);
    if (F.argc() >= 7) sep = F.arg(6);
    if (F.argc() >= 8) t = F.arg(7);
    if (F.argc() >= 9) angle = F.arg(8);
    const auto copy = [&](const gs::Val& cx, const gs::Val& cy) {
        F.call(bi::draw_text_ext_transformed_color, cx, cy, text, sep, width, 1, 1, angle, colour, colour, colour,
               colour, alpha);
    };
    copy(x + t, y + t);
    copy(x + t, y - t);
    copy(x - t, y + t);
    copy(x - t, y - t);
    copy(x, y - t);
    copy(x - t - 1, y);
    copy(x, y + t);
    copy(x + t + 1, y);
}

// () -> 1 while the automated tester exists, else 0.
GS_SCRIPT(is_autoplaying) { return F.ret(F.call(bi::instance_exists, obj::o_autoQA)); }
