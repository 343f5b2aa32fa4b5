// Key names and icons (code/library_b.def): a key code's English name and
// key-cap picture, a bound key drawn for the key-map menu (its picture, or a
// blank cap with its name) and the action prompts, drawn from the live key
// map of the keyboard or the gamepad.
#include "game/identity/identity.h"
#include "game/library/input_codes.h"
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

constexpr int32_t kNone = -4;

// Codes 49 to 90 are named by their character and are not listed; 48 has
// a picture but no name of its own.
constexpr KeyRow kKeys[] = {
    {0, "ERROR", kNone},
    {3, "Break", kNone},
    {8, "Backspace", spr::spr_key_backspace},
    {9, "Tab", spr::spr_key_tab},
    {12, "Clear", kNone},
    {13, "Enter", spr::spr_key_enter},
    {16, "Shift", spr::spr_key_shift},
    {17, "Ctrl", spr::spr_key_ctrl},
    {18, "Alt", spr::spr_key_alt},
    {19, "Pause/ Break", kNone},
    {20, "CAPS", spr::spr_key_capslock},
    {21, "Hangul", kNone},
    {25, "Hanja", kNone},
    {27, "Esc", spr::spr_key_escape},
    {28, "Conver- sion", kNone},
    {29, "Non-con- version", kNone},
    {32, "Space", spr::spr_key_space},
    {33, "Page Up", spr::spr_key_pageup},
    {34, "Page Down", spr::spr_key_pagedown},
    {35, "End", spr::spr_key_end},
    {36, "Home", spr::spr_key_home},
    {37, "Left", spr::spr_key_left},
    {38, "Up", spr::spr_key_up},
    {39, "Right", spr::spr_key_right},
    {40, "Down", spr::spr_key_down},
    {41, "Select", kNone},
    {42, "Print", kNone},
    {43, "Execute", kNone},
    {44, "Print Screen", kNone},
    {45, "Insert", spr::spr_key_insert},
    {46, "Delete", spr::spr_key_delete},
    {47, "Help", kNone},
    {91, "Command", spr::spr_key_command},
    {93, "Right Window Key", kNone},
    {94, "Right Command", kNone},
    {95, "Sleep", kNone},
    {96, "Num- pad 0", kNone},
    {97, "Num- pad 1", kNone},
    {98, "Num- pad 2", kNone},
    {99, "Num- pad 3", kNone},
    {100, "Num- pad 4", kNone},
    {101, "Num- pad 5", kNone},
    {102, "Num- pad 6", kNone},
    {103, "Num- pad 7", kNone},
    {104, "Num- pad 8", kNone},
    {105, "Num- pad 9", kNone},
    {106, "Num- pad *", spr::spr_key_numpadstar},
    {107, "Num- pad +", spr::spr_key_numpadplus},
    {109, "Num- pad -", kNone},
    {110, "Num- pad .", kNone},
    {111, "Num- pad /", kNone},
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
    {124, "F13", kNone},
    {125, "F14", kNone},
    {126, "F15", kNone},
    {127, "F16", kNone},
    {128, "F17", kNone},  // this runner's F11
    {129, "F18", kNone},  // this runner's F12
    {130, "F19", kNone},
    {131, "F20", kNone},
    {132, "F21", kNone},
    {133, "F22", kNone},
    {134, "F23", kNone},
    {135, "F24", kNone},
    {136, "F25", kNone},
    {137, "F26", kNone},
    {138, "F27", kNone},
    {139, "F28", kNone},
    {140, "F29", kNone},
    {141, "F30", kNone},
    {142, "F31", kNone},
    {143, "F32", kNone},
    {144, "Num Lock", spr::spr_key_numlock},
    {145, "Scroll Lock", kNone},
    {160, "Shift (Left)", spr::spr_key_shiftleft},
    {161, "Shift (Right)", spr::spr_key_shiftright},
    {162, "Ctrl (Left)", spr::spr_key_ctrlleft},
    {163, "Ctrl (Right)", spr::spr_key_ctrlright},
    {164, "Alt (Left)", spr::spr_key_altleft},
    {165, "Alt (Right)", spr::spr_key_altright},
    {166, "Page Backward", kNone},
    {167, "Page Foward", kNone},
    {168, "Refresh", kNone},
    {169, "Closing Paren", kNone},
    {170, "*", kNone},
    {171, "~ + *", kNone},
    {172, "Home key", kNone},
    {173, "Audio Mute", kNone},
    {174, "Volume Decrease", kNone},
    {175, "Volume Increase", kNone},
    {176, "Audio Next", kNone},
    {177, "Audio Previous", kNone},
    {178, "Audio Stop", kNone},
    {179, "Audio Play", kNone},
    {180, "Email", kNone},
    {186, ";", spr::spr_key_semicolon},
    {187, "=", kNone},
    {188, ",", spr::spr_key_comma},
    {189, "-", kNone},
    {190, ".", spr::spr_key_period},
    {191, "/", kNone},
    {192, "`", kNone},
    {219, "[", spr::spr_key_bracketleft},
    {220, "\\", kNone},
    {221, "]", spr::spr_key_bracketright},
    {222, "'", kNone},
    {223, "` (AZERTY)", kNone},
    {225, "Alt GR", kNone},
    {226, "\\ (left)", kNone},
    {233, "XF86 Forward", kNone},
    {234, "XF86 Back", kNone},
    {235, "Non-con- version JP", kNone},
    {240, "Alphanumeric", kNone},
    {242, "Hiragana/ Katakana", kNone},
    {243, "Half/full width", kNone},
    {244, "Kanji", kNone},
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
    Val sprite = kNone;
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
    if (icon[0] == kNone) {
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
// (0 switch, 1 select, 2 back), centred on the point: while promptstodisplay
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
    if (F.g(v::promptstodisplay) == 1) {
        const Val code = PromptInput(F, v::ctr, keymap_defaults::kPads, act, 1);
        if (code <= 0 && code > -pad::Count)
            gs::draw_sprite_ext(F, spr::spr_padbuttons, -code, x, y - Val(22), 0.5, 0.5, 0, k::c_white, 1);
    } else {
        const Val code = PromptInput(F, v::key, keymap_defaults::kKeys, act, kNone);
        if (code != kNone) F.script(krl_Script_draw_keyremap_key, x - Val(25), y - Val(22), code, 1);
    }
    gs::draw_set_colour(F, colour);
    gs::draw_set_alpha(F, alpha);
}
