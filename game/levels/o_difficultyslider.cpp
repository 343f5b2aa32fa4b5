// o_difficultyslider: the slider that sets the difficulty multiplier (the
// factor the puzzles scale the faker's difference by), shown in percent.
// On the settings panel of the level select it previews every change on the
// sample colour and Ebbinghaus figures placed there, and a long hold at
// either end opens the wider range. Between two levels of an illusion the
// game controller makes one more, drawn in the GUI near the top of the
// window; the switch action (Tab) takes the focus onto it and gives it back
// to the prompt's continue button.
#include "game/identity/identity.h"
#include "game/library/game_constants.h"

using gs::Val;

namespace {

bool InLevelSelect(gs::Frame& F) { return F.me(bv::room) == rm::LevelSelect; }

// The multiplier at a slider position, by range.
Val Multiplier(gs::Frame& F) {
    if (F.me(v::largerrange) == 1) return F.me(v::percent) * Val(2.75) + Val(0.25);
    return F.me(v::percent) * Val(1.5) + Val(0.5);
}

}  // namespace

GS_EVENT(o_difficultyslider, PreCreate, 0) { F.call(bi::event_inherited); }

// The slider at the saved multiplier: the normal range, or the wide one when
// the multiplier lies outside the normal range. Between puzzles it is hidden
// for its first step, usable while the won puzzle waits, drawn in the GUI
// and out of the arrow-key navigation.
GS_EVENT(o_difficultyslider, Create, 0) {
    F.call(bi::event_inherited);
    const Val m = F.g(v::diffmultiplier);
    F.me(v::heldtimer) = 0;
    F.me(v::largerrange) = 0;
    F.me(v::percent) = (m - Val(0.5)) / Val(1.5);
    if (m < 0.5 || m > 2) {
        F.me(v::largerrange) = 1;
        F.me(v::percent) = (m - Val(0.25)) / Val(2.75);
    }
    F.me(bv::alarm, 0) = 1;
    F.me(v::slidersprite) = spr::spr_difficultyknob;
    F.me(v::presprite) = 1;
    if (!InLevelSelect(F)) {
        F.me(bv::visible) = 0;
        F.me(v::i_transitionactive) = 1;
        F.me(v::i_drawgui) = 2;
        F.me(v::unfocusable) = 1;
    }
    F.me(v::tabfocus) = 0;
}

// One step on: shown, and the preview built once the sample figures have
// run their own Create.
GS_EVENT(o_difficultyslider, Alarm, 0) {
    if (!InLevelSelect(F)) F.me(bv::visible) = 1;
    F.call(bi::event_user, 10);
}

// The parent's input; the GUI slider follows the window's width; the label;
// the long hold at an end of the level-select slider.
GS_EVENT(o_difficultyslider, Step, 0) {
    F.call(bi::event_inherited);
    if (F.me(v::i_drawgui) != 0 && F.me(bv::visible))
        F.me(bv::x) = F.call(bi::window_get_width) / Val(2) - Val(220);
    if (!F.me(bv::visible)) return;
    F.me(v::text) = F.call(bi::string, F.call(bi::round, F.g(v::diffmultiplier) * Val(100))) + Val("%");
    const Val p = F.me(v::percent);
    if (F.me(v::i_held) && InLevelSelect(F) && (p == 0 || p == 1)) {
        if (F.me(v::heldtimer) > 300 && F.me(v::largerrange) == 0) {
            F.me(v::largerrange) = 1;
            F.script(krl_Script_sound_pitch, snd::snd_miss, 0);
            F.call(bi::event_user, 0);
        } else {
            F.me(v::heldtimer) += 1;
        }
    } else {
        F.me(v::heldtimer) = 0;
    }
}

