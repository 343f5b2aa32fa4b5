// Key names and icons (code/library_b.def): a key code's English name and
// key-cap picture, a bound key drawn for the key-map menu (its picture, or a
// blank cap with its name) and the action prompts, drawn from the live key
// map of the keyboard or the gamepad.
#include "game/identity/identity.h"
#include "game/library/game_constants.h"
#include "game/library/keymap_defaults.h"

using gs::Val;

namespace {

// One row of the key table: a code's name and, when it has one, its
// key-cap picture (frame 0 of that sprite); -4 for none.
struct KeyRow {
    int32_t code;
    const char* name;
    int32_t sprite;
};


// Codes 49 to 90 are named by their character and are not listed; 48 has
// a picture but no name of its own.
constexpr KeyRow kKeys[] = {
    {0, "ERROR", gk::noone},
    {3, "Break", gk::noone},
    {8, "Backspace", spr::spr_key_backspace},
    {9, "Tab", spr::spr_key_tab},
    {12, "Clear", gk::noone},
    {13, "Enter", spr::spr_key_enter},
    {16, "Shift", spr::spr_key_shift},
    {17, "Ctrl", spr::spr_key_ctrl},
    {18, "Alt", spr::spr_key_alt},
    {19, "Pause/ Break", gk::noone},
    {20, "CAPS", spr::spr_key_capslock},
    {21, "Hangul", gk::noone},
    {25, "Hanja", gk::noone},
    {27, "Esc", spr::spr_key_escape},
    {28, "Conver- sion", gk::noone},
    {29, "Non-con- version", gk::noone},
    {32, "Space", spr::spr_key_space},
    {33, "Page Up", spr::spr_key_pageup},
    {34, "Page Down", spr::spr_key_pagedown},
    {35, "End", spr::spr_key_end},
    {36, "Home", spr::spr_key_home},
    {37, "Left", spr::spr_key_left},
    {38, "Up", spr::spr_key_up},
    {39, "Right", spr::spr_key_right},
    {40, "Down", spr::spr_key_down},
    {41, "Select", gk::noone},
    {42, "Print", gk::noone},
    {43, "Execute", gk::noone},
    {44, "Print Screen", gk::noone},
    {45, "Insert", spr::spr_key_insert},
    {46, "Delete", spr::spr_key_delete},
    {47, "Help", gk::noone},
    {91, "Command", spr::spr_key_command},
    {93, "Right Window Key", gk::noone},
    {94, "Right Command", gk::noone},
    {95, "Sleep", gk::noone},
    {96, "Num- pad 0", gk::noone},
    {97, "Num- pad 1", gk::noone},
    {98, "Num- pad 2", gk::noone},
    {99, "Num- pad 3", gk::noone},
    {100, "Num- pad 4", gk::noone},
    {101, "Num- pad 5", gk::noone},
    {102, "Num- pad 6", gk::noone},
    {103, "Num- pad 7", gk::noone},
    {104, "Num- pad 8", gk::noone},
    {105, "Num- pad 9", gk::noone},
    {106, "Num- pad *", spr::spr_key_numpadstar},
    {107, "Num- pad +", spr::spr_key_numpadplus},
    {109, "Num- pad -", gk::noone},
    {110, "Num- pad .", gk::noone},
    {111, "Num- pad /", gk::noone},
    {112, "F1", spr::spr_key_f1},
    {113, "F2", spr::spr_key_f2},
    {114, "F3", spr::spr_key_f3},
    {115, "F4", spr::spr_key_f4},
    {116, "F5", spr::spr_key_f5},
    {117, "F6", spr::spr_key_f6},
    {118, "F7", spr::spr_key_f7},
    {119, "F8", spr::spr_key_f8},
    {120, "F9", spr::spr_key_f9},
    {121, "F10", spr::spr_key_f10},
    {122, "F11", spr::spr_key_f11},
    {123, "F12", spr::spr_key_f12},
    {124, "F13", gk::noone},
    {125, "F14", gk::noone},
    {126, "F15", gk::noone},
    {127, "F16", gk::noone},
    {128, "F17", gk::noone},  // this runner's F11
    {129, "F18", gk::noone},  // this runner's F12
    {130, "F19", gk::noone},
    {131, "F20", gk::noone},
    {132, "F21", gk::noone},
    {133, "F22", gk::noone},
    {134, "F23", gk::noone},
    {135, "F24", gk::noone},
    {136, "F25", gk::noone},
    {137, "F26", gk::noone},
    {138, "F27", gk::noone},
    {139, "F28", gk::noone},
    {140, "F29", gk::noone},
    {141, "F30", gk::noone},
    {142, "F31", gk::noone},
    {143, "F32", gk::noone},
    {144, "Num Lock", spr::spr_key_numlock},
    {145, "Scroll Lock", gk::noone},
    {160, "Shift (Left)", spr::spr_key_shiftleft},
    {161, "Shift (Right)", spr::spr_key_shiftright},
    {162, "Ctrl (Left)", spr::spr_key_ctrlleft},
    {163, "Ctrl (Right)", spr::spr_key_ctrlright},
    {164, "Alt (Left)", spr::spr_key_altleft},
    {165, "Alt (Right)", spr::spr_key_altright},
    {166, "Page Backward", gk::noone},
    {167, "Page Foward", gk::noone},
    {168, "Refresh", gk::noone},
    {169, "Closing Paren", gk::noone},
    {170, "*", gk::noone},
    {171, "~ + *", gk::noone},
    {172, "Home key", gk::noone},
    {173, "Audio Mute", gk::noone},
    {174, "Volume Decrease", gk::noone},
    {175, "Volume Increase", gk::noone},
    {176, "Audio Next", gk::noone},
    {177, "Audio Previous", gk::noone},
    {178, "Audio Stop", gk::noone},
    {179, "Audio Play", gk::noone},
    {180, "Email", gk::noone},
    {186, ";", spr::spr_key_semicolon},
    {187, "=", gk::noone},
    {188, ",", spr::spr_key_comma},
    {189, "-", gk::noone},
    {190, ".", spr::spr_key_period},
    {191, "/", gk::noone},
    {192, "`", gk::noone},
    {219, "[", spr::spr_key_bracketleft},
    {220, "\\", gk::noone},
    {221, "]", spr::spr_key_bracketright},
    {222, "'", gk::noone},
    {223, "` (AZERTY)", gk::noone},
    {225, "Alt GR", gk::noone},
    {226, "\\ (left)", gk::noone},
    {233, "XF86 Forward", gk::noone},
    {234, "XF86 Back", gk::noone},
    {235, "Non-con- version JP", gk::noone},
    {240, "Alphanumeric", gk::noone},
    {242, "Hiragana/ Katakana", gk::noone},
    {243, "Half/full width", gk::noone},
    {244, "Kanji", gk::noone},
};

// The row whose code equals the code (the script comparison), or null.
const KeyRow* FindKey(const Val& code) {
    for (const KeyRow& row : kKeys) {
        if (code == row.code) return &row;
    }
    return nullptr;
}

}  // namespace

