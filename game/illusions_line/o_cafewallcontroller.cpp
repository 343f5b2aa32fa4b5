// o_cafewallcontroller: the cafe-wall puzzle's controller. The rows show
// the two tile patterns of the row image in turn; the faker is really
// tilted by about a degree, drawn behind its neighbours at twice their
// height so only its straight-looking middle shows. One shared tilt of 5
// degrees either way turns every row while distraction 3 is on, and the
// decorative rows follow the rows' angle and image. Black bands hide
// whatever the rows draw beyond the room's sides.
#include "game/identity/identity.h"
#include "game/library/motion.h"

using gs::Val;

GS_EVENT(o_cafewallcontroller, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_cafewallcontroller, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::illusioninstance) = obj::o_cafewall;
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 1, 8);
    F.me(v::fakerotate) = Val(5) * F.script(krl_Script_schoose, -1, 1);
    for (Val k = 0; k != F.call(bi::instance_number, obj::o_decocafewall); ++k)
        F.on(F.call(bi::instance_find, obj::o_decocafewall, k)).set(bv::image_index, 1);
    F.me(v::fakerrot) = 1.1;
    if (F.script(krl_Script_difficulty, 5)) F.me(v::fakerrot) = 0.9;
}

GS_EVENT(o_cafewallcontroller, Step, 0) {
    F.call(bi::event_inherited);
    for (Val k = 0; k != F.call(bi::instance_number, obj::o_decocafewall); ++k) {
        const auto d = F.on(F.call(bi::instance_find, obj::o_decocafewall, k));
        d.set(bv::image_angle, F.script(krl_Script_difficulty, 3) ? Val(F.me(v::fakerotate)) : Val(0));
        d.set(bv::sprite_index,
              F.script(krl_Script_difficulty, 5) ? Val(spr::spr_cafewallrow_d5) : Val(spr::spr_cafewallrow));
    }
}

// Sets up the row in ins (number i; faker tells whether it is the one).
GS_EVENT(o_cafewallcontroller, User, 0) {
    const auto row = F.on(F.me(v::ins));
    row.set(bv::image_index, Val(1) - F.script(krl_Script_even, F.me(v::i)));
    if (F.me(v::faker)) {
        row.set(v::fakerrot, row.get(v::fakerrot) + F.me(v::fakerrot) * F.script(krl_Script_schoose, -1, 1) *
                                                        F.g(v::diffmultiplier));
        row.set(bv::depth, row.get(bv::depth) + Val(10));
        row.set(bv::image_yscale, row.get(bv::image_yscale) + Val(1));
    }
}

// Draw End: black bands left and right of the room, in either palette.
GS_EVENT(o_cafewallcontroller, DrawEnd) {
    F.script(krl_Script_shadermode, 0);
    const Val surface = F.me(bv::application_surface);
    const Val w = F.call(bi::surface_get_width, surface), h = F.call(bi::surface_get_height, surface);
    const Val scale = F.g(v::scale);
    gs::draw_set_alpha(F, 1);
    F.call(bi::draw_rectangle_colour, -w, -h, 0, h / scale, 0, 0, 0, 0, 0);
    F.call(bi::draw_rectangle_colour, F.me(bv::room_width), -h, w / scale, h / scale, 0, 0, 0, 0, 0);
    F.script(krl_Script_shadermode, 1);
}
