// Outlined text and setting icons (code/library_b.def): the outline of a
// text as eight shifted copies in a second colour (the caller draws the
// text on top), and the face of a settings widget with its press feedback
// and the fade between its normal and selected frames.
#include "game/identity/identity.h"

using gs::Val;

// drawtxtoutline(x, y, text [, colour [, width [, alpha [, line distance [,
// thickness [, angle]]]]]]): eight copies of the text in the outline colour,
// t away above, below and on the diagonals and t + 1 to the sides; the text
// itself is not drawn and no draw state changes.
GS_SCRIPT(drawtxtoutline) {
    Val colour = F.call(bi::draw_get_colour);
    Val width = -1;
    Val alpha = F.call(bi::draw_get_alpha);
    Val sep = -1;
    Val t = 1;
    Val angle = 0;
    if (F.argc() >= 4) colour = F.arg(3);
    if (F.argc() >= 5) width = F.arg(4);
    if (F.argc() >= 6) alpha = F.arg(5);
    if (F.argc() >= 7) sep = F.arg(6);
    if (F.argc() >= 8) t = F.arg(7);
    if (F.argc() >= 9) angle = F.arg(8);
    const Val x = F.arg(0);
    const Val y = F.arg(1);
    const Val text = F.arg(2);
    const auto copy = [&](const Val& cx, const Val& cy) {
        F.call(bi::draw_text_ext_transformed_color, cx, cy, text, sep, width, 1, 1, angle, colour, colour, colour,
               colour, alpha);
    };
    copy(x + t, y + t);
    copy(x + t, y - t);
    copy(x - t, y + t);
    copy(x - t, y - t);
    copy(x, y - t);
    copy(x - t - 1, y);
    copy(x, y + t);
    copy(x + t + 1, y);
}

// draw_settingicon(frame): the widget's icon from the setting icon sheet,
// its selected frame (2) faded in by selectalph and shrunk with the icon
// while the widget is pressed, and its normal frame (1) faded out.
GS_SCRIPT(draw_settingicon) {
    Val scale = 1;
    const Val selectalph = F.me(v::selectalph);
    if (selectalph > 0) {
        if ((F.me(v::i_mouseover) || F.me(v::i_keyover)) && F.me(v::i_held)) scale = 0.9;
        gs::draw_sprite_ext(F, spr::spr_settingicons, F.arg(0), F.me(bv::x), F.me(bv::y), scale, scale, 0, k::c_white,
                            1);
        gs::draw_sprite_ext(F, F.me(bv::sprite_index), 2, F.me(bv::x), F.me(bv::y), scale, scale, 0, k::c_white,
                            selectalph);
    } else {
        gs::draw_sprite(F, spr::spr_settingicons, F.arg(0), F.me(bv::x), F.me(bv::y));
    }
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 1, F.me(bv::x), F.me(bv::y), 1, 1, 0, k::c_white,
                        1 - selectalph);
}
