// o_validation: the hit or miss mark shown where a pick was made. It grows
// from nothing to full size, fades out and removes itself; while one exists
// the figures take no pick. Its frame is the verdict (1 hit, 0 miss).
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_validation, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_validation, Create, 0) {
    F.me(v::anim) = 0;
    F.me(v::animinc) = 0.1;
    if (F.script(krl_Script_is_autoplaying)) F.me(v::animinc) = F.me(v::animinc) / Val(5);
    F.me(bv::image_speed) = 0;
}

GS_EVENT(o_validation, Step, 0) {
    F.me(v::anim) += F.me(v::animinc);
    if (F.me(v::anim) >= 1) {
        F.me(v::anim) = 1;
        F.me(v::animinc) = -F.me(v::animinc).get() / Val(2.5);
    }
    if (F.me(v::anim) < 0) F.call(bi::instance_destroy);
}

// The ordinary drawing is left out: the mark draws itself in Draw End.
GS_EVENT(o_validation, Draw, 0) {}

// Draw End: upright on screen, growing at full alpha, then fading at full
// size.
GS_EVENT(o_validation, DrawEnd) {
    if (F.me(bv::view_enabled))
        F.me(bv::image_angle) = -F.call(bi::camera_get_view_angle, F.me(bv::view_camera, 0));
    const Val sprite = F.me(bv::sprite_index), frame = F.me(bv::image_index);
    const Val x = F.me(bv::x), y = F.me(bv::y), angle = F.me(bv::image_angle), anim = F.me(v::anim);
    if (F.me(v::animinc) > 0) gs::draw_sprite_ext(F, sprite, frame, x, y, anim, anim, angle, -1, 1);
    if (F.me(v::animinc) < 0) gs::draw_sprite_ext(F, sprite, frame, x, y, 1, 1, angle, -1, anim);
}
