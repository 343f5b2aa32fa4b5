// o_deletebutton: the delete-save button of the settings panel. Only an
// unbroken hold of six seconds erases the progress: a red pie, a countdown
// and a red veil grow while it is held, a tick marks each second, and at
// the end the settings are saved and the save file is moved aside.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_deletebutton, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_deletebutton, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::timeheld) = 0;
    F.me(v::deletetime) = 360;
    F.me(v::rightoverwrite) = obj::o_backbutton;
}

GS_EVENT(o_deletebutton, Step, 0) {
    F.call(bi::event_inherited);
    if (F.me(v::i_held) && F.me(bv::visible)) {
        F.me(v::timeheld) += 1;
        if (F.me(v::timeheld) % Val(60) == Val(55)) F.script(krl_Script_sound_pitch, snd::snd_miss, 0, 1, 0.5);
        if (F.me(v::timeheld) >= F.me(v::deletetime)) {
            F.me(v::timeheld) = 0;
            F.script(krl_Script_save);
            F.script(krl_Script_delete_save_file);
        }
    } else {
        F.me(v::timeheld) = 0;
    }
}

// A click does nothing: only the hold counts.
GS_EVENT(o_deletebutton, LeftReleased) {}

GS_EVENT(o_deletebutton, Draw, 0) {
    const Val x = F.me(bv::x);
    const Val y = F.me(bv::y);
    const Val held = F.me(v::timeheld);
    const Val total = F.me(v::deletetime);
    if (held > Val(0)) {
        F.call(bi::draw_set_font, fnt::fnt_body);
        F.script(krl_Script_draw_pie, x, y, held + Val(15), total, 255, Val(50) + held / total * Val(20), 1, 90);
        F.call(bi::draw_set_halign, 1);
        const Val text = F.call(bi::string, F.call(bi::ceil, (total - held) / Val(60)));
        F.script(krl_Script_drawtxtoutline, x, y - Val(80), text, k::c_white);
        F.call(bi::draw_text, x, y - Val(80) + Val(1), text);
        F.call(bi::draw_set_font, fnt::fnt_keycap);
        F.script(krl_Script_drawtxtoutline, x, y - Val(120), F.g(v::l_hold_button), k::c_white);
        F.call(bi::draw_text, x, y - Val(120) + Val(1), F.g(v::l_hold_button));
    }
    F.script(krl_Script_draw_settingicon, Val(14) + F.me(v::i_held));
}

// Draw GUI End: the red veil over the screen, more opaque as the hold goes on.
GS_EVENT(o_deletebutton, DrawGuiEnd) {
    if (F.me(v::timeheld) <= Val(0)) return;
    gs::draw_set_alpha(F, F.me(v::timeheld) / F.me(v::deletetime) * Val(0.5));
    const Val cam = F.me(bv::view_camera, 0);
    const Val vx = F.call(bi::camera_get_view_x, cam);
    const Val vy = F.call(bi::camera_get_view_y, cam);
    const Val w = F.call(bi::display_get_gui_width);
    const Val h = F.call(bi::display_get_gui_height);
    F.call(bi::draw_rectangle_colour, vx - Val(1), vy - Val(1), w + Val(1), h + Val(1), 255, 255, 255, 255, 0);
    gs::draw_set_alpha(F, 1);
}
