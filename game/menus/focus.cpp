// The scripts through which widgets reach the focus manager (code/focus.def):
// move the focus, show or hide its mark, ask whether a widget is the one the
// player points at, read or set the title screen's open panel, and the key
// repeat of the direction actions.
#include "game/identity/identity.h"
#include "game/library/game_constants.h"

using gs::Val;

// focus(on): shows (1) or hides (0) the focus mark of the widget the
// manager has focused, when it is an interactable.
GS_SCRIPT(focus) {
    for (auto _ : F.with(obj::o_focus)) {
        const Val focused = F.me(v::focusedinstance);
        // Mended: a focused widget destroyed since it took the focus had its
        // object read through a dead id, a fatal read.
        if (focused && !F.call(bi::instance_exists, focused)) continue;
        if (focused && F.call(bi::object_is_ancestor, F.on(focused).get(bv::object_index),
                              obj::o_interactableparent))
            F.on(focused).set(v::i_keyover, F.arg(0));
    }
}

// move_focus(target [, audible = 1 [, make start = 0 [, force = 0]]]): puts
// the focus on target (an instance, or an object for all its instances). An
// invisible target is refused unless forced; a move onto the instance that
// already has the focus changes nothing but previnst.
GS_SCRIPT(move_focus) {
    const Val target = F.arg(0);
    const Val audible = F.argc() >= 2 ? F.arg(1) : Val(1);
    const Val makeStart = F.argc() >= 3 ? F.arg(2) : Val(0);
    const Val force = F.argc() >= 4 ? F.arg(3) : Val(0);

    // Mended: a target that names no live instance (noone, a destroyed
    // widget, a link to an object without instances) had its visibility read
    // through it, a fatal read; the focus drops to noone instead, so nothing
    // keeps pointing at what is not there.
    if (!F.call(bi::instance_exists, target)) {
        F.call(bi::show_debug_message, Val("Move target ") + F.call(bi::string, target) + Val(" has no instance."));
        for (auto _ : F.with(obj::o_focus)) {
            F.me(v::previnst) = gk::noone;
            const Val focused = F.me(v::focusedinstance);
            if (F.call(bi::instance_exists, focused)) {
                F.on(focused).set(v::i_keyover, 0);
                F.on(focused).set(v::i_held, 0);
                F.me(v::previnst) = focused;
            }
            F.me(v::focusedinstance) = gk::noone;
        }
        return;
    }

    if (!F.on(target).get(bv::visible) && !force) {
        F.call(bi::show_debug_message, Val("Move target ") + F.call(bi::string, target) + Val(" (") +
                                           F.call(bi::object_get_name, F.on(target).get(bv::object_index)) +
                                           Val(") not visible."));
        return;
    }
    if (!F.call(bi::instance_exists, obj::o_focus)) {
        F.call(bi::show_debug_message, "Attempted to move focus, but no focus manager was found.");
        return;
    }
    for (auto _ : F.with(obj::o_focus)) {
        F.me(v::previnst) = gk::noone;
        const Val focused = F.me(v::focusedinstance);
        if (F.call(bi::instance_exists, focused)) {
            if (focused == target) return;
            F.on(focused).set(v::i_keyover, 0);
            F.on(focused).set(v::i_held, 0);
            F.me(v::previnst) = focused;
        }
        if (!focused || makeStart) F.me(v::startinstance) = target;
        if (audible) {
            F.me(v::timesincelastjump) = 0;
            F.script(krl_Script_sound_pitch, snd::snd_click, -1, F.script(krl_Script_sirandom_range, 0.9, 1.1), 0.3);
        } else {
            F.me(v::timesincelastjump) = 100;
        }
        F.me(v::focusedinstance) = target;
        if (!F.me(v::disabled)) F.on(target).set(v::i_keyover, 1);
    }
}

// in_focus([instance = id]) -> 1 when the instance is under the mouse while
// the mouse is in use, or holds the key focus while keys or a gamepad are.
GS_SCRIPT(in_focus) {
    const Val inst = F.argc() >= 1 ? F.arg(0) : F.me(bv::id).get();
    if (F.on(inst).get(v::i_mouseover) && F.g(v::inputmethod) == 0) return F.ret(1);
    if (F.on(inst).get(v::i_keyover) && F.g(v::inputmethod) == 1) return F.ret(1);
    return F.ret(0);
}

// menustate([value]): the level select's open panel (0 none, 1 settings,
// 2 credits), or sets it; 0 without a level select.
GS_SCRIPT(menustate) {
    if (!F.call(bi::instance_exists, obj::o_levelselect)) return;
    if (F.argc() >= 1) {
        F.on(obj::o_levelselect).set(v::menu_state, F.arg(0));
        return;
    }
    return F.ret(F.on(obj::o_levelselect).get(v::menu_state));
}

// focus_check_keyrepeat(action), on the manager: sets pressed to the
// direction when it goes down, and again at the repeat rate while it stays
// the last one pressed and held; letting it go hands the repeat to another
// held direction (up, down, left, right) without the full delay.
GS_SCRIPT(focus_check_keyrepeat) {
    const Val k = F.arg(0);
    const bool levelSelect = F.me(bv::room) == rm::LevelSelect;
    const Val delay = levelSelect ? 24 : 18;
    const Val rate = levelSelect ? 24 - 12 : 18 - 10;

    if (F.script(krl_Script_key_check, k, keystate::Pressed)) {
        F.me(v::pressed) = k;
        F.me(v::lastkey) = k;
        F.me(v::timer) = gs::min(F, F.me(v::timer), rate);
    } else if (F.script(krl_Script_key_check, k, keystate::Held) &&
               (F.me(v::lastkey) == k || F.me(v::lastkey) == gk::noone)) {
        F.me(v::timer) += 1;
        if (F.me(v::timer) > delay) {
            F.me(v::pressed) = k;
            F.me(v::timer) = rate;
        }
    } else if (F.script(krl_Script_key_check, k, keystate::Released) && k == F.me(v::lastkey)) {
        const int32_t handover[] = {action::Up, action::Down, action::Left, action::Right};
        for (const int32_t d : handover) {
            if (F.script(krl_Script_key_check, d, keystate::Held)) {
                F.me(v::lastkey) = d;
                F.me(v::timer) = gs::min(F, F.me(v::timer), rate);
                return;
            }
        }
        F.me(v::lastkey) = gk::noone;
        F.me(v::timer) = 0;
    }
}
