// o_decocafewall: a decorative cafe-wall row, never picked and never the
// faker. In a cafe-wall puzzle the controller keeps its pattern, angle and
// image in step with the rows; once the faker is found it shows the proof
// image like the true rows.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_decocafewall, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_decocafewall, Create, 0) {
    F.me(bv::image_speed) = 0;
    F.me(v::i_cantbefaker) = 1;
    F.me(v::rotation) = 0;
    F.me(v::i_xoff) = 0;
    F.me(v::i_yoff) = 0;
    F.me(v::proofalph) = 0;
}

GS_EVENT(o_decocafewall, Step, 0) {
    if (F.g(v::won)) F.me(v::proofalph) = gs::min(F, F.me(v::proofalph) + Val(0.05), 1);
}

GS_EVENT(o_decocafewall, Draw, 0) { F.call(bi::event_user, 1); }

GS_EVENT(o_decocafewall, User, 1) {
    F.script(krl_Script_shadermode, 1);
    const Val A = F.me(bv::image_angle) + F.me(v::rotation);
    const Val image = F.me(bv::image_index), xs = F.me(bv::image_xscale), ys = F.me(bv::image_yscale);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), image, F.me(bv::x) + F.me(v::i_xoff), F.me(bv::y) + F.me(v::i_yoff),
                        xs, ys, A, k::c_white, 1);
    if (F.g(v::won))
        gs::draw_sprite_ext(F, spr::spr_cafewallproof, image, F.me(bv::x), F.me(bv::y), xs, ys, A, k::c_white,
                            F.me(v::proofalph));
}
