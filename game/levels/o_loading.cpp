// o_loading: the start-up screen, placed in the first room. It plays the
// first start-up animation (its own sprite) with its companion image, then
// the second one with the photosensitive-epilepsy warning, and after 420
// steps (or at once on the back action) hands over through a room
// transition that starts the title-screen play.
#include "game/identity/identity.h"
#include "game/library/game_constants.h"

using gs::Val;

GS_EVENT(o_loading, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_loading, Create, 0) {
    F.me(bv::image_speed) = 3;
    F.me(bv::alarm, 0) = 420;
    F.me(v::anim) = 0;
}

// The back action skips the warning (only while no transition runs).
GS_EVENT(o_loading, Step, 0) {
    if (F.script(krl_Script_key_check, action::Back, keystate::Pressed) && !F.script(krl_Script_transition_active))
        F.call(bi::event_user, 0);
}

GS_EVENT(o_loading, Alarm, 0) { F.call(bi::event_user, 0); }

// The second animation, 30 steps after the first one stopped.
GS_EVENT(o_loading, Alarm, 1) {
    F.me(bv::sprite_index) = spr::spr_loading2;
    F.me(bv::image_index) = 0;
    F.me(bv::image_speed) = 3;
}

// Animation End: stop on the last frame.
GS_EVENT(o_loading, AnimationEnd) {
    F.me(bv::image_index) = F.me(bv::image_number) - Val(1);
    F.me(bv::image_speed) = 0;
    if (F.me(bv::sprite_index) == Val(spr::spr_loading1)) F.me(bv::alarm, 1) = 30;
}

// Leave the screen: once, through a transition that starts the title screen.
GS_EVENT(o_loading, User, 0) {
    F.me(bv::alarm, 0) = -1;
    const Val t = F.call(bi::instance_create_depth, 0, 0, 0, obj::o_transition);
    F.on(t).set(v::target, trans::TitleScreen);
}

GS_EVENT(o_loading, Draw, 0) {
    const Val x = F.me(bv::x);
    const Val y = F.me(bv::y);
    const Val rw = F.me(bv::room_width);
    const Val rh = F.me(bv::room_height);
    if (F.me(bv::sprite_index) == Val(spr::spr_loading1)) {
        gs::draw_sprite_ext(F, F.me(bv::sprite_index), F.me(bv::image_index), x, y + Val(150), 1, 1, 0, k::c_white,
                            1);
        gs::draw_sprite_ext(F, spr::spr_loading1_companion, 0, x + Val(2), y + Val(152), 0.8, 0.8, 0, k::c_white,
                            F.me(bv::image_index) / F.me(bv::image_number));
    } else {
        gs::draw_self(F);
        F.call(bi::draw_set_halign, k::fa_center);
        F.call(bi::draw_set_valign, k::fa_bottom);
        F.call(bi::draw_set_font, fnt::fnt_title);
        const Val text = F.g(v::l_warningheader) + Val("\r\n") + F.g(v::l_warning);
        F.call(bi::draw_text_ext, rw / Val(2), rh - Val(20), text, -1, 600);
        gs::draw_sprite(F, spr::spr_warningicon, 0, rw / Val(2) - Val(400), rh - Val(170));
        F.call(bi::draw_set_valign, k::fa_top);
    }
    F.me(v::anim) += 0.1;
    gs::draw_sprite(F, spr::spr_progress, F.call(bi::floor, F.me(v::anim)), rw - Val(30), rh - Val(30));
}
