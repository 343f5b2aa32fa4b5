// o_levelselect: the manager of the level-select room. It resets the run,
// builds the grid of the shown side (user event 0) and rebuilds it (user
// event 1), opens the credits after the final level, follows the endless
// mode with the background and the emblem, lets Tab toggle endless mode
// under focus navigation, and slides the camera between the room's three
// screens.
#include "game/identity/identity.h"
#include "game/library/game_constants.h"
#include "game/menus/widget_press.h"

using gs::Val;

namespace {

// The level id in a cell of the grid; a cell outside the grid reads as
// empty.
Val GridCell(gs::Frame& F, const Val& grid, const Val& i, const Val& j) {
    // Mended: a neighbour lookup past the last column or row read outside
    // the grid (the engine's out-of-range read); such a cell is empty.
    if (i < Val(0) || j < Val(0) || i >= F.call(bi::ds_grid_width, grid) || j >= F.call(bi::ds_grid_height, grid))
        return Val(0);
    return F.call(bi::ds_grid_get, grid, i, j);
}

// A bridge of the build; one of a level just beaten grows from its first
// frame, every other one shows fully drawn.
void Bridge(gs::Frame& F, const Val& x, const Val& y, int32_t depth, int32_t object, bool reveal) {
    Val b = F.call(bi::instance_create_depth, x, y, depth, object);
    if (!reveal) F.on(b).set(bv::image_index, F.on(b).get(bv::image_number) - Val(1));
}

}  // namespace

GS_EVENT(o_levelselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_levelselect, Create, 0) {
    if (F.call(bi::instance_number, obj::o_levelselect) > Val(1))
        F.call(bi::show_error, "Multiple level select managers detected.", 0);
    F.g(v::level) = 1;
    F.g(v::points) = 0;
    F.g(v::won) = 0;
    F.g(v::prevrandom) = -1;
    F.script(krl_Script_disable_distractions);
    F.me(v::backgroundstate) = gs::b(!F.g(v::endlessmode));
    F.me(bv::image_speed) = 0;
    for (auto _ : F.with(obj::o_backbutton)) F.me(bv::visible) = 0;
    F.g(v::shufflemode) = 0;

    Val win = F.g(v::winlevel);
    if (F.g(v::completed)[win] == Val(-1)) {
        F.g(v::completed).at(win) = 0;
        F.script(krl_Script_save);
        F.me(bv::alarm, 0) = 1;
    }

    F.me(v::lvlset) = F.g(v::levelset);
    if (F.g(v::activeset) != Val(0)) F.me(v::lvlset) = F.g(v::altlevelset);
    F.me(v::totalDifficultiesBeaten) = F.script(krl_Script_countcompleteddifficulties);
    F.call(bi::show_debug_message,
           Val("Total difficulties beaten: ") + F.call(bi::string, F.me(v::totalDifficultiesBeaten)));
    F.me(v::forcemovefocus) = 1;
    F.call(bi::event_user, 0);
    F.me(v::camtarget) = 0;
    F.me(v::menu_state) = 0;

    if (F.g(v::activeset) == Val(1)) {
        Val lay = F.call(bi::layer_get_id, lay::Cubes);
        F.call(bi::layer_background_sprite, F.call(bi::layer_background_get_id, lay), spr::spr_cubes_b);
    }
}

// The credits, one step after the final level has been shown.
GS_EVENT(o_levelselect, Alarm, 0) {
    F.call(bi::show_debug_message, "Showing credits");
    for (auto _ : F.with(obj::o_creditstoggle)) F.call(bi::event_user, 0);
}

GS_EVENT(o_levelselect, Alarm, 1) {}

