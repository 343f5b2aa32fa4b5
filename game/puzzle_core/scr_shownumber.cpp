// scr_shownumber(n, x, y [, state]): one figure's number label, outlined
// and kept upright on screen; its colours tell a wrong pick (1), the found
// faker (-1, blinking) and the focused figure apart.
#include "game/identity/identity.h"

using gs::Val;

// Nothing is drawn while the ids are hidden, for good or for now, or for n equal to -3.
GS_SCRIPT(scr_shownumber) {
    const Val n = F.arg(0);
    if (!F.g(v::showids) || F.g(v::temphideids) || n == -3) return;
    F.call(bi::draw_set_halign, k::fa_center);
    F.call(bi::draw_set_valign, k::fa_middle);
    F.call(bi::draw_set_font, fnt::fnt_body);
    const Val text = F.call(bi::string, n);
    // Defaults when no state is passed: black text, white outline, fully opaque.
    Val colour = k::c_black, outline = k::c_white, alpha = 1;
    if (F.argc() >= 4) {
        const Val state = F.arg(3);
        if (state == 1) {
            colour = k::c_white;
            outline = 255;
            alpha = 0.8;
        }
        if (state == -1) {
            colour = 32768;
            outline = k::c_white;
            // The blink dims the found faker's label; with blink 0.5 the alpha is 0.8 × 0.5 = 0.4.
            alpha = Val(0.8) * (Val(1) - F.g(v::blink));
            if (F.me(bv::room) == rm::LevelSelect) alpha = 1;
        }
        // The focus highlight is only for state 0: it needs focus above 0.5, no win, no o_autoQA
        // and this instance under the cursor.
        if (F.script(krl_Script_in_focus) > 0.5 && state == 0 && !F.g(v::won) &&
            !F.call(bi::instance_exists, obj::o_autoQA) && F.me(v::i_cursorhover)) {
            colour = k::c_white;
            outline = k::c_black;
            // i_held is only read after checking that the instance has it.
            if (F.call(bi::variable_instance_exists, F.me(bv::id), "i_held") && F.me(v::i_held)) colour = k::c_gray;
        }
    }
    // Turning against the camera keeps the label upright on screen.
    const Val angle = -F.call(bi::camera_get_view_angle, F.me(bv::view_camera, 0));
    const Val x = F.call(bi::round, F.arg(1)), y = F.call(bi::round, F.arg(2));
    // The outline goes first so the text lies on top of it.
    F.script(krl_Script_drawtxtoutline, x, y, text, outline, -1, alpha, -1, 1, angle);
    F.call(bi::draw_text_transformed_color, x, y, text, 1, 1, angle, colour, colour, colour, colour, alpha);
    // Only the vertical alignment is reset; the horizontal alignment and the font stay as set
    // here.
    F.call(bi::draw_set_valign, k::fa_top);
}
