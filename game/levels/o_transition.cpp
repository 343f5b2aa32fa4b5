// o_transition: the room change behind a black wipe. It covers the screen,
// holds the cover for `freeze` steps (or until a prompt answers), does the
// bookkeeping of the change and its action, uncovers the new room and
// removes itself. It is persistent, so the uncover plays in the new room.
#include "game/identity/identity.h"
#include "game/library/game_constants.h"

using gs::Val;

namespace {

// The action of `target` at full cover.
void Act(gs::Frame& F) {
    const Val target = F.me(v::target);
    if (target == Val(trans::Restart)) {
        F.call(bi::room_restart);
    } else if (target == Val(trans::ShuffleNext)) {
        F.me(v::target) = F.script(krl_Script_chooseshufflelevel, F.g(v::shuffletype));
        F.call(bi::room_goto, F.me(v::target));
        F.me(v::target) = trans::Restart;
    } else if (target == Val(trans::EndGame)) {
        F.call(bi::game_end);
    } else if (target == Val(trans::TitleScreen)) {
        Val qa = F.call(bi::instance_create_depth, 0, 0, 0, obj::o_autoQA);
        F.on(qa).set(v::titlescreen, 1);
    } else if (target == Val(trans::Credits)) {
        F.g(v::level) = 1;
        F.g(v::points) = 0;
        F.call(bi::room_goto, rm::EndScreen);
    } else {
        if (target == Val(rm::LevelSelect)) {
            F.g(v::level) = 1;
            F.g(v::points) = 0;
        }
        if (F.me(bv::room) == Val(rm::LevelSelect))
            F.g(v::prevdiffcompleted) = F.script(krl_Script_countcompleteddifficulties);
        F.call(bi::room_goto, target);
    }
}

}  // namespace

GS_EVENT(o_transition, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_transition, Create, 0) {
    F.me(v::anim) = 0;
    F.me(v::animinc) = 0.1;
    F.me(bv::depth) = -1000;
    F.me(v::target) = trans::Restart;
    F.me(v::freeze) = 5;
    F.me(v::leveluplogic) = 0;
    F.me(v::showdevname) = 0;
    F.me(v::promptcontinue) = 0;
    F.script(krl_Script_sound_pitch, snd::snd_transition, 2, F.call(bi::random_range, 1.2, 1.5));
}

GS_EVENT(o_transition, Step, 0) {
    F.me(v::anim) += F.me(v::animinc);
    if (F.me(v::anim) >= Val(1)) {
        F.me(v::anim) = 1;
        if (F.me(v::promptcontinue) == Val(1)) return;
        if (F.me(v::freeze) != Val(0)) {
            F.me(v::freeze) -= 1;
        } else {
            F.me(v::animinc) = -F.me(v::animinc);
            F.g(v::won) = 0;
            if (F.me(v::leveluplogic)) {
                F.g(v::level) += 1;
                F.g(v::points) = 0;
                F.g(v::prevrandom) = -1;
            }
            if (!F.g(v::endlessmode)) {
                for (Val i = 0; i < F.call(bi::array_length_1d, F.g(v::distractions)); i += 1)
                    F.g(v::distractions).at(i) = 0;
                if (F.g(v::shufflemode))
                    F.script(krl_Script_set_shuffle_distractions);
                else if (F.g(v::level) >= Val(2))
                    F.g(v::distractions).at(F.g(v::level) - Val(2)) = 1;
            }
            F.script(krl_Script_removecursorhover, 1);
            Act(F);
        }
    }
    if (F.me(v::anim) < Val(0)) {
        F.call(bi::instance_destroy);
        F.g(v::won) = 0;
    }
}

// Draw GUI End: the wipe (rising from the bottom while covering, drawn up
// to the top while uncovering), the emblem on a level up, the credit line.
GS_EVENT(o_transition, DrawGuiEnd) {
    F.script(krl_Script_shadermode, 1);
    const Val cam = F.me(bv::view_camera, 0);
    const Val left = F.call(bi::camera_get_view_x, cam);
    const Val top = F.call(bi::camera_get_view_y, cam);
    const Val w = F.call(bi::display_get_gui_width);
    const Val h = F.call(bi::display_get_gui_height);
    const Val cx = w / Val(2);
    const Val cy = h / Val(2);
    const Val anim = F.me(v::anim);
    gs::draw_set_alpha(F, anim);
    if (F.me(v::animinc) > Val(0))
        F.call(bi::draw_rectangle_colour, left - Val(1), top + h - h * anim, w, h, 0, 0, 0, 0, 0);
    else
        F.call(bi::draw_rectangle_colour, left - Val(1), top - Val(1), w + Val(1), h * anim, 0, 0, 0, 0, 0);
    if (F.me(v::leveluplogic)) {
        // The logo's art hanging from its top edge (spr_emblem), so that,
        // grown about the centre, it stays below the prompt frames.
        const Val s = Val(1) + anim * Val(0.5);
        gs::draw_sprite_ext(F, spr::spr_emblem, 0, cx, cy, s, s, 0, k::c_white, anim);
    }
    if (F.me(v::showdevname)) {
        // Mended: the credit line took whatever alignment the last drawing
        // left (left, mostly), so it began at the centre; it is centred on
        // it, and the alignment goes back for what draws after it.
        const Val halign = F.call(bi::draw_get_halign);
        F.call(bi::draw_set_halign, k::fa_center);
        F.call(bi::draw_text_color, cx, cy + Val(150), F.g(v::l_gameby), k::c_white, k::c_white, k::c_white, k::c_white,
               anim);
        F.call(bi::draw_set_halign, halign);
    }
    gs::draw_set_alpha(F, 1);
}