// key_to_string(code): the key's name; characters 49 to 90 by themselves,
// gamepad codes below -4 by their button number, unknown codes as "#" and
// the code.
GS_SCRIPT(key_to_string) {
    const Val code = F.arg(0);
    if (code > 48 && code < 91) return F.ret(F.call(bi::chr, code));
    if (code < -4) return F.ret(F.call(bi::string, gs::abs(F, code) - 4));
    if (const KeyRow* row = FindKey(code)) return F.ret(row->name);
    return F.ret("#" + F.call(bi::string, code));
}

// key_to_icon(code): a new array [sprite, frame] of the key's picture;
// sprite -4 (frame 0) for a key without one.
GS_SCRIPT(key_to_icon) {
    const Val code = F.arg(0);
    Val sprite = gk::noone;
    Val frame = 0;
    if (code >= 48 && code <= 57) {
        sprite = spr::spr_keycap_digits;
        frame = code - 48;
    } else if (code >= 65 && code <= 90) {
        sprite = spr::spr_keycap_letters;
        frame = code - 64;
    } else if (const KeyRow* row = FindKey(code)) {
        sprite = row->sprite;
    }
    return F.ret(F.call(bi::new_array, sprite, frame));
}

// draw_keyremap_key(x, y, code, alpha): a bound key at half size, its
// picture or the blank cap with its name; the label leaves the draw colour
// white, the key-cap font and centre/middle alignment set.
GS_SCRIPT(draw_keyremap_key) {
    const Val x = F.arg(0);
    const Val y = F.arg(1);
    const Val code = F.arg(2);
    const Val alpha = F.arg(3);
    const Val icon = F.script(krl_Script_key_to_icon, code);
    if (icon[0] == gk::noone) {
        gs::draw_sprite_ext(F, spr::spr_keycap_blank, 0, x, y, 0.5, 0.5, 0, k::c_white, alpha);
        gs::draw_set_colour(F, k::c_white);
        F.call(bi::draw_set_font, fnt::fnt_keycap);
        F.call(bi::draw_set_halign, k::fa_center);
        F.call(bi::draw_set_valign, k::fa_middle);
        const Val name = F.script(krl_Script_key_to_string, code);
        F.script(krl_Script_drawtxtoutline, x + 25, y + 22, name, k::c_black, 40, 1, 16);
        F.call(bi::draw_text_ext, x + 25, y + 22, name, 16, 40);
    } else {
        gs::draw_sprite_ext(F, icon[0], icon[1], x, y, 0.5, 0.5, 0, k::c_white, alpha);
    }
}

