// obj_text (the text fixture): from its third step on it draws a text on a
// surface, reads the surface back and counts the lit pixels inside and
// outside the text's box.
#include "tests/fixture_game/identity/identity.h"

GS_EVENT(obj_text, Create, 0) { F.me(v::steps) = 0; }

GS_EVENT(obj_text, Step, 0) {
    ++F.me(v::steps);
    if (F.me(v::steps) < 3) return;
    if (!F.call(bi::font_exists, 0)) {
        F.call(bi::show_debug_message, "text no font");
        F.call(bi::game_end, 1);
        return;
    }
    const gs::Val w = 320, h = 240;
    const gs::Val surface = F.call(bi::surface_create, w, h);
    gs::surface_set_target(F, surface);
    F.call(bi::draw_clear, k::c_black);
    F.call(bi::draw_set_font, 0);
    gs::draw_set_colour(F, k::c_white);
    F.call(bi::draw_text, 10, 12, "Hi, W!");
    gs::surface_reset_target(F);
    const gs::Val pixels = F.call(bi::buffer_create, w * h * 4, k::buffer_fixed, 1);
    F.call(bi::buffer_get_surface, pixels, surface, 0, 0, 0);
    // The pen runs from x 10; the glyph cells lie between y 12 and a line below.
    const gs::Val x0 = 10 - 2, x1 = 10 + F.call(bi::string_width, "Hi, W!") + 2;
    const gs::Val y0 = 12, y1 = 12 + F.call(bi::string_height, "Hi, W!");
    gs::Val inside = 0, outside = 0;
    for (gs::Val y = 0; y < h; ++y) {
        for (gs::Val x = 0; x < w; ++x) {
            const gs::Val at = (y * w + x) * 4;
            const gs::Val lit = F.call(bi::buffer_peek, pixels, at, k::buffer_u8) +
                                F.call(bi::buffer_peek, pixels, at + 1, k::buffer_u8) +
                                F.call(bi::buffer_peek, pixels, at + 2, k::buffer_u8);
            if (lit == 0) continue;
            if (x >= x0 && x < x1 && y >= y0 && y < y1) ++inside;
            else ++outside;
        }
    }
    F.call(bi::buffer_delete, pixels);
    F.call(bi::surface_free, surface);
    F.call(bi::show_debug_message, "text inside " + F.call(bi::string, inside) + " outside " + F.call(bi::string, outside));
    F.call(bi::game_end, 0);
}
