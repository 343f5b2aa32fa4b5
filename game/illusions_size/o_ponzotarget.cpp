// o_ponzotarget: a Ponzo bar, one sprite scaled by its size `base`. The
// controller places, sizes and turns it; a pick claims the faker when its
// size differs from the controller's common size. A bar ruled out fades,
// and one that cannot be the faker stays faint.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"

using gs::Val;

GS_EVENT(o_ponzotarget, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_ponzotarget, Create, 0) {
    F.call(bi::event_inherited);
    gk::SetHitBox(F, hitbox::o_ponzotarget);
    F.me(v::base) = 25;
    F.me(v::off) = -1;
    F.me(v::textxoff) = F.script(krl_Script_sirandom_range, -3, 3);
    F.me(v::textyoff) = F.script(krl_Script_sirandom_range, -3, 3);
    F.me(v::number_x) = Val(40) + F.me(v::textxoff);
    F.me(v::number_y) = Val(40) + F.me(v::textyoff);
    F.me(bv::image_blend) = F.script(krl_Script_cl_main);
    F.me(v::i_wrapped) = gs::b(false);
}

GS_EVENT(o_ponzotarget, Step, 0) {
    F.call(bi::event_inherited);
    if (F.me(v::accusedstate) == 1 && F.me(bv::image_alpha) >= 0.2) F.me(bv::image_alpha) -= Val(0.1);
    if (F.me(v::i_cantbefaker)) F.me(bv::image_alpha) = 0.2;
}

// Picked: the bar is the faker exactly when its size is not the common one.
GS_EVENT(o_ponzotarget, User, 0) {
    const Val claim = gs::b(F.me(v::base) != F.on(obj::o_ponzocontroller).get(v::basesize));
    F.script(krl_Script_scr_validate, F.me(bv::x) + F.me(v::i_drawxoff), F.me(bv::y) + F.me(v::i_drawyoff), claim);
}

GS_EVENT(o_ponzotarget, User, 1) {
    F.script(krl_Script_shadermode, 1);
    gs::draw_sprite_ext(F, spr::spr_ponzobar, 0, F.me(bv::x), F.me(bv::y), F.me(v::base), F.me(v::base),
                        F.me(bv::image_angle), F.me(bv::image_blend), F.me(bv::image_alpha));
}