namespace {

// A prompt's cap or gamepad circle is drawn 44 pixels high, centred on the
// point it is given; the lowest it stands is this far above the bottom of
// the GUI, so that a prompt near the bottom edge (the endless drawer's,
// beside its lowest toggle) is not cut off by it.
constexpr int kPromptHalf = 22;
constexpr int kPromptLowest = 46;

// The action a prompt frame stands for: 0 the switch action (Tab), 1 select,
// 2 back; -1 for any other frame.
int32_t PromptAction(const Val& frame) {
    if (frame == 0) return action::Tab;
    if (frame == 1) return action::Select;
    if (frame == 2) return action::Back;
    return -1;
}

// The code is one the game itself gives the action.
template <size_t N>
bool GivenByGame(const keymap_defaults::Binding (&table)[N], int32_t act, const Val& code) {
    for (const keymap_defaults::Binding& b : table) {
        if (b.action == act && code == b.code) return true;
    }
    return false;
}

// The input a prompt names: the last one the player bound to the action in
// the key-map menu, or else the action's locked input in slot 0, which
// always works; `none` when the map holds no input for the action.
template <size_t N>
Val PromptInput(gs::Frame& F, gs::GameVar map, const keymap_defaults::Binding (&table)[N], int32_t act, int32_t none) {
    if (act >= F.call(bi::array_height_2d, F.g(map))) return none;
    const Val n = F.call(bi::array_length_2d, F.g(map), act);
    for (Val s = n - Val(1); s >= 1; s -= 1) {
        const Val code = F.g(map)(act, s);
        if (!GivenByGame(table, act, code)) return code;
    }
    if (n < 1) return none;
    return F.g(map)(act, 0);
}

}  // namespace

// draw_keyicon(x, y, frame): the prompt of the action the frame stands for
// (0 switch, 1 select, 2 back), centred on the point (or as low as it may
// stand above the bottom of the GUI): while promptstodisplay
// is 1 the gamepad button, else the keyboard key, each as the live key map
// binds it, so a key the player bound in the key-map menu shows its own cap
// or name. The draw colour and alpha are left as they were.
GS_SCRIPT(draw_keyicon) {
    const Val x = F.arg(0);
    const Val y = F.arg(1);
    const int32_t act = PromptAction(F.arg(2));
    if (act < 0) return;
    const Val colour = F.call(bi::draw_get_colour);
    const Val alpha = F.call(bi::draw_get_alpha);
    // Mended: the drawer's prompt hung out of the bottom of the window.
    const Val top = gs::min(F, y - Val(kPromptHalf), F.call(bi::display_get_gui_height) - Val(kPromptLowest));
    if (F.g(v::promptstodisplay) == 1) {
        const Val code = PromptInput(F, v::ctr, keymap_defaults::kPads, act, 1);
        if (code <= 0 && code > -pad::Count)
            gs::draw_sprite_ext(F, spr::spr_padbuttons, -code, x, top, 0.5, 0.5, 0, k::c_white, 1);
    } else {
        const Val code = PromptInput(F, v::key, keymap_defaults::kKeys, act, gk::noone);
        if (code != gk::noone) F.script(krl_Script_draw_keyremap_key, x - Val(25), top, code, 1);
    }
    gs::draw_set_colour(F, colour);
    gs::draw_set_alpha(F, alpha);
}
