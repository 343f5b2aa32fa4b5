// o_zollnercontroller: the Zollner puzzle's controller. Every second line is
// mirrored so that neighbouring hatches slant apart; the faker really leans
// by a few degrees; with distraction 3 all lines lean together by one
// common tilt. It shifts the hatched "ForegroundHard" layer by a random
// height and fades it in or out with distraction 5, and covers what lies
// above and below the room in black.
#include "game/identity/identity.h"
#include "game/library/motion.h"

using gs::Val;

GS_EVENT(o_zollnercontroller, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_zollnercontroller, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::base) = 2.5;
    if (F.script(krl_Script_difficulty, 3)) F.me(v::base) = 2;
    F.me(v::illusioninstance) = obj::o_zollnerarrow;
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 1, 8);
    F.me(v::lay) = F.call(bi::layer_get_id, lay::ForegroundHard);
    F.me(v::back) = F.call(bi::layer_background_get_id, F.me(v::lay));
    const Val layer = F.me(v::lay);
    F.call(bi::layer_y, layer, F.call(bi::layer_get_y, layer) + F.script(krl_Script_sirandom_range, -150, 150));
    // The common tilt: 3 to 5 degrees, either way (the size drawn first).
    const Val size = F.script(krl_Script_srandom_range, 3, 5);
    const Val t = size * F.script(krl_Script_schoose, -1, 1);
    for (auto _ : F.with(obj::o_zollnerarrow)) F.me(v::rotation) = t;
    for (auto _ : F.with(obj::o_decozollnerarrow)) F.me(v::rotation) = t;
    F.script(krl_Script_set_bg_color, F.script(krl_Script_cl_background));
}

GS_EVENT(o_zollnercontroller, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::alph) = F.call(bi::layer_background_get_alpha, F.me(v::back));
    if (F.script(krl_Script_difficulty, 5))
        F.me(v::alph) += Val(0.1);
    else
        F.me(v::alph) -= Val(0.1);
    F.call(bi::layer_background_alpha, F.me(v::back), F.call(bi::clamp, F.me(v::alph), 0, 1));
}

// Shapes the line in ins (at position i): even positions are mirrored; the
// faker leans anticlockwise when mirrored, clockwise otherwise.
GS_EVENT(o_zollnercontroller, User, 0) {
    const auto line = F.on(F.me(v::ins));
    if (F.script(krl_Script_even, F.me(v::i))) line.set(bv::image_xscale, -line.get(bv::image_xscale));
    if (F.me(v::faker)) {
        F.call(bi::show_debug_message, F.call(bi::object_get_name, F.me(v::illusioninstance)) + Val(" ") +
                                           F.call(bi::string, F.me(v::i)));
        const Val lean = F.me(v::base) * F.g(v::diffmultiplier);
        if (F.script(krl_Script_even, F.me(v::i)))
            line.set(bv::image_angle, line.get(bv::image_angle) + lean);
        else
            line.set(bv::image_angle, line.get(bv::image_angle) - lean);
    }
}

// Black bands over everything above and below the room.
GS_EVENT(o_zollnercontroller, Draw, 0) {
    const Val w = F.call(bi::surface_get_width, F.me(bv::application_surface));
    const Val h = F.call(bi::surface_get_height, F.me(bv::application_surface));
    const Val c = 0, scale = F.g(v::scale);
    F.call(bi::draw_rectangle_colour, -w, -h, w / scale, 0, c, c, c, c, gs::b(false));
    F.call(bi::draw_rectangle_colour, -w, F.me(bv::room_height), w / scale, h / scale, c, c, c, c, gs::b(false));
}