GS_EVENT(o_levelselect, Step, 0) {
    if (F.me(v::backgroundstate) < Val(1) && !F.g(v::endlessmode))
        F.me(v::backgroundstate) += 0.05;
    else if (F.me(v::backgroundstate) > Val(0) && F.g(v::endlessmode))
        F.me(v::backgroundstate) -= 0.05;

    Val lay = F.call(bi::layer_get_id, lay::Cubes);
    Val d = F.me(v::backgroundstate) * Val(2) - Val(1);
    if (F.g(v::activeset) == Val(0)) {
        F.call(bi::layer_x, lay, F.call(bi::layer_get_x, lay) + d * Val(0.2));
        F.call(bi::layer_y, lay, F.call(bi::layer_get_y, lay) + d * Val(0.1));
    } else {
        F.call(bi::layer_x, lay, F.call(bi::layer_get_x, lay) + d * Val(0.3));
    }
    F.call(bi::layer_background_blend, F.call(bi::layer_background_get_id, lay),
           F.call(bi::merge_color, 8947848, k::c_white, F.me(v::backgroundstate)));

    if (F.script(krl_Script_menustate) == Val(0) && F.g(v::inputmethod) == Val(1) &&
        F.script(krl_Script_key_check, action::Tab, keystate::Released) && !F.script(krl_Script_transition_active) &&
        F.script(krl_Script_endlessUnlocked))
        F.script(krl_Script_toggle_endless, gs::b(!F.g(v::endlessmode)));
}

// End Step: the camera slides 64 pixels a step towards its target.
GS_EVENT(o_levelselect, EndStep) {
    if (F.g(v::camx) == F.me(v::camtarget)) return;
    Val s = F.g(v::camx) > F.me(v::camtarget) ? Val(-64) : Val(64);
    Val cam = F.me(bv::view_camera, 0);
    F.call(bi::camera_set_view_pos, cam, F.call(bi::camera_get_view_x, cam) + s, F.call(bi::camera_get_view_y, cam));
    F.g(v::camx) += s;
    for (int32_t object : widget_press::kCameraFollowers) {
        if (!F.call(bi::instance_exists, object)) continue;
        for (auto _ : F.with(object))
            F.me(bv::x) = gs::min(F, F.me(bv::xstart), F.me(bv::xstart) + F.g(v::camx));
    }
}

// The title emblem and the grey square behind the active mode button.
GS_EVENT(o_levelselect, Draw, 0) {
    if (F.g(v::ui) != Val(1)) return;
    const Val s = 0.5;
    const Val ox = F.call(bi::round, F.me(bv::sprite_width) * Val(-0.275));
    const Val oy = F.call(bi::round, F.me(bv::sprite_height) * Val(0.275));
    Val c = 0;
    if (F.g(v::completed)[24] != Val(-2)) c = 187;
    if (F.me(v::totalDifficultiesBeaten) >= Val(103)) c = 17920;
    const Val x = F.me(bv::x) + ox;
    const Val y = F.me(bv::y) + oy;
    const Val frame = F.me(bv::image_index);
    const Val bs = F.me(v::backgroundstate);
    gs::draw_sprite_ext(F, spr::spr_logo, frame, x, y, s, s, 0, c, bs);
    gs::draw_sprite_ext(F, spr::spr_logo, frame, x + Val(2), y + Val(2), s, s, 0, k::c_white, bs * Val(0.5));
    gs::draw_sprite_ext(F, spr::spr_logo, frame, x, y, s, s, 0, k::c_white, Val(1) - bs);
    gs::draw_sprite_ext(F, spr::spr_logo, frame, x + Val(2), y + Val(2), s, s, 0, c, (Val(1) - bs) * Val(0.5));

    // Mended: a room without both mode buttons stopped the game with the
    // engine's error each frame, reading the position of a button that is
    // not there; the highlight is then left out.
    if (!F.call(bi::instance_exists, obj::o_normalmode) || !F.call(bi::instance_exists, obj::o_endlessmode)) return;
    const Val nx = F.on(obj::o_normalmode).get(bv::x);
    const Val ny = F.on(obj::o_normalmode).get(bv::y);
    const Val ex = F.on(obj::o_endlessmode).get(bv::x);
    const Val ey = F.on(obj::o_endlessmode).get(bv::y);
    const Val hx = ex + (nx - ex) * bs;
    const Val hy = ey + (ny - ey) * bs;
    if (F.script(krl_Script_endlessUnlocked) && F.g(v::camx) == Val(0))
        F.call(bi::draw_roundrect_color, hx - Val(57), hy - Val(57), hx + Val(57), hy + Val(57), k::c_gray, k::c_gray, 0);
}

