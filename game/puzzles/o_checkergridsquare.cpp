// o_checkergridsquare: the checker-shadow figure, a flat 100 x 50 rectangle
// in the grey its controller gave it. With a distraction on it moves and
// bounces off margins at the room's edges. Picked, it compares its grey
// with the controller's faker grey: a right pick is judged at once and
// stops every square, a wrong one a step later and only while the puzzle
// is not won, so one click never counts twice.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"

using gs::Val;

GS_EVENT(o_checkergridsquare, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_checkergridsquare, Create, 0) {
    F.call(bi::event_inherited);
    gk::SetHitBox(F, hitbox::o_checkergridsquare);
    if (!F.script(krl_Script_difficulty, 1))
        F.me(bv::x) = F.script(krl_Script_sirandom_range, 100, F.me(bv::room_width) - 100);
    F.me(v::dir) = F.script(krl_Script_schoose, -1, 1);
    F.me(v::ydir) = 0;
    if (F.script(krl_Script_difficulty, 4)) {
        F.me(bv::y) = F.script(krl_Script_sirandom_range, 100, F.me(bv::room_height) - 100);
        F.me(v::ydir) = F.script(krl_Script_schoose, -1, 1);
    } else {
        F.me(v::usestartpos) = 1;
    }
    F.me(v::xspd) = 3;
    F.me(v::yspd) = 2;
    F.me(v::prevHeld) = 0;
    F.me(v::number_x) = 20;
    F.me(v::lateinit) = 0;
}

GS_EVENT(o_checkergridsquare, Step, 0) {
    F.call(bi::event_inherited);
    if (!F.me(v::lateinit)) {
        F.me(v::lateinit) = 1;
        if (!F.script(krl_Script_difficulty, 4))
            F.script(krl_Script_focus_wrap_updown, F.me(bv::object_index), 1);
    }
    if (F.me(v::i_held)) {
        F.me(v::prevHeld) = 1;
        return;
    }
    if (F.me(v::prevHeld)) {
        F.me(v::prevHeld) = 0;
        return;
    }
    if (F.me(v::accusedstate) == 1 || F.me(v::i_cantbefaker)) {
        F.me(v::xspd) = 0;
        F.me(v::yspd) = 0;
    }
    F.me(bv::x) += F.me(v::xspd) * F.me(v::dir);
    const Val margin = 100;
    F.me(v::marginy) = 50;
    if (F.me(v::xspd) != 0) {
        if (F.me(bv::x) < margin) {
            F.me(bv::x) = margin;
            F.me(v::dir) = -F.me(v::dir).get();
        }
        if (F.me(bv::x) > F.me(bv::room_width) - margin) {
            F.me(bv::x) = F.me(bv::room_width) - margin;
            F.me(v::dir) = -F.me(v::dir).get();
        }
    }
    F.me(bv::y) += F.me(v::yspd) * F.me(v::ydir);
    if (F.me(v::yspd) != 0) {
        if (F.me(bv::y) < F.me(v::marginy)) {
            F.me(bv::y) = F.me(v::marginy);
            F.me(v::ydir) = -F.me(v::ydir).get();
        }
        if (F.me(bv::y) > F.me(bv::room_height) - F.me(v::marginy)) {
            F.me(bv::y) = F.me(bv::room_height) - F.me(v::marginy);
            F.me(v::ydir) = -F.me(v::ydir).get();
        }
    }
}

// A wrong pick, one step late: judged only while the puzzle is not won;
// every other pending wrong pick is dropped.
GS_EVENT(o_checkergridsquare, Alarm, 0) {
    if (!F.g(v::won))
        F.script(krl_Script_scr_validate, F.me(bv::x) + F.me(v::i_drawxoff), F.me(bv::y) + F.me(v::i_drawyoff), 0);
    for (Val i = 0; i < F.call(bi::instance_number, obj::o_checkergridsquare); ++i)
        F.on(F.call(bi::instance_find, obj::o_checkergridsquare, i)).set(bv::alarm, 0, -1);
}

// Picked.
GS_EVENT(o_checkergridsquare, User, 0) {
    if (F.me(bv::image_blend) != F.on(obj::o_checkercontrol).get(v::fakecolor)) {
        F.me(bv::alarm, 0) = 1;
        return;
    }
    for (auto _ : F.with(obj::o_checkergridsquare)) {
        F.me(v::dir) = 0;
        F.me(v::ydir) = 0;
    }
    F.script(krl_Script_scr_validate, F.me(bv::x) + F.me(v::i_drawxoff), F.me(bv::y) + F.me(v::i_drawyoff), 1);
}

// One copy: the grey rectangle at the square's own place.
GS_EVENT(o_checkergridsquare, User, 1) {
    const Val cx = F.call(bi::round, F.me(bv::x)), cy = F.call(bi::round, F.me(bv::y));
    F.script(krl_Script_shadermode, 0);
    gs::draw_set_colour(F, F.me(bv::image_blend));
    gs::draw_set_alpha(F, F.me(bv::image_alpha));
    gs::draw_rectangle(F, cx - 50, cy - 25, cx + 50, cy + 25, gs::b(false));
}
