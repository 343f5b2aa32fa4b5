// The GIF save script: names a recorded replay after its level and the
// local date and time and writes it into the save area's "/Gifs/" folder
// (on Windows the player picks the file in a save dialog instead).
#include "game/identity/identity.h"

using gs::Val;

// gif_asksave(handle) -> 0. The animation is finished, written and freed by
// gif_save; a cancelled dialog leaves it open and writes nothing.
GS_SCRIPT(gif_asksave) {
    const Val handle = F.arg(0);
    const auto str = [&](const Val& x) { return F.call(bi::string, x); };
    const Val stamp = str(F.me(bv::current_hour)) + Val("-") + str(F.me(bv::current_minute)) + Val("-") +
                      str(F.me(bv::current_second)) + Val("_") + str(F.me(bv::current_day)) + Val("-") +
                      str(F.me(bv::current_month)) + Val("-") + str(F.me(bv::current_year));
    const Val room = F.me(bv::room);
    // Mended: a replay recorded in a room the level table never named (the
    // debug key's replay can end in any room) read past the end of the
    // names and stopped the game; such a room takes the fallback name.
    Val level = "";
    const Val names = F.g(v::name);
    if (F.call(bi::is_array, names) && room >= Val(0) && room < F.call(bi::array_length_1d, names) &&
        F.call(bi::is_string, names[room]))
        level = names[room];
    Val name;
    // Mended: a level's replay was saved without an extension, so a file
    // browser did not know it as a picture; it ends in ".gif" as the
    // fallback name does.
    if (level != Val(""))
        name = F.call(bi::string_replace, level + Val("_") + stamp, ".", "") + Val(".gif");
    else
        name = Val("Quevora_") + stamp + Val(".gif");
    Val path;
    if (F.me(bv::os_type) == Val(0))
        path = F.call(bi::get_save_filename, "GIF|*.gif", name);
    else
        path = Val("/Gifs/") + name;
    if (path != Val("")) F.call(bi::gif_save, handle, path);
    return F.ret(0);
}
