// Progress and settings files of the per-user folder, the deleted-save copy,
// the command-line options and store achievements (code/controller.def).
//   save.ini      progress per level room, difficulty, unlock-all, side B seen
//   settings.ini  sound, cursor, window, numbers, palette, volumes, brightness, zoom
#include "game/identity/identity.h"

using gs::Real;
using gs::Val;

namespace {

constexpr const char* kVersion = "2.0.2";
constexpr const char* kSaveNote =
    "This file contains your save data for Quevora. If you delete or move it, you might have to start over!";
constexpr const char* kSettingsNote =
    "This file contains your settings data for Quevora. If you have issues with the game, try deleting this "
    "file to return to the default settings.";

// A flag stored as 0 or 1.
Val Flag(gs::Frame& F, const Val& value) {
    return F.call(bi::clamp, F.call(bi::round, value), 0, 1);
}

// Mended: the backup's name took the stored version text as it was, so a
// version such as "../../x" or "1/2" named a file outside the per-user folder
// or in a folder of its own. Only letters, digits, '-' and '_' are kept, with
// single dots between them (no leading, trailing or doubled dot: never "..").
Val SafeVersionText(gs::Frame& F, const Val& version) {
    const Val text = F.call(bi::string, version);
    const Val length = F.call(bi::string_length, text);
    Val safe = "";
    bool dot = false;
    for (Val i = 1; i <= length; ++i) {
        const Val c = F.call(bi::string_char_at, text, i);
        const char* ch = c.text();
        if (ch == nullptr || ch[0] == '\0' || ch[1] != '\0') continue;
        const char x = ch[0];
        if (x == '.') {
            dot = true;
            continue;
        }
        const bool keep = (x >= 'a' && x <= 'z') || (x >= 'A' && x <= 'Z') || (x >= '0' && x <= '9') || x == '-' ||
                          x == '_';
        if (!keep) continue;
        if (dot && F.call(bi::string_length, safe) > 0) safe = safe + ".";
        dot = false;
        safe = safe + c;
    }
    return safe;
}

// Mended: a stored number that is not finite ("nan", "inf") passed every
// clamp (a clamp of no number is no number), turned flags on and was
// written back as it came; such a value reads as the default.
Val ReadNumber(gs::Frame& F, const Val& section, const Val& key, const Val& fallback) {
    const Val value = F.call(bi::ini_read_real, section, key, fallback);
    return value.num().finite() ? value : fallback;
}

}  // namespace

// The per-user folder of the save area: "user-" and the store account
// number, or "user-default" without the store.
GS_SCRIPT(get_save_location) {
    Val folder = "user-default";
    if (F.call(bi::steam_initialised)) folder = "user-" + F.call(bi::string, F.call(bi::steam_get_user_account_id));
    return F.ret(folder);
}

