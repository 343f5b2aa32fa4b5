// Stand-in (the last block of code/levels.def) for the automated tester's
// title-screen run, the one the start-up screen's transition starts. The
// real tester plays random puzzles behind the title; this one plays none:
// it stays in the start room over the warning screen, shows the title
// band with the logo and the start prompt, waits for the player's confirm
// or back action, a left click or Escape, and then leads on through a room
// transition as the real one does (to the tutorial while it was never
// beaten, else to the level select).
// Other kinds of run (started by the debug key or the back button) do
// nothing here. This file and its list block go when the tester's own code
// lands.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_autoQA, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_autoQA, Create, 0) {
    F.me(v::gifrecord) = 0;
    F.me(v::recordonce) = 0;
    F.me(v::titlescreen) = 0;
    F.me(v::endtransition) = 0;
    F.me(v::lateinit) = 0;
    F.me(v::blink) = 1;
    F.me(bv::alarm, 0) = 1;
    F.me(bv::alarm, 11) = 5;
}

// The first room step of a title-screen run takes its settings; the run
// waits (checking every step) while the window is smaller than 100 x 100.
GS_EVENT(o_autoQA, Alarm, 0) {
    if (!F.me(v::titlescreen)) return;
    if (!F.me(v::lateinit)) {
        F.me(v::lateinit) = 1;
        F.me(v::endtransition) = 1;
        F.g(v::ui) = 0;
        F.g(v::temphideids) = 1;
    }
    if (F.call(bi::window_get_width) < Val(100) || F.call(bi::window_get_height) < Val(100)) {
        F.me(bv::alarm, 0) = 1;
        return;
    }
}

GS_EVENT(o_autoQA, Alarm, 11) {
    F.me(v::blink) = gs::b(F.me(v::blink) == Val(0));
    F.me(bv::alarm, 11) = 30;
}

// The stop check. It runs in Begin Step here, not in Step, because this
// stand-in stays in the start room: the warning screen's own Step (a lower
// object) would otherwise see the same back action first and start a
// second title screen.
GS_EVENT(o_autoQA, Step, 1) {
    if (!F.me(v::titlescreen) || F.me(v::recordonce)) return;
    if (F.script(krl_Script_key_check, 4) || F.script(krl_Script_key_check, 5) ||
        F.call(bi::mouse_check_button_released, 1))
        F.call(bi::instance_destroy);
}

GS_EVENT(o_autoQA, KeyPress, 27) {
    if (F.me(v::titlescreen)) F.call(bi::instance_destroy);
}

// The end of a title-screen run leads on through a transition.
GS_EVENT(o_autoQA, Destroy, 0) {
    if (!F.me(v::endtransition)) return;
    F.g(v::won) = 0;
    if (F.me(v::recordonce)) return;
    const Val t = F.call(bi::instance_create_depth, 0, 0, -10, obj::o_transition);
    if (F.g(v::completed)[4] == Val(-2)) {
        F.on(t).set(v::target, rm::Tutorial);
        F.g(v::points) = 0;
    } else {
        F.on(t).set(v::target, rm::LevelSelect);
    }
}

// Draw GUI End: the title over the start room: a dark band across the
// middle, the logo and the blinking start prompt for the input method.
GS_EVENT(o_autoQA, Draw, 75) {
    if (!F.me(v::titlescreen)) return;
    const Val w = F.call(bi::round, F.call(bi::surface_get_width, F.me(bv::application_surface)));
    const Val h = F.call(bi::round, F.call(bi::surface_get_height, F.me(bv::application_surface)));
    const Val cx = F.call(bi::round, w / Val(2));
    const Val cy = F.call(bi::round, h / Val(2));
    gs::draw_set_colour(F, 0);
    gs::draw_set_alpha(F, 0.5);
    gs::draw_rectangle(F, 0, h * Val(0.5) - Val(150), w, h * Val(0.5) + Val(150), 0);
    gs::draw_set_alpha(F, 1);
    gs::draw_sprite(F, spr::spr_logo, 0, cx, cy);
    gs::draw_sprite(F, spr::spr_logoshadow, 0, cx + Val(2), cy + Val(2));
    Val prompt = spr::spr_startprompt_mouse;
    if (F.g(v::inputmethod) == Val(1))
        prompt = F.g(v::promptstodisplay) == Val(1) ? spr::spr_startprompt_pad : spr::spr_startprompt_keys;
    gs::draw_sprite(F, prompt, F.me(v::blink), cx + Val(300), cy + Val(100));
}
