// o_anomalouscircle: the anomalous-motion figure, one frame of a figure
// sprite that seems to move by itself. A genuine circle never changes its
// frame. The faker rests 60 to 180 steps on a frame (alarm 0), then runs
// through the frames to its next target (alarm 1 polls its arrival): from
// the starting frame to frame 1 or N - 2, and from then on between one of
// these end frames and frame 4. A pick is right while either timer runs.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"
#include "game/library/game_constants.h"

using gs::Val;

GS_EVENT(o_anomalouscircle, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_anomalouscircle, Create, 0) {
    F.call(bi::event_inherited);
    gk::SetHitBox(F, hitbox::o_anomalouscircle);
    F.me(v::i_wrapped) = gs::b(false);
    F.me(bv::image_speed) = 0;
    F.me(bv::image_index) = 3;
    F.me(v::targetframe) = gk::noone;
    F.me(v::inited) = gs::b(false);
    F.me(v::number_x) = 40;
    F.me(v::number_y) = 40;
    F.me(v::sprite) = 0;
    if (F.script(krl_Script_difficulty, 3)) F.me(v::sprite) = 1;
}

// A run starts: to frame 4 from an end frame, else to a seeded end frame.
GS_EVENT(o_anomalouscircle, Alarm, 0) {
    const Val n = F.me(bv::image_number);
    const Val spd = F.g(v::diffmultiplier) * Val(0.4);
    Val speed;
    if (F.me(bv::image_index) == n - Val(2)) {
        F.me(v::targetframe) = 4;
        speed = -spd;
    } else if (F.me(bv::image_index) == 1) {
        F.me(v::targetframe) = 4;
        speed = spd;
    } else {
        F.me(v::targetframe) = F.script(krl_Script_schoose, 1, n - Val(2));
        speed = spd * Val(gs::sign(F, F.me(v::targetframe) - F.me(bv::image_index)));
    }
    F.me(bv::image_speed) = speed;
    F.me(bv::alarm, 1) = 2;
}

// Has the run arrived? Then rest on the target frame; else ask again next
// step.
GS_EVENT(o_anomalouscircle, Alarm, 1) {
    const gs::Real s = gs::sign(F, F.me(bv::image_speed));
    const Val index = F.me(bv::image_index), target = F.me(v::targetframe);
    if ((s == -1 && index <= target) || (s == 1 && index >= target)) {
        F.me(bv::image_index) = target;
        F.me(bv::image_speed) = 0;
        F.me(bv::alarm, 0) = F.script(krl_Script_sirandom_range, 60, 180);
    } else {
        F.me(bv::alarm, 1) = 1;
    }
}

GS_EVENT(o_anomalouscircle, Step, 0) {
    F.call(bi::event_inherited);
    const Val accused = F.me(v::accusedstate);
    if (((F.g(v::won) && accused != -1) || accused == 1) && F.me(bv::image_speed) == 0 &&
        F.me(bv::image_alpha) > 0.5)
        F.me(bv::image_alpha) -= 0.05;
    if (F.script(krl_Script_difficulty, 3))
        F.me(v::sprite) = gs::min(F, F.me(v::sprite) + Val(0.1), 1);
    else
        F.me(v::sprite) = gs::max(F, F.me(v::sprite) - Val(0.1), 0);
    if (F.script(krl_Script_difficulty, 2)) F.me(bv::image_angle) += 0.25;
    if (!F.me(v::inited)) {
        F.me(v::inited) = gs::b(true);
        F.script(krl_Script_focus_wrap_updown, obj::o_anomalouscircle, 11);
        F.script(krl_Script_focus_wrap_leftright, obj::o_anomalouscircle, 11);
    }
}

// Picked: the faker is the circle whose timers run.
GS_EVENT(o_anomalouscircle, User, 0) {
    const bool still = F.me(bv::alarm, 0) == -1 && F.me(bv::alarm, 1) == -1;
    F.script(krl_Script_scr_validate, F.me(bv::x) + F.me(v::i_drawxoff), F.me(bv::y) + F.me(v::i_drawyoff),
             gs::b(!still));
}

// Both looks, blended by `sprite`, on whole pixels. A circle turned by an
// odd multiple of 36 degrees samples its picture between texels, so the
// pictures are drawn filtered (smooth edges at every turn), and the filter
// setting is put back as it was.
GS_EVENT(o_anomalouscircle, User, 1) {
    F.script(krl_Script_shadermode, 1);
    const Val filtered = F.call(bi::gpu_get_texfilter);
    F.call(bi::gpu_set_texfilter, gs::b(true));
    const Val f = F.call(bi::floor, F.me(bv::image_index));
    const Val x = F.call(bi::round, F.me(bv::x)), y = F.call(bi::round, F.me(bv::y));
    const Val angle = F.me(bv::image_angle), alpha = F.me(bv::image_alpha), mix = F.me(v::sprite);
    gs::draw_sprite_ext(F, spr::spr_anomalouscircle, f, x, y, 1, 1, angle, k::c_white, (Val(1) - mix) * alpha);
    gs::draw_sprite_ext(F, spr::spr_anomalouscircle_alt, f, x, y, 1, 1, angle, k::c_white, mix * alpha);
    F.call(bi::gpu_set_texfilter, filtered);
}
