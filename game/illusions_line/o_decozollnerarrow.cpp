// o_decozollnerarrow: a decorative Zollner line, drawn half transparent in
// the palette of the moment it was made; never picked or judged. It leans
// with a Zollner controller's common tilt under distraction 3.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_decozollnerarrow, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_decozollnerarrow, Create, 0) {
    F.me(bv::image_alpha) = 0.5;
    F.me(bv::image_speed) = 0;
    F.me(v::i_cantbefaker) = 1;
    F.me(v::rotation) = 0;
    F.me(v::i_xoff) = 0;
    F.me(v::i_yoff) = 0;
    F.me(bv::image_blend) = F.script(krl_Script_cl_main);
}

GS_EVENT(o_decozollnerarrow, Draw, 0) { F.call(bi::event_user, 1); }

GS_EVENT(o_decozollnerarrow, User, 1) {
    Val r = 0;
    if (F.script(krl_Script_difficulty, 3)) r = F.me(v::rotation);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), F.me(bv::image_index), F.me(bv::x) + F.me(v::i_xoff),
                        F.me(bv::y) + F.me(v::i_yoff), F.me(bv::image_xscale), F.me(bv::image_yscale),
                        F.me(bv::image_angle) + r, F.me(bv::image_blend), F.me(bv::image_alpha));
}
