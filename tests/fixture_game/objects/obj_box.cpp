// obj_box (the layered and plain fixtures): a red square where it stands, a
// yellow one at the GUI's top-left, and the hand-over with the screenshot
// script through files in the working folder.
#include "tests/fixture_game/identity/identity.h"
#include "tests/fixture_game/probes.h"

GS_EVENT(obj_box, Create, 0) { F.me(v::frames) = 0; }

GS_EVENT(obj_box, Draw, 0) {
    gs::draw_set_colour(F, k::c_red);
    gs::draw_rectangle(F, F.me(bv::x), F.me(bv::y), F.me(bv::x) + 40, F.me(bv::y) + 40, 0);
    gs::draw_set_colour(F, k::c_white);
}

GS_EVENT(obj_box, DrawGui) {
    gs::draw_set_colour(F, k::c_yellow);
    gs::draw_rectangle(F, 0, 0, 20, 20, 0);
    gs::draw_set_colour(F, k::c_white);
}

GS_EVENT(obj_box, Step, 0) {
    ++F.me(v::frames);
    if (F.me(v::frames) == 10) Probe_TouchFile("ready");
    if (F.me(v::frames) > 10 && Probe_FileExists("done")) F.call(bi::game_end, 0);
}