// Begin Step, between puzzles: the switch action takes the focus onto the
// slider and holds it, so that left and right move it; the switch or back
// action, or the mouse, hands the focus back to the continue button.
GS_EVENT(o_difficultyslider, BeginStep) {
    if (InLevelSelect(F) || !F.me(bv::visible)) return;
    if (!F.me(v::i_keyover) && F.g(v::inputmethod) == 1 && F.script(krl_Script_key_check, action::Tab, keystate::Pressed) > 0.5) {
        F.script(krl_Script_move_focus, F.me(bv::id));
        F.me(v::tabfocus) = 1;
        F.me(v::i_held) = 1;
        F.script(krl_Script_input_clear);
        F.call(bi::show_debug_message, "[Intermission] Put focus on difficulty slider");
    } else if (F.me(v::tabfocus) == 1 &&
               (F.script(krl_Script_key_check, action::Tab, keystate::Pressed) > 0.5 || F.script(krl_Script_key_check, action::Back, keystate::Pressed) > 0.5 ||
                F.g(v::inputmethod) == 0)) {
        if (F.call(bi::instance_exists, obj::o_promptcontinue))
            F.script(krl_Script_move_focus, obj::o_promptcontinue);
        F.me(v::tabfocus) = 0;
        F.script(krl_Script_input_clear);
        F.call(bi::show_debug_message, "[Intermission] Put focus on prompt button");
    }
}

// User Event 0, every held step: the parent moves the slider; the
// multiplier follows it and the preview is rebuilt.
GS_EVENT(o_difficultyslider, User, 0) {
    F.call(bi::event_inherited);
    F.g(v::diffmultiplier) = Multiplier(F);
    F.call(bi::event_user, 10);
}

// User Event 1: the parent's bar, handle, icon and label; between puzzles
// under focus navigation the switch key under the slider's left end.
GS_EVENT(o_difficultyslider, User, 1) {
    F.call(bi::event_inherited);
    if (!InLevelSelect(F) && F.g(v::inputmethod) != 0)
        F.script(krl_Script_draw_keyicon, F.me(bv::x) - Val(15), F.me(bv::y) + Val(40), 0);
}

// User Event 10: the preview on the settings panel. The second colour figure
// and the second Ebbinghaus figure show the faker at the current
// multiplier, the others the real figure.
GS_EVENT(o_difficultyslider, User, 10) {
    if (!InLevelSelect(F)) return;
    const Val m = F.g(v::diffmultiplier);
    const Val h = 128, s = 0, val = 128;
    F.me(v::realcolor) = F.call(bi::make_colour_hsv, h, s, val);
    F.me(v::fakecolor) = F.call(bi::make_colour_hsv, h, s, val + Val(45) * m);
    for (Val i = 0; i != F.call(bi::instance_number, obj::o_colorparent); ++i) {
        const Val ins = F.call(bi::instance_find, obj::o_colorparent, i);
        const bool even = F.call(bi::round, i / Val(2)) == i / Val(2);
        F.on(ins).set(v::outercolor, F.call(bi::make_colour_hsv, h, s, even ? val + Val(70) : val - Val(70)));
        F.on(ins).set(v::innercolor, i == 1 ? F.me(v::fakecolor) : F.me(v::realcolor));
    }
    for (Val i = 0; i != F.call(bi::instance_number, obj::o_ebbinghaus); ++i) {
        const Val ins = F.call(bi::instance_find, obj::o_ebbinghaus, i);
        F.on(ins).set(v::wontargety, F.on(ins).get(bv::y));
        const bool circled = F.on(ins).get(v::outcirclemode) == 1;
        if (circled) {
            F.on(ins).set(v::outerr, 35);
            F.on(ins).set(v::dist, 80);
        } else {
            F.on(ins).set(v::outerr, 10);
            F.on(ins).set(v::dist, 48);
            F.on(ins).set(v::circles, 10);
        }
        if (i == 1) F.on(ins).set(v::r, circled ? Val(30) + Val(3.5) * m : Val(30) - Val(3.5) * m);
    }
}
