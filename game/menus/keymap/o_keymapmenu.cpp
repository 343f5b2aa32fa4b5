// o_keymapmenu: the key-map screen. It lays out one row per action and,
// once a row is activated, captures every key or gamepad button that goes
// down for that row's action and hands it to the remapping rule, until
// Escape or Start is let go or the mouse takes over. It shows the name of
// the first connected pad and saves both key maps when the room ends. The
// rows, the reset button, the back button and the state icons read its
// capture state (recording, btn, lastkey, lastchange, animscale).
#include "game/identity/identity.h"
#include "game/library/game_constants.h"

using gs::Val;

namespace {

// Keys that never reach the remapping rule: Escape ends a capture, the
// lock keys and the left Windows (Command) key toggle or open something of
// the system.
constexpr int32_t kCapsLock = 20;
constexpr int32_t kNumLock = 144;
constexpr int32_t kLeftWindows = 91;

// The background tint while a capture runs, and without one.
constexpr int32_t kCaptureTint = 4473924;  // 0x444444

// The longest pad name shown whole.
constexpr int32_t kNameLength = 60;

void TintCubes(gs::Frame& F, int32_t colour) {
    const Val layer = F.call(bi::layer_get_id, lay::Cubes);
    F.call(bi::layer_background_blend, F.call(bi::layer_background_get_id, layer), colour);
}

}  // namespace

GS_EVENT(o_keymapmenu, PreCreate, 0) { F.call(bi::event_inherited); }

// The rows, one per action of the keyboard map, yoff apart; the first
// takes the focus.
GS_EVENT(o_keymapmenu, Create, 0) {
    F.me(v::yoff) = 85;
    for (Val i = 0; i < F.call(bi::array_height_2d, F.g(v::key)); ++i) {
        const Val row = F.call(bi::instance_create_depth, F.me(bv::x), F.me(bv::y) + F.me(v::yoff) * i, 0,
                               obj::o_keymapbutton);
        F.on(row).set(v::btn, i);
        if (i == 0) F.script(krl_Script_move_focus, row);
    }
    F.me(v::recording) = 0;
    F.me(v::btn) = gk::noone;
    F.me(v::lastkey) = gk::noone;
    F.me(v::lastchange) = 0;
    F.me(v::animscale) = 1;
}

// Begin Step: the state icon settles; during a capture, its end or the one
// key or button that went down this step.
GS_EVENT(o_keymapmenu, BeginStep) {
    F.me(v::animscale) = gs::max(F, 1, F.me(v::animscale) - Val(0.4));
    if (!F.me(v::recording)) return;
    if (!F.call(bi::window_has_focus)) return;

    if (F.g(v::inputmethod) == 0 || F.call(bi::keyboard_check_released, k::vk_escape) ||
        F.script(krl_Script_btn_released, pad::Code(pad::Start))) {
        F.call(bi::event_user, 1);
        return;
    }

    if (F.call(bi::keyboard_check_pressed, k::vk_anykey) && F.me(bv::keyboard_key) > 0) {
        const Val key = F.me(bv::keyboard_key);
        if (key == k::vk_escape || key == kCapsLock || key == kNumLock || key == kLeftWindows) return;
        F.g(v::key) = F.script(krl_Script_mapping_change, F.g(v::key), key, F.me(v::btn));
        return;
    }

    if (!F.g(v::gamepad)) return;
    Val pressed = gk::noone;
    for (Val i = 0; i < F.call(bi::array_length_1d, F.g(v::buttonspressed)); ++i) {
        if (F.g(v::buttonspressed)[i] > Val(0.5) && !(F.g(v::prevbuttonspressed)[i] > Val(0.5))) {
            pressed = i;
            break;
        }
    }
    if (pressed == pad::Start) return;
    if (pressed >= 0) F.g(v::ctr) = F.script(krl_Script_mapping_change, F.g(v::ctr), -pressed, F.me(v::btn));
}

// User event 0: a capture starts for the action in btn (a row has set it).
GS_EVENT(o_keymapmenu, User, 0) {
    F.me(v::recording) = 1;
    TintCubes(F, kCaptureTint);
    for (Val i = 0; i < F.call(bi::array_height_2d, F.g(v::key)); ++i) {
        if (i == F.me(v::btn)) continue;
        F.on(F.call(bi::instance_find, obj::o_keymapbutton, i)).set(v::unfocusable, 1);
    }
    F.script(krl_Script_sound_pitch, snd::snd_press, 0, 0.7, 1);
    // A capture begun by a click would end at once in mouse mode.
    if (F.g(v::inputmethod) != 1) F.script(krl_Script_input_keys);
}

// User event 1: the capture ends; the input that ended it is swallowed.
GS_EVENT(o_keymapmenu, User, 1) {
    F.me(v::recording) = 0;
    for (Val i = 0; i < F.call(bi::array_height_2d, F.g(v::key)); ++i)
        F.on(F.call(bi::instance_find, obj::o_keymapbutton, i)).set(v::unfocusable, 0);
    TintCubes(F, k::c_white);
    F.me(v::btn) = gk::noone;
    F.script(krl_Script_mapping_log, gk::noone, 0);
    F.script(krl_Script_input_clear);
    F.script(krl_Script_sound_pitch, snd::snd_hit1, 0, 1, 0.6);
    F.me(bv::alarm, 0) = 5;
    // Escape and Start are back keys too: the back button saw them go down.
    for (auto _ : F.with(obj::o_backbutton)) F.me(v::i_held) = 0;
}

// The name of the first connected pad, top right.
GS_EVENT(o_keymapmenu, Draw, 0) {
    Val text = "";
    F.call(bi::draw_set_halign, k::fa_right);
    F.call(bi::draw_set_font, fnt::fnt_keycap);
    if (F.g(v::gamepad)) {
        for (Val i = 0; i < F.call(bi::gamepad_get_device_count); ++i) {
            if (F.call(bi::gamepad_is_connected, i)) {
                text = F.call(bi::gamepad_get_description, i);
                break;
            }
        }
    }
    if (F.call(bi::string_length, text) > kNameLength)
        text = F.call(bi::string_copy, text, 0, kNameLength) + Val("...");
    F.call(bi::draw_text_ext, 1100, 52, text, -1, 170);
}

// Alarm 0: the guard after a capture; while it runs the back button waits.
GS_EVENT(o_keymapmenu, Alarm, 0) {}

// Room End: both maps to the key-map file, changed or not.
GS_EVENT(o_keymapmenu, RoomEnd) { F.script(krl_Script_mapping_save); }
