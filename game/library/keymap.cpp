// Key remapping and the key-map file (code/library_b.def): the rule that
// adds, removes or refuses a captured input on an action's row, the
// feedback it leaves on the key-map menu for the row icons, and
// "keymap.ini" in the per-user save folder, which keeps slots 1 and up of
// both key maps (slot 0 is locked and rebuilt at every start).
#include "game/identity/identity.h"
#include "game/library/game_constants.h"

using gs::Val;

namespace {

// Outcomes recorded in the menu's lastchange.
enum Change : int32_t { Added = 1, Removed = 2, Elsewhere = 3, Locked = 4, RowFull = 5 };

// Remapping adds a slot only while a row has fewer than this many.
constexpr int32_t kMaxSlots = 9;

void PlaySound(gs::Frame& F, int32_t sound, const gs::Real& pitch) {
    F.script(krl_Script_sound_pitch, sound, 0, pitch, 1);
}

// True when the text is a plain decimal number: blanks, an optional sign,
// digits with at most one decimal point, blanks.
bool IsPlainNumber(const char* text) {
    if (text == nullptr) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '-' || *p == '+') ++p;
    int32_t digits = 0;
    bool point = false;
    for (; *p != '\0'; ++p) {
        if (*p >= '0' && *p <= '9') {
            ++digits;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    while (*p == ' ' || *p == '\t') ++p;
    return *p == '\0' && digits > 0;
}

// Writes slots 1 and up of every row of a key map into the sections
// prefix + row; a row's old section goes first, so removed slots go too.
void SaveMap(gs::Frame& F, const char* prefix, gs::GameVar map) {
    for (Val r = 0; r < F.call(bi::array_height_2d, F.g(map)); ++r) {
        const Val section = Val(prefix) + F.call(bi::string, r);
        F.call(bi::ini_section_delete, section);
        for (Val s = 1; s < F.call(bi::array_length_2d, F.g(map), r); ++s)
            F.call(bi::ini_write_real, section, F.call(bi::string, s), F.g(map)(r, s));
    }
}

// Reads the section prefix + row into slots 1 and up of that row of a key
// map, as far as the slot numbers run without a gap.
void LoadRow(gs::Frame& F, const char* prefix, int32_t row, gs::GameVar map, gs::Real lowest, gs::Real highest) {
    const Val section = Val(prefix) + F.call(bi::string, row);
    Val slot = 1;
    Val to = 1;
    while (F.call(bi::ini_key_exists, section, F.call(bi::string, slot))) {
        const Val name = F.call(bi::string, slot);
        const Val value = F.call(bi::floor, F.call(bi::ini_read_real, section, name, 0));
        // Mended: a value that is no number (read as 0), not finite or
        // outside the codes of its map was stored as it came and later used
        // as an index into the button state arrays (an out-of-range read on
        // every check) or kept an action held for ever (keys 0 and 1 are
        // "no key" and "any key"); it is dropped and the row closes up. A
        // non-finite value fails the range test.
        if (IsPlainNumber(F.call(bi::ini_read_string, section, name, "").text()) && value >= lowest &&
            value <= highest) {
            F.g(map).at(row, to) = value;
            ++to;
        } else {
            F.call(bi::show_debug_message, Val("Key map: dropped ") + section + " " + name);
        }
        ++slot;
    }
}

}  // namespace

// mapping_change(map, input, action): the map after the captured input is
// added to the action's row, removed from it, or refused (a locked slot 0,
// an input of another action, a full row); the caller stores it back. Runs
// on the key-map menu, whose feedback it sets.
GS_SCRIPT(mapping_change) {
    Val map = F.arg(0);
    const Val input = F.arg(1);
    const Val act = F.arg(2);
    for (Val r = 0; r < F.call(bi::array_height_2d, map); ++r) {
        for (Val s = 0; s < F.call(bi::array_length_2d, map, r); ++s) {
            if (map(r, s) != input) continue;
            if (s == 0) {
                F.call(bi::show_debug_message, "Cannot change this key, it's locked.");
                F.script(krl_Script_mapping_log, input, Locked);
                PlaySound(F, snd::snd_miss, 1);
                return F.ret(map);
            }
            if (r != act) {
                F.call(bi::show_debug_message, F.call(bi::string, input) + " is already mapped elsewhere");
                F.script(krl_Script_mapping_log, input, Elsewhere);
                PlaySound(F, snd::snd_miss, 1);
                return F.ret(map);
            }
            map = F.script(krl_Script_array_remove_2d, map, input);
            F.call(bi::show_debug_message,
                   F.call(bi::string, input) + "is already mapped to this button, will be removed");
            F.call(bi::show_debug_message, F.call(bi::string, map));
            F.script(krl_Script_mapping_log, input, Removed);
            PlaySound(F, snd::snd_press, 0.8);
            return F.ret(map);
        }
    }
    const Val n = F.call(bi::array_length_2d, map, act);
    if (n < kMaxSlots) {
        map.at(act, n) = input;
        F.call(bi::show_debug_message, "Added key in pos: " + F.call(bi::string, n));
        PlaySound(F, snd::snd_press, 1);
        F.script(krl_Script_mapping_log, input, Added);
        return F.ret(map);
    }
    F.call(bi::show_debug_message, "Cannot add input " + F.call(bi::string, input) + ", max reached.");
    PlaySound(F, snd::snd_miss, 1);
    F.script(krl_Script_mapping_log, input, RowFull);
    return F.ret(map);
}

// mapping_log(input, change): the feedback of the last attempt; its icon
// pops to four times its size.
GS_SCRIPT(mapping_log) {
    F.me(v::lastkey) = F.arg(0);
    F.me(v::lastchange) = F.arg(1);
    F.me(v::animscale) = 4;
}

// mapping_drawstateicon(x, y, action, slot, input): the feedback icon of one
// slot, from the key-map menu's last attempt. Frames of the state sprite:
// locked, locked and refused, added, belongs elsewhere, row full, removed.
GS_SCRIPT(mapping_drawstateicon) {
    const Val slot = F.arg(3);
    const Val input = F.arg(4);
    const Val lastkey = F.on(obj::o_keymapmenu).get(v::lastkey);
    const Val lastchange = F.on(obj::o_keymapmenu).get(v::lastchange);
    const bool last = input == lastkey;
    Val state = gk::noone;
    if (slot == 0) state = (last && lastchange == Locked) ? 1 : 0;
    if (last && lastchange == Added) state = 2;
    if (last && lastchange == Elsewhere) state = 3;
    if (slot >= kMaxSlots - 1 && F.arg(2) == F.on(obj::o_keymapmenu).get(v::btn) && lastchange == RowFull) state = 4;
    if (last && lastchange == Removed) state = 5;
    if (state >= 0) {
        Val scale = 1;
        if (state >= 1) scale = F.on(obj::o_keymapmenu).get(v::animscale);
        gs::draw_sprite_ext(F, spr::spr_keymapstate, state, F.arg(0), F.arg(1), scale, scale, 0, -1, 1);
    }
}

// Writes both key maps to keymap.ini in the per-user folder.
GS_SCRIPT(mapping_save) {
    F.me(v::steamid) = F.script(krl_Script_get_save_location);
    F.call(bi::ini_open, F.me(v::steamid) + "/keymap.ini");
    SaveMap(F, "Key", v::key);
    SaveMap(F, "Ctr", v::ctr);
    F.call(bi::ini_write_string, "Version", "Version", "2.0.2");
    F.call(bi::ini_close);
    F.call(bi::show_debug_message, "Keymaps saved");
}

// Reads keymap.ini into slots 1 and up of both key maps (rows 0 to 9), over
// the basic map; without the file installs the defaults and writes them.
GS_SCRIPT(mapping_load) {
    F.me(v::steamid) = F.script(krl_Script_get_save_location);
    const Val path = F.me(v::steamid) + "/keymap.ini";
    if (!F.call(bi::file_exists, path)) {
        F.script(krl_Script_key_defaultmap);
        F.script(krl_Script_mapping_save);
        return;
    }
    F.call(bi::ini_open, path);
    for (int32_t r = 0; r <= 9; ++r) {
        LoadRow(F, "Key", r, v::key, 2, 255);
        LoadRow(F, "Ctr", r, v::ctr, pad::Code(pad::Count - 1), 0);
    }
    F.call(bi::ini_close);
}