// P, in debug mode: rebuild the grid.
GS_EVENT(o_levelselect, KeyPress, 80) {
    if (F.g(v::debug)) F.call(bi::event_user, 1);
}

// User event 0: the build. For each occupied cell, the level's button or a
// locked cube, and the bridges out of a beaten level towards occupied
// neighbours, laid out isometrically.
GS_EVENT(o_levelselect, User, 0) {
    const Val x0 = 343;
    Val y0 = 316;
    if (F.g(v::activeset)) y0 -= Val(40);
    const Val grid = F.me(v::lvlset);
    for (Val i = 0; i != F.call(bi::ds_grid_width, grid); i += 1) {
        for (Val j = 0; j != F.call(bi::ds_grid_height, grid); j += 1) {
            Val level = F.call(bi::ds_grid_get, grid, i, j);
            if (level == Val(0)) continue;
            const Val x = x0 + Val(166) * i;
            const Val y = y0 + Val(166) * j - Val(83) * i;
            const bool unlocked = F.me(v::totalDifficultiesBeaten) >= F.g(v::unlockcondition)[level];
            bool reveal = F.g(v::completed)[level] == Val(-1);
            if (F.g(v::set_unlock_all)) reveal = false;
            const bool beaten = F.g(v::completed)[level] >= Val(-1);

            if (GridCell(F, grid, i + Val(1), j + Val(1)) != Val(0) && beaten && i < Val(6))
                Bridge(F, x + Val(106), y + Val(48), -2, obj::o_bridgey, reveal);

            if (unlocked || F.g(v::set_unlock_all)) {
                Val b = F.call(bi::instance_create_depth, x, y, 0, F.g(v::lvlselect)[level]);
                F.on(b).set(v::target, level);
                if (F.g(v::prevdiffcompleted) < F.g(v::unlockcondition)[level] && !F.g(v::set_unlock_all))
                    F.on(b).set(v::new_, 1);
                if (level == F.g(v::lastenteredroom) && F.me(v::forcemovefocus)) {
                    F.script(krl_Script_move_focus, b);
                    F.call(bi::show_debug_message, "Should have moved focus to level button.");
                    F.me(v::forcemovefocus) = 0;
                }
            } else {
                Val c = F.call(bi::instance_create_depth, x, y, 0, obj::o_levelsparent);
                F.on(c).set(v::locked, F.g(v::unlockcondition)[level] - F.me(v::totalDifficultiesBeaten));
            }

            if (GridCell(F, grid, i + Val(1), j) != Val(0) && beaten && i < Val(6))
                Bridge(F, x + Val(96), y - Val(48), -1, obj::o_bridgex, reveal);
            if (GridCell(F, grid, i, j + Val(1)) != Val(0) && beaten)
                Bridge(F, x, y + Val(78), -2, obj::o_bridgez, reveal);

            if (reveal && level != F.g(v::winlevel)) F.g(v::completed).at(level) = 0;
        }
    }
}

// User event 1: the rebuild, with the side, total and focus request kept.
GS_EVENT(o_levelselect, User, 1) {
    for (auto _ : F.with(obj::o_levelsparent)) {
        if (F.me(v::target) != Val(0) || F.me(bv::sprite_index) == Val(spr::spr_lockedcube))
            F.call(bi::instance_destroy);
    }
    F.call(bi::instance_destroy, obj::o_bridgex);
    F.call(bi::event_user, 0);
    for (auto _ : F.with(obj::o_focus)) F.me(bv::alarm, 0) = 1;
}