// Reads both files once at start-up (every global holds its start value
// then); an old save is copied to a backup first; loaded settings are
// applied.
GS_SCRIPT(load) {
    const Val folder = F.script(krl_Script_get_save_location);
    Val path = folder + "/save.ini";
    if (F.call(bi::file_exists, path)) {
        F.call(bi::ini_open, path);
        F.me(v::pastversion) = F.call(bi::ini_read_string, "Version", "Version", kVersion);
        F.call(bi::show_debug_message, "Past version: " + F.me(v::pastversion));
        if (F.me(v::pastversion) != Val(kVersion))
            F.call(bi::file_copy, path,
                   folder + "/save-backup-v" + SafeVersionText(F, F.me(v::pastversion)) + ".ini");
        const Val list = F.g(v::illusionlist);
        for (Val i = 0; i != F.call(bi::array_length_1d, list); ++i) {
            const Val room = list[i];
            const Val section = F.call(bi::room_get_name, room);
            F.g(v::completed).at(room) =
                F.call(bi::clamp, ReadNumber(F, section, "Completed", F.g(v::completed)[room]), -2, 0);
            F.g(v::progress).at(room) =
                F.call(bi::clamp, ReadNumber(F, section, "Progress", F.g(v::progress)[room]), 0,
                       F.g(v::pointstowin) * F.g(v::difficulties)[room] - 1);
        }
        F.g(v::diffmultiplier) =
            F.call(bi::clamp, ReadNumber(F, "Settings", "Difficulty", F.g(v::diffmultiplier)), 0.5, 2);
        F.g(v::set_unlock_all) =
            F.script(krl_Script_load_bool_setting, "Settings", "UnlockAll", F.g(v::set_unlock_all));
        F.g(v::prevdiffcompleted) = F.script(krl_Script_countcompleteddifficulties);
        if (F.g(v::prevdiffcompleted) >= F.g(v::endlessunlocked)) F.g(v::visitedendless) = 1;
        F.g(v::visited_side_b) =
            F.script(krl_Script_load_bool_setting, "Misc", "VisitedSideB", F.g(v::visited_side_b));
        F.call(bi::show_debug_message, "Save file loaded");
        F.call(bi::ini_close);
    }

    path = folder + "/settings.ini";
    if (!F.call(bi::file_exists, path)) return;
    F.call(bi::ini_open, path);
    F.g(v::set_musicvolume) =
        F.call(bi::clamp, ReadNumber(F, "Settings", "Music", F.g(v::set_musicvolume)), 0, 1);
    F.g(v::set_sfxvolume) =
        F.call(bi::clamp, ReadNumber(F, "Settings", "SFX", F.g(v::set_sfxvolume)), 0, 1);
    F.g(v::brightness) =
        F.call(bi::clamp, ReadNumber(F, "Settings", "Brightness", F.g(v::brightness)), -0.5, 0.5);
    F.g(v::zoompercentage) =
        F.call(bi::clamp, ReadNumber(F, "Settings", "Zoom", F.g(v::zoompercentage)), 0, 1);
    if (ReadNumber(F, "Settings", "Fullscreen", 0) > 0.5) F.call(bi::window_set_fullscreen, 1);
    F.g(v::showids) = F.script(krl_Script_load_bool_setting, "Settings", "DisplayNumbers", F.g(v::showids));
    F.g(v::set_audio) = F.script(krl_Script_load_bool_setting, "Settings", "Mute", F.g(v::set_audio));
    F.g(v::set_cursor) = F.script(krl_Script_load_bool_setting, "Settings", "Cursor", F.g(v::set_cursor));
    F.g(v::darkmode) = F.script(krl_Script_load_bool_setting, "Settings", "DarkMode", F.g(v::darkmode));
    F.call(bi::show_debug_message, "Settings file loaded");
    F.call(bi::ini_close);

    F.script(krl_Script_apply_cursor);
    F.script(krl_Script_apply_mute);
    F.script(krl_Script_apply_music, F.g(v::set_musicvolume));
    F.script(krl_Script_apply_sfx, F.g(v::set_sfxvolume));
    F.script(krl_Script_overwrite_scale, 5);
    F.g(v::visitedsettings) = 1;
}

// load_bool_setting(section, key, default): a stored value equal to the
// default keeps it; any other stored value flips it; a missing key keeps it.
GS_SCRIPT(load_bool_setting) {
    const Val fallback = F.arg(2);
    const Val value = ReadNumber(F, F.arg(0), F.arg(1), fallback.num());
    if (gs::abs(F, value - fallback) > 0.00001) {
        if (fallback.num() > 0.5) return F.ret(0);
        return F.ret(1);
    }
    return F.ret(fallback);
}

// Writes both files completely from the globals (nothing during automated
// play); keys the game does not write stay in the files.
GS_SCRIPT(save) {
    if (F.script(krl_Script_is_autoplaying)) return;
    F.me(v::steamid) = F.script(krl_Script_get_save_location);

    F.call(bi::ini_open, F.me(v::steamid) + "/save.ini");
    F.call(bi::ini_write_string, "Warning", "Please note", kSaveNote);
    F.call(bi::ini_write_string, "Version", "Version", kVersion);
    const Val list = F.g(v::illusionlist);
    for (Val i = 0; i != F.call(bi::array_length_1d, list); ++i) {
        const Val room = list[i];
        const Val section = F.call(bi::room_get_name, room);
        F.call(bi::ini_write_real, section, "Completed", F.g(v::completed)[room]);
        F.call(bi::ini_write_real, section, "Progress", F.g(v::progress)[room]);
    }
    F.call(bi::ini_write_real, "Settings", "Difficulty", F.g(v::diffmultiplier));
    F.call(bi::ini_write_real, "Settings", "UnlockAll", Flag(F, F.g(v::set_unlock_all)));
    F.call(bi::ini_write_real, "Misc", "VisitedSideB", Flag(F, F.g(v::visited_side_b)));
    F.call(bi::ini_close);

    F.call(bi::ini_open, F.me(v::steamid) + "/settings.ini");
    F.call(bi::ini_write_string, "Warning", "Please note", kSettingsNote);
    F.call(bi::ini_write_string, "Version", "Version", kVersion);
    F.call(bi::ini_write_real, "Settings", "Mute", Flag(F, F.g(v::set_audio)));
    F.call(bi::ini_write_real, "Settings", "Cursor", Flag(F, F.g(v::set_cursor)));
    F.call(bi::ini_write_real, "Settings", "Fullscreen", Flag(F, F.call(bi::window_get_fullscreen)));
    F.call(bi::ini_write_real, "Settings", "DisplayNumbers", Flag(F, F.g(v::showids)));
    F.call(bi::ini_write_real, "Settings", "DarkMode", Flag(F, F.g(v::darkmode)));
    F.call(bi::ini_write_real, "Settings", "Music", F.g(v::set_musicvolume));
    F.call(bi::ini_write_real, "Settings", "SFX", F.g(v::set_sfxvolume));
    F.call(bi::ini_write_real, "Settings", "Brightness", F.g(v::brightness));
    F.call(bi::ini_write_real, "Settings", "Zoom", F.g(v::zoompercentage));
    F.call(bi::ini_close);
}

// Keeps a copy of "save.ini" as "deletedSave.ini", deletes it and destroys
// the controller (its Destroy takes the game back to its first room);
// "settings.ini" and the key map stay.
GS_SCRIPT(delete_save_file) {
    F.me(v::steamid) = F.script(krl_Script_get_save_location);
    const Val save = F.me(v::steamid) + "/save.ini";
    const Val copy = F.me(v::steamid) + "/deletedSave.ini";
    if (F.call(bi::file_exists, save)) {
        F.call(bi::file_copy, save, copy);
        F.call(bi::file_delete, save);
    }
    for (auto _ : F.with(obj::o_KESTRAVO)) F.call(bi::instance_destroy);
}

// The game's own options. The scan starts at the second token and runs one
// past the list (an empty text), so the first argument is never looked at
// and the runner's appended "-game" is whenever the user gave one.
GS_SCRIPT(handle_command_flags) {
    const Val n = F.call(bi::parameter_count);
    if (n <= 0) return;
    for (Val i = 0; i < n; ++i) {
        const Val p = F.call(bi::parameter_string, i + 1);
        if (p == Val("-game") || p == Val("-debug"))
            F.g(v::debug) = 1;
        else if (p == Val("-noscale"))
            F.g(v::compatiblescale) = 1;
        else if (p == Val("-nogamepad"))
            F.g(v::gamepad) = 0;
    }
}

// achievement(name): unlocks a store achievement when the store is ready;
// otherwise nothing (and nothing is kept for later).
GS_SCRIPT(achievement) {
    const Val name = F.arg(0);
    if (F.call(bi::steam_initialised) > 0.5 && F.call(bi::steam_stats_ready) > 0.5)
        F.call(bi::steam_set_achievement, name);
}
