// o_KESTRAVO: the game's one persistent controller (code/controller.def).
// Create sets up every global of the game; the other events fill the random
// list, keep the window in step (alarms 7, 9, 8, 10), play the music
// (alarm 11), follow the input method, leave a won puzzle, prepare each
// room, keep the mask surfaces, draw the caption and the heads-up display
// and answer the debug keys.
#include "game/identity/identity.h"
#include "game/library/blocked_keys.h"
#include "game/library/game_constants.h"

using gs::Val;

namespace {

constexpr int kRandomListSize = 50000;
constexpr int kRandomPerStep = 200;
// The most circles of the difficulty track and ticks of its ring that the
// display draws.
constexpr int kMaxTrackCircles = 64;
constexpr int kMaxRingTicks = 360;
// The most endless-play toggles a room start makes.
constexpr int kMaxToggles = 64;

constexpr int kGrey = k::c_gray;

// The room whose level table entries apply: the shuffle type in shuffle play.
Val LevelRoom(gs::Frame& F) {
    if (F.g(v::shufflemode)) return F.g(v::shuffletype);
    return F.me(bv::room);
}

bool Held(gs::Frame& F, const Val& key) { return static_cast<bool>(F.call(bi::keyboard_check, key)); }

bool PuzzleRunning(gs::Frame& F) {
    return F.g(v::debug) && F.call(bi::instance_exists, obj::o_controllerparent);
}

}  // namespace

GS_EVENT(o_KESTRAVO, PreCreate, 0) { F.call(bi::event_inherited); }

// Start-up: every global with its default, then key maps, the command line,
// the level table, the language and the saved settings, the first music.
GS_EVENT(o_KESTRAVO, Create, 0) {
    F.g(v::set_audio) = 1;
    F.g(v::debug) = 0;
    F.g(v::fartmode) = 0;
    F.g(v::inputmethod) = 0;
    F.script(krl_Script_key_basicmap);
    F.script(krl_Script_mapping_load);
    F.g(v::gamepad) = 1;
    F.g(v::darkmode) = 1;
    F.g(v::compatiblescale) = 0;
    F.script(krl_Script_handle_command_flags);

    F.g(v::set_musicvolume) = 0.7;
    F.g(v::set_sfxvolume) = 0.7;
    F.call(bi::audio_group_set_gain, agroup::Music, F.g(v::set_musicvolume), 0);
    F.call(bi::audio_group_set_gain, agroup::Sfx, F.g(v::set_sfxvolume), 0);
    F.call(bi::audio_group_load, agroup::Music);
    F.call(bi::audio_group_load, agroup::Sfx);

    F.g(v::set_unlock_all) = 0;
    F.g(v::set_cursor) = 1;
    F.g(v::savedseed) = -1;
    F.g(v::savedprev) = -1;

    F.call(bi::randomize);
    F.g(v::randomlist) = F.call(bi::ds_list_create);
    F.me(bv::alarm, 0) = 1;
    F.g(v::randompointer) = 0;

    F.g(v::level) = 1;
    F.g(v::points) = 0;
    F.g(v::won) = 0;
    F.script(krl_Script_disable_distractions);

    F.g(v::ui) = 1;
    F.g(v::showids) = 1;
    F.g(v::temphideids) = 0;
    F.g(v::diffmultiplier) = 1.25;
    F.g(v::diffjusttoggled) = -1;

    F.g(v::shaderssupported) = F.call(bi::shaders_are_supported);
    F.call(bi::show_debug_message, "Shaders supported: " + F.call(bi::string, F.g(v::shaderssupported)));
    F.g(v::prevrandom) = -1;

    F.me(bv::cursor_sprite) = spr::spr_cursor;
    F.call(bi::window_set_cursor, k::cr_none);
    F.call(bi::draw_set_circle_precision, 64);

    F.g(v::zoompercentage) = 0;
    F.g(v::clip_mask) = -1;
    F.g(v::flashlight_mask) = -1;
    F.g(v::circle_surface) = -1;
    F.g(v::circle_surface_dark) = -1;
    F.g(v::tri_pie_surface) = -1;
    F.g(v::square_pie_surface) = -1;

    F.g(v::pointstowin) = 25;
    F.g(v::pointsperhit) = 5;
    F.g(v::pointspermiss) = -1;

    F.g(v::levelset) = F.call(bi::ds_grid_create, 7, 6);
    F.g(v::altlevelset) = F.call(bi::ds_grid_create, 7, 6);
    for (Val x = 0; x < 7; ++x) {
        for (Val y = 0; y < 6; ++y) {
            F.call(bi::ds_grid_set, F.g(v::levelset), x, y, 0);
            F.call(bi::ds_grid_set, F.g(v::altlevelset), x, y, 0);
        }
    }
    F.g(v::activeset) = 0;
    F.g(v::prevdiffcompleted) = 0;
    F.g(v::endlessunlocked) = 10;
    F.g(v::side_b_unlocked) = 33;
    F.g(v::visited_side_b) = 0;
    F.script(krl_Script_initvalues);

    F.me(bv::image_alpha) = 0;
    F.g(v::shufflemode) = 0;
    F.g(v::shuffletype) = gk::noone;
    F.g(v::endlessmode) = 0;

    F.me(v::targetwidth) = 1280;
    F.me(v::targetheight) = 720;
    F.me(bv::alarm, 10) = 10;

    F.g(v::blink) = 0;
    F.g(v::cursorhover) = 0;
    F.g(v::brightness) = 0;
    F.call(bi::gpu_set_alphatestenable, 1);
    F.g(v::visitedsettings) = 0;
    F.g(v::visitedendless) = 0;

    F.script(krl_Script_load_translation);
    F.script(krl_Script_load);

    F.me(v::audioplay) = gk::noone;
    F.me(v::audioinst) = gk::noone;
    F.me(v::audionext) = gk::noone;
    F.script(krl_Script_scr_queuemusic, 0.1, 0);

    F.g(v::mouseEmitter) = F.call(bi::audio_emitter_create);
    F.call(bi::audio_listener_position, F.me(bv::room_width) / 2, F.me(bv::room_height) / 2, 0);
    F.call(bi::audio_listener_orientation, 0, 1, 0, 0, 0, 1);

    F.g(v::scale) = 1;
    F.g(v::minimumscale) = 0.75;
    F.g(v::minwidth) = F.me(v::targetwidth) * F.g(v::minimumscale);
    F.g(v::minheight) = F.me(v::targetheight) * F.g(v::minimumscale);
    if (F.g(v::compatiblescale)) {
        F.call(bi::window_set_min_width, 1280);
        F.call(bi::window_set_min_height, 720);
        F.call(bi::window_set_max_width, 1280);
        F.call(bi::window_set_max_height, 720);
    } else {
        F.call(bi::window_set_min_width, F.g(v::minwidth));
        F.call(bi::window_set_min_height, F.g(v::minheight));
    }

    F.g(v::camx) = 0;
    F.g(v::camy) = 0;
    F.g(v::prevroom) = 0;
    F.g(v::lastenteredroom) = 4;
    F.g(v::consecutivewins) = 0;
    F.g(v::infinitewins) = 0;
    F.g(v::difficultwins) = 0;

    F.g(v::anybuttonpressed) = 0;
    F.g(v::buttoncount) = 24;
    F.g(v::promptstodisplay) = 1;
    for (Val i = 0; i != F.g(v::buttoncount); ++i) {
        F.g(v::buttonspressed).at(i) = -1;
        F.g(v::prevbuttonspressed).at(i) = -1;
    }

    if (F.call(bi::instance_exists, obj::o_transition)) F.call(bi::instance_destroy, obj::o_transition);
}

// Ends the tester, stops every sound and goes back to the first room.
GS_EVENT(o_KESTRAVO, Destroy, 0) {
    F.call(bi::instance_destroy, obj::o_autoQA);
    F.call(bi::audio_stop_all);
    F.call(bi::room_goto, rm::Startup);
}

// The random list grows by 200 values a step until it holds 50,000.
GS_EVENT(o_KESTRAVO, Alarm, 0) {
    const Val size = F.call(bi::ds_list_size, F.g(v::randomlist));
    for (Val i = size; i != size + kRandomPerStep; ++i)
        F.call(bi::ds_list_set, F.g(v::randomlist), i, F.call(bi::random, 1));
    if (size < kRandomListSize - kRandomPerStep) F.me(bv::alarm, 0) = 1;
}

// Window size correction: never below the minimum size.
GS_EVENT(o_KESTRAVO, Alarm, 7) {
    if (F.script(krl_Script_inbrowser) || F.g(v::compatiblescale)) {
        F.call(bi::instance_destroy, obj::o_softtransition);
        return;
    }
    Val nw = F.call(bi::round, F.call(bi::window_get_width));
    Val nh = F.call(bi::round, F.call(bi::window_get_height));
    if (nw < F.g(v::minwidth)) nw = F.g(v::minwidth);
    if (nh < F.g(v::minheight)) nh = F.g(v::minheight);
    F.call(bi::show_debug_message,
           "Corrected resolution to " + F.call(bi::string, nw) + "x" + F.call(bi::string, nh));
    F.call(bi::window_set_size, nw, nh);
    F.me(v::targetwidth) = nw;
    F.me(v::targetheight) = nh;
    F.script(krl_Script_rescale_ui);
    F.me(bv::alarm, 9) = 3;
}

// Zoom and camera: the base area centred in view 0, enlarged by the zoom
// scale and moved by the camera offset.
GS_EVENT(o_KESTRAVO, Alarm, 9) {
    if (F.call(bi::window_get_width) < 100 || F.call(bi::window_get_height) < 100) {
        F.me(bv::alarm, 9) = 1;
        return;
    }
    const Val cam = F.me(bv::view_camera, 0);
    const Val s = F.script(krl_Script_calculate_zoomscale, F.g(v::zoompercentage));
    const Val ww = F.call(bi::round, F.call(bi::window_get_width));
    const Val wh = F.call(bi::round, F.call(bi::window_get_height));
    F.call(bi::camera_set_view_size, cam, ww / s, wh / s);
    F.call(bi::camera_set_view_pos, cam, F.call(bi::round, -(ww / s - 1280) / 2) + F.g(v::camx),
           F.call(bi::round, -(wh / s - 720) / 2) + F.g(v::camy));
    F.g(v::scale) = s;
    F.script(krl_Script_rescale_ui);
    F.me(bv::alarm, 8) = 5;
}

// The application surface follows the settled window size.
GS_EVENT(o_KESTRAVO, Alarm, 8) {
    const Val app = F.me(bv::application_surface);
    if (F.call(bi::surface_exists, app))
        F.call(bi::surface_resize, app, F.call(bi::round, F.me(v::targetwidth)),
               F.call(bi::round, F.me(v::targetheight)));
    F.script(krl_Script_rescale_ui);
    F.call(bi::instance_destroy, obj::o_softtransition);
    F.me(bv::alarm, 10) = 3;
}

// Resolution change detection, every 10 steps: a window that no longer
// matches the application surface starts the chain again.
GS_EVENT(o_KESTRAVO, Alarm, 10) {
    if (F.g(v::compatiblescale)) return;
    const Val app = F.me(bv::application_surface);
    const Val ww = F.call(bi::round, F.call(bi::window_get_width));
    const Val sw = F.call(bi::round, F.call(bi::surface_get_width, app));
    const Val wh = F.call(bi::round, F.call(bi::window_get_height));
    const Val sh = F.call(bi::round, F.call(bi::surface_get_height, app));
    if ((ww != sw || wh != sh) && ww != 0 && wh != 0 && !F.call(bi::os_is_paused)) {
        F.call(bi::show_debug_message, "Resolution change detected: " + F.call(bi::string, ww) + "x" +
                                           F.call(bi::string, wh) + " new, " + F.call(bi::string, sw) + "x" +
                                           F.call(bi::string, sh) + "old");
        F.script(krl_Script_overwrite_scale, 5);
    } else {
        F.me(bv::alarm, 10) = 10;
    }
}

// The queued track starts, fading in over 5 seconds.
GS_EVENT(o_KESTRAVO, Alarm, 11) {
    F.call(bi::audio_stop_sound, F.me(v::audioinst));
    F.me(v::audioplay) = F.me(v::audionext);
    F.me(v::audionext) = gk::noone;
    F.me(v::audioinst) = F.call(bi::audio_play_sound, F.me(v::audioplay), 1, 0);
    F.call(bi::audio_sound_gain, F.me(v::audioinst), 0, 0);
    F.call(bi::audio_sound_gain, F.me(v::audioinst), 1, 5000);
}

// Begin Step: gamepad state, the prompt sheet, the focus manager and the
// input method (the mouse is tested first; one switch a step at most).
GS_EVENT(o_KESTRAVO, BeginStep) {
    F.script(krl_Script_update_controller_state);
    // Mended: a key held through a clear of the input acted again when let
    // go; key_check passes such keys over, and here they are freed once let
    // go (blocked_keys.h).
    gk::UpdateBlockedKeys(F);
    const bool anyKey = Held(F, k::vk_anykey);
    const bool anyButton = static_cast<bool>(F.g(v::anybuttonpressed));
    if (anyButton && !anyKey && F.g(v::promptstodisplay) != 1)
        F.g(v::promptstodisplay) = 1;
    else if (!anyButton && anyKey && F.g(v::promptstodisplay) != 0)
        F.g(v::promptstodisplay) = 0;

    if (!F.call(bi::instance_exists, obj::o_focus)) {
        F.call(bi::instance_create_depth, F.me(bv::room_width) / 2, F.me(bv::room_height) / 2,
               F.me(bv::depth) - 1000, obj::o_focus);
    } else if (F.g(v::inputmethod) != 0 && gk::MouseButton(F, k::mb_any, 1) > 0.5) {
        F.script(krl_Script_input_mouse);
    } else if (F.g(v::inputmethod) != 1 && F.script(krl_Script_anykey_check) > 0.5) {
        F.script(krl_Script_input_keys);
    }
}

// A left press on nothing (and not on a won puzzle): a click and a ripple.
GS_EVENT(o_KESTRAVO, GlobalLeftPressed) {
    if (F.g(v::cursorhover) == 0 && !F.g(v::won)) {
        F.script(krl_Script_sound_pitch, snd::snd_click, -1, F.call(bi::random_range, 0.9, 1.1), 1);
        F.call(bi::instance_create_depth, F.me(bv::mouse_x), F.me(bv::mouse_y), -100, obj::o_ripple);
    }
}

// Step: sound follows the pointer and the view, the blink phase, leaving a
// won puzzle, the tint fade, the next music track, the debug overlay.
GS_EVENT(o_KESTRAVO, Step, 0) {
    F.call(bi::audio_emitter_position, F.g(v::mouseEmitter), F.me(bv::mouse_x), F.me(bv::mouse_y), 0);
    const Val cam = F.me(bv::view_camera, 0);
    const Val x0 = F.call(bi::camera_get_view_x, cam);
    const Val y0 = F.call(bi::camera_get_view_y, cam);
    const Val w = F.call(bi::camera_get_view_width, cam);
    const Val h = F.call(bi::camera_get_view_height, cam);
    F.call(bi::audio_listener_position, x0 + w / 2, y0 + h / 2, 0);

    F.g(v::blink) += 0.01;
    if (F.g(v::blink) >= 1) F.g(v::blink) -= 1;

    bool c = gk::MouseButton(F, k::mb_left, 2) > 0.5;
    if (!c) c = F.script(krl_Script_anykey_check, 2) > 0.5;
    if (c && F.g(v::won) && !F.script(krl_Script_transition_active) && !F.script(krl_Script_is_autoplaying)) {
        const Val t = F.call(bi::instance_create_depth, 0, 0, -10, obj::o_transition);
        if (F.g(v::shufflemode)) F.on(t).set(v::target, trans::ShuffleNext);
        if (F.g(v::points) >= F.g(v::pointstowin)) {
            F.on(t).set(v::freeze, 60);
            F.on(t).set(v::leveluplogic, 1);
            const Val r = LevelRoom(F);
            if (F.g(v::level) >= F.g(v::difficulties)[r]) {
                F.on(t).set(v::freeze, 90);
                F.on(t).set(v::target, rm::LevelSelect);
                F.call(bi::show_debug_message, "Shufflemode: " + F.call(bi::string, F.g(v::shufflemode)) +
                                                   ", Shuffletype: " + F.call(bi::string, F.g(v::shuffletype)));
                if (F.g(v::shufflemode) == 1 && F.g(v::shuffletype) == rm::UltimateShuffle) F.on(t).set(v::target, trans::Credits);
                if (r == rm::Tutorial) F.on(t).set(v::showdevname, 1);
                F.script(krl_Script_scr_queuemusic, 1.5, 0);
                if (F.call(bi::instance_exists, obj::o_gifrecord)) F.call(bi::instance_destroy, obj::o_gifrecord);
                F.g(v::completed).at(r) = -1;
                F.g(v::progress).at(r) = 0;
                F.script(krl_Script_achievement, F.call(bi::room_get_name, r));
            } else {
                F.script(krl_Script_input_clear);
                F.on(t).set(v::promptcontinue, 1);
                F.call(bi::instance_create_depth, -4, 80, -10000, obj::o_difficultyslider);
                F.call(bi::instance_create_depth, F.me(bv::room_width) / 2 + 300, F.me(bv::room_height) - 150 - 280,
                       -10000, obj::o_promptcontinue);
                F.call(bi::instance_create_depth, F.me(bv::room_width) / 2 + 130, F.me(bv::room_height) - 150 - 280,
                       -10000, obj::o_prompttakebreak);
                if (F.call(bi::instance_exists, obj::o_gifrecord)) F.call(bi::instance_destroy, obj::o_gifrecord);
            }
        }
        F.script(krl_Script_save);
    }

    if (F.me(bv::image_alpha) >= 0) {
        F.me(bv::image_alpha) -= 0.0075;
        if (F.me(bv::image_alpha) < 0) F.me(bv::image_alpha) = 0;
    }

    if (F.me(v::audioinst) != gk::noone && F.me(v::audionext) == gk::noone) {
        const Val position = F.call(bi::audio_sound_get_track_position, F.me(v::audioinst));
        const Val length = F.call(bi::audio_sound_length, F.me(v::audioinst));
        // Mended: with sound switched off ("-noaudio") both queries give
        // undefined, and adding 6 to undefined is a runtime error every step.
        const bool known = !F.call(bi::is_undefined, position) && !F.call(bi::is_undefined, length);
        if (known && position + 6 > length) F.script(krl_Script_scr_queuemusic, 5);
    }

    if (F.g(v::debug))
        F.call(bi::show_debug_overlay, F.call(bi::keyboard_check, k::vk_home));
    else
        F.call(bi::show_debug_overlay, 0);
}

// Game End: silence.
GS_EVENT(o_KESTRAVO, GameEnd) { F.call(bi::audio_stop_all); }

// Room Start: the camera stage, the back button and endless toggles of
// puzzle rooms, the interface back on, the distraction of the ultimate
// shuffle, no tint.
GS_EVENT(o_KESTRAVO, RoomStart) {
    const Val room = F.me(bv::room);
    F.call(bi::show_debug_message, "STARTING ROOM: " + F.call(bi::room_get_name, room) + " " +
                                       F.call(bi::string, F.g(v::randompointer)));
    if (!F.script(krl_Script_inbrowser)) F.me(bv::alarm, 9) = 1;

    if (room != rm::Startup && room != rm::LevelSelect && room != rm::KeyMap && room != rm::EndScreen) {
        F.call(bi::instance_create_depth, F.me(bv::x), F.me(bv::y), F.me(bv::depth), obj::o_backbutton);
        if (F.g(v::endlessmode) && !F.script(krl_Script_is_autoplaying)) {
            Val n = F.g(v::difficulties)[room] - 1;
            if (F.g(v::shufflemode)) n = 5;
            // Mended: the toggles were made while i differed from n, which
            // never ends for a count that is not a whole number of at least 0.
            for (Val i = 0; i < n && i < kMaxToggles; ++i) {
                const Val b = F.call(bi::instance_create_depth, 35, 0, F.me(bv::depth), obj::o_difficultytoggle);
                F.on(b).set(v::diff, i);
            }
            const Val first = F.call(bi::instance_find, obj::o_difficultytoggle, 0);
            const Val last = F.call(bi::instance_find, obj::o_difficultytoggle, n - 1);
            F.on(first).set(v::downoverwrite, last);
            F.on(last).set(v::upoverwrite, first);
        }
    }

    if (!F.script(krl_Script_is_autoplaying)) {
        F.g(v::temphideids) = 0;
        F.g(v::ui) = 1;
    }

    if (F.g(v::shufflemode) && F.g(v::shuffletype) == rm::UltimateShuffle && room != rm::EndScreen) {
        Val d = F.g(v::level);
        if (F.g(v::endlessmode)) {
            if (F.g(v::distractions)[4])
                d = F.script(krl_Script_sirandom_range, 1, 5);
            else
                d = -1;
        }
        if (d == 1) {
            if (F.call(bi::instance_number, obj::o_movingring) > 0) F.call(bi::instance_destroy, obj::o_movingring);
            const Val lay = F.call(bi::layer_create, -1000, "TEMP_LAYER_RINGS");
            for (int ring = 0; ring < 2; ++ring) {
                const Val r = F.call(bi::instance_create_layer, 800, 400, lay, obj::o_movingring);
                F.on(r).set(bv::visible, 1);
            }
        } else if (d == 2) {
            F.call(bi::instance_create_depth, 0, 0, -1000, obj::o_blockerorb);
        } else if (d == 3) {
            const Val lay = F.call(bi::layer_create, -1000, "TEMP_LAYER_FLASHLIGHT");
            const Val f = F.call(bi::instance_create_layer, 800, 400, lay, obj::o_flashlight);
            F.on(f).set(bv::visible, 1);
        } else if (d == 4) {
            F.call(bi::instance_create_depth, 0, 0, 0, obj::o_jailbars);
        } else if (d == 5) {
            F.call(bi::instance_create_depth, 0, 0, 0, obj::o_difftoggler);
        }
    }

    F.me(bv::image_alpha) = 0;
}

// Room End: the random position kept for a replay, the camera offset reset,
// the room left remembered.
GS_EVENT(o_KESTRAVO, RoomEnd) {
    F.call(bi::show_debug_message, "ENDING ROOM: " + F.call(bi::room_get_name, F.me(bv::room)) + " " +
                                       F.call(bi::string, F.g(v::randompointer)));
    F.g(v::savedseed) = F.g(v::randompointer);
    F.g(v::savedprev) = F.g(v::prevrandom);
    F.g(v::camx) = 0;
    F.g(v::camy) = 0;
    F.g(v::prevroom) = F.me(bv::room);
}

// Save-Load: a finished audio-group load is logged.
GS_EVENT(o_KESTRAVO, AsyncSaveLoad) {
    const Val map = F.me(bv::async_load);
    if (F.call(bi::ds_map_find_value, map, "type") == Val("audiogroup_load"))
        F.call(bi::show_debug_message, "Successfully loaded audio group " +
                                           F.call(bi::string, F.call(bi::ds_map_find_value, map, "group_id")));
}

// Draw Begin: each mask surface that is missing is made and drawn once.
GS_EVENT(o_KESTRAVO, DrawBegin) {
    if (!F.g(v::shaderssupported)) return;
    gs::draw_set_alpha(F, 1);

    if (!F.call(bi::surface_exists, F.g(v::clip_mask))) {
        const Val w = 256, h = 256;
        F.g(v::clip_mask) = F.call(bi::surface_create, w, h);
        const Val colour = F.call(bi::draw_get_colour);
        gs::surface_set_target(F, F.g(v::clip_mask));
        F.call(bi::draw_clear_alpha, k::c_white, 0);
        gs::draw_set_colour(F, k::c_white);
        const Val hw = 60.5, hh = 66;
        const Val cx = w / 2, cy = h / 2;
        gs::draw_rectangle(F, cx - hw, cy - hh, cx + hw, cy + hh, 0);
        F.call(bi::gpu_set_blendmode, k::bm_subtract);
        const Val lx = 60, ly = 30;
        F.script(krl_Script_draw_tri, cx + hw, cy - hh - 1, -lx, ly, 0);
        F.script(krl_Script_draw_tri, cx - hw - 1, cy - hh - 1, lx, ly, 0);
        F.script(krl_Script_draw_tri, cx + hw, cy + hh, -lx, -ly, 0);
        F.script(krl_Script_draw_tri, cx - hw - 1, cy + hh, lx, -ly, 0);
        gs::draw_rectangle(F, cx - hw - 1, cy + hh, cx + hw + 1, cy + hh + 5, 0);
        F.call(bi::gpu_set_blendmode, k::bm_normal);
        gs::surface_reset_target(F);
        gs::draw_set_colour(F, colour);
    }

    if (!F.call(bi::surface_exists, F.g(v::flashlight_mask))) {
        const Val w = 1024, h = w;
        F.g(v::flashlight_mask) = F.call(bi::surface_create, w, h);
        gs::surface_set_target(F, F.g(v::flashlight_mask));
        gs::draw_set_colour(F, k::c_white);
        gs::draw_set_alpha(F, 1);
        F.script(krl_Script_shadermode, 1);
        const Val cx = w * 0.5, cy = h * 0.5;
        const Val r = F.call(bi::sprite_get_height, spr::spr_flashlightspot) * 0.5;
        F.call(bi::draw_clear_alpha, k::c_white, 0);
        gs::draw_sprite(F, spr::spr_flashlightspot, 0, cx, cy);
        gs::draw_rectangle(F, 0, 0, cx - r, h, 0);
        gs::draw_rectangle(F, cx + r, 0, w, h, 0);
        gs::draw_rectangle(F, cx - r, 0, cx + r, cy - r, 0);
        gs::draw_rectangle(F, cx - r, cy + r, cx + r, h, 0);
        gs::surface_reset_target(F);
    }

    for (int dark = 0; dark < 2; ++dark) {
        const gs::GameVar ring = dark ? v::circle_surface_dark : v::circle_surface;
        if (F.call(bi::surface_exists, F.g(ring))) continue;
        const Val colour = dark ? Val(k::c_white) : Val(k::c_black);
        const Val w = 256, h = 256;
        F.g(ring) = F.call(bi::surface_create, w, h);
        gs::surface_set_target(F, F.g(ring));
        if (dark) F.call(bi::draw_clear_alpha, k::c_white, 0);
        F.script(krl_Script_shadermode, 0);
        gs::draw_set_colour(F, colour);
        const Val r = 75;
        F.call(bi::draw_circle, w * 0.5, h * 0.5, r + 3, 0);
        F.call(bi::gpu_set_blendmode, k::bm_subtract);
        F.call(bi::draw_circle, w * 0.5, h * 0.5, r, 0);
        gs::draw_set_colour(F, colour);
        F.call(bi::gpu_set_blendmode, k::bm_normal);
        gs::surface_reset_target(F);
    }
}

// Draw GUI: the draw state for the GUI pass and the window caption (with a
// line of diagnostics in debug mode), pushed only when it changed.
GS_EVENT(o_KESTRAVO, DrawGui) {
    gs::draw_set_alpha(F, 1);
    Val caption = "Quevora";
    if (F.g(v::debug)) {
        const Val app = F.me(bv::application_surface);
        caption = caption + " - W: " + F.call(bi::string, F.call(bi::window_get_width)) + "x" +
                  F.call(bi::string, F.call(bi::window_get_height));
        caption = caption + " - S: " + F.call(bi::string, F.call(bi::surface_get_width, app)) + "x" +
                  F.call(bi::string, F.call(bi::surface_get_height, app));
        caption = caption + " - D: " + F.call(bi::string, F.call(bi::display_get_width)) + "x" +
                  F.call(bi::string, F.call(bi::display_get_height));
        caption = caption + " - x" + F.call(bi::string, F.g(v::scale));
        // Mended: with sound switched off ("-noaudio") the track's name is
        // undefined, and joining it to the caption was a fatal error in every
        // frame of debug mode; it is written as text.
        caption = caption + " - " + F.call(bi::room_get_name, F.me(bv::room)) + "/" +
                  F.call(bi::string, F.me(bv::instance_count)) + " - " + F.call(bi::os_get_language) + "/" +
                  F.call(bi::os_get_region) + " - " +
                  F.call(bi::string, F.call(bi::audio_get_name, F.me(v::audioplay)));
        caption = caption + " - ";
        const Val flags = F.g(v::distractions);
        for (Val i = 0; i < F.call(bi::array_length_1d, flags); ++i) {
            if (flags[i])
                caption = caption + "*";
            else
                caption = caption + ".";
        }
        caption = caption + " - Seed: " + F.call(bi::string, F.call(bi::random_get_seed)) + ":" +
                  F.call(bi::string, F.g(v::randompointer)) + " - Prev: " + F.call(bi::string, F.g(v::prevrandom)) +
                  "(" + F.call(bi::string, F.g(v::savedprev)) + ")";
        caption = caption + "- fps: " + F.call(bi::string, F.me(bv::fps)) + "/" +
                  F.call(bi::string, F.call(bi::round, F.me(bv::fps_real)));
    }
    if (F.call(bi::window_get_caption) != caption) F.call(bi::window_set_caption, caption);
    F.script(krl_Script_shadermode, 1);
    gs::draw_set_colour(F, k::c_black);
    F.call(bi::draw_set_font, fnt::fnt_body);
    F.call(bi::draw_set_halign, k::fa_left);
}

// Draw GUI End: the difficulty track (or the endless marker) with the
// multiplier badge while the display is on; F6 in debug mode saves a
// screenshot.
GS_EVENT(o_KESTRAVO, DrawGuiEnd) {
    if (F.g(v::ui)) {
        F.script(krl_Script_shadermode, 0);
        const Val app = F.me(bv::application_surface);
        const Val w = F.call(bi::surface_get_width, app);
        const Val h = F.call(bi::surface_get_height, app);
        const Val lvl = LevelRoom(F);
        const Val room = F.me(bv::room);
        bool badge = false;
        if (!F.g(v::endlessmode) && room != rm::Tutorial && room != rm::EndScreen) {
            F.script(krl_Script_shadermode, 0);
            const Val d = F.g(v::difficulties)[lvl];
            gs::draw_set_alpha(F, 1);
            if (!F.call(bi::is_undefined, d) && d >= 1) {
                const Val ytop = h * 0.5 - ((d - 1) * 50) * 0.5;
                const Val lv = F.g(v::level), pts = F.g(v::points), ptw = F.g(v::pointstowin);
                const Val cx = w - 40;
                // Mended: the track drew one circle per difficulty however many
                // there were; an odd count is drawn up to what fits.
                for (Val i = 0; i < d && i < kMaxTrackCircles; ++i) {
                    const Val cy = ytop + i * 50;
                    const Val kd = i + 1;
                    if (kd > lv) {
                        F.call(bi::draw_circle_color, cx, cy, 15, k::c_black, k::c_black, 0);
                        F.call(bi::draw_circle_color, cx, cy, 15, kGrey, kGrey, 1);
                    } else if (kd < lv) {
                        F.call(bi::draw_circle_color, cx, cy, 20, kGrey, kGrey, 0);
                    } else {
                        const Val c1 =
                            F.call(bi::merge_color, kGrey, F.me(bv::image_blend), F.me(bv::image_alpha) * 0.4);
                        const Val c2 =
                            F.call(bi::merge_color, k::c_black, F.me(bv::image_blend), gs::min(F, 0.6, F.me(bv::image_alpha)));
                        F.call(bi::draw_circle_color, cx, cy, 25, c1, c1, 0);
                        F.script(krl_Script_draw_pie, cx + 1, cy + 1, ptw - pts, ptw, c2, 23, 1);
                        const Val n = F.call(bi::round, ptw / F.g(v::pointsperhit));
                        // Mended: a points-per-hit of 0 or less made the tick
                        // count endless or meaningless; ticks are drawn only for
                        // a whole count, and at most a full circle of them.
                        for (Val j = 0; j < n && j < kMaxRingTicks; ++j) {
                            F.me(v::ang) = j / n * 2 * Val(gk::pi) - 22.3;
                            const Val ca = gs::cos(F, F.me(v::ang));
                            const Val sa = F.call(bi::sin, F.me(v::ang));
                            F.call(bi::draw_line_color, cx + F.me(bv::x) + ca * 25 * 0.7,
                                   cy + F.me(bv::y) - sa * 25 * 0.7, cx + F.me(bv::x) + ca * 25,
                                   cy + F.me(bv::y) - sa * 25, c1, c1);
                        }
                        const Val label =
                            F.call(bi::string, gs::min(F, F.call(bi::round, pts / ptw * 100), 100)) + "%";
                        F.call(bi::draw_set_halign, k::fa_center);
                        F.call(bi::draw_set_valign, k::fa_top);
                        F.call(bi::draw_set_font, fnt::fnt_label);
                        F.script(krl_Script_shadermode, 1);
                        F.script(krl_Script_drawtxtoutline, cx + 1, cy + 10, label, k::c_white);
                        gs::draw_set_colour(F, k::c_black);
                        F.call(bi::draw_text, cx + 1, cy + 1 + 10, label);
                        F.script(krl_Script_shadermode, 0);
                        F.call(bi::draw_set_font, fnt::fnt_body);
                        F.call(bi::draw_set_halign, k::fa_left);
                    }
                }
                F.script(krl_Script_shadermode, 1);
                badge = true;
            }
        } else if (F.g(v::endlessmode) && lvl != rm::LevelSelect && lvl != rm::KeyMap) {
            F.script(krl_Script_shadermode, 1);
            gs::draw_sprite(F, spr::spr_endlessmarker, 1, F.call(bi::round, w - 43), F.call(bi::round, h * 0.5));
            badge = true;
        }
        if (badge) {
            if (F.g(v::diffmultiplier) < 1.1)
                gs::draw_sprite_ext(F, spr::spr_multiplierbadge, 0, w - 40 + 1, h - 40, 1, 1, 0, k::c_white, 1);
            else if (F.g(v::diffmultiplier) > 1.4)
                gs::draw_sprite_ext(F, spr::spr_multiplierbadge, 2, w - 40 + 1, h - 40, 1, 1, 0, k::c_white, 1);
        }
        F.script(krl_Script_shadermode, 1);
    }

    if (F.call(bi::keyboard_check_pressed, k::vk_f6) && F.g(v::debug) && !F.script(krl_Script_inbrowser)) {
        const Val stamp = F.call(bi::string, F.me(bv::current_hour)) + "-" +
                          F.call(bi::string, F.me(bv::current_minute)) + "-" +
                          F.call(bi::string, F.me(bv::current_second)) + "_" +
                          F.call(bi::string, F.me(bv::current_day)) + "-" +
                          F.call(bi::string, F.me(bv::current_month)) + "-" +
                          F.call(bi::string, F.me(bv::current_year));
        F.call(bi::screen_save, "/Screenshots/" + stamp + ".png");
    }
}

// Insert: figure numbers on or off.
GS_EVENT(o_KESTRAVO, KeyPress, 45) {
    if (!F.g(v::debug)) return;
    F.g(v::showids) = gs::b(!F.g(v::showids));
}

namespace {
// Digit keys 1 to 5: one distraction flag; without Ctrl the room restarts.
void ToggleDistraction(gs::Frame& F, int index) {
    if (!PuzzleRunning(F)) return;
    F.g(v::won) = 0;
    F.g(v::distractions).at(index) = gs::b(!F.g(v::distractions)[index]);
    if (!Held(F, k::vk_control)) {
        F.g(v::cursorhover) = 0;
        F.call(bi::room_restart);
    }
}
}  // namespace

GS_EVENT(o_KESTRAVO, KeyPress, 49) { ToggleDistraction(F, 0); }
GS_EVENT(o_KESTRAVO, KeyPress, 50) { ToggleDistraction(F, 1); }
GS_EVENT(o_KESTRAVO, KeyPress, 51) { ToggleDistraction(F, 2); }
GS_EVENT(o_KESTRAVO, KeyPress, 52) { ToggleDistraction(F, 3); }
GS_EVENT(o_KESTRAVO, KeyPress, 53) { ToggleDistraction(F, 4); }

// Digit 6: the distraction toggler fires next step (or one is made).
GS_EVENT(o_KESTRAVO, KeyPress, 54) {
    if (!PuzzleRunning(F)) return;
    if (F.call(bi::instance_exists, obj::o_difftoggler)) {
        for (auto _ : F.with(obj::o_difftoggler)) F.me(bv::alarm, 0) = 1;
    } else {
        F.call(bi::instance_create_depth, 0, 0, 0, obj::o_difftoggler);
    }
}

// Digit 7: one more flashlight.
GS_EVENT(o_KESTRAVO, KeyPress, 55) {
    if (!PuzzleRunning(F)) return;
    F.call(bi::instance_create_depth, 0, 0, 0, obj::o_flashlight);
}

// Numpad plus: the next difficulty (the test is for inequality).
GS_EVENT(o_KESTRAVO, KeyPress, 107) {
    if (!PuzzleRunning(F)) return;
    if (F.script(krl_Script_is_autoplaying)) return;
    const Val r = LevelRoom(F);
    if (F.g(v::difficulties)[r] != F.g(v::level) && !F.script(krl_Script_transition_active)) {
        F.g(v::level) += 1;
        F.g(v::points) = 0;
        F.g(v::won) = 0;
        F.call(bi::instance_create_depth, F.me(bv::x), F.me(bv::y), F.me(bv::depth), obj::o_transition);
    }
}

// Numpad minus: the previous difficulty.
GS_EVENT(o_KESTRAVO, KeyPress, 109) {
    if (!PuzzleRunning(F)) return;
    if (F.script(krl_Script_is_autoplaying)) return;
    if (F.g(v::level) != 1 && !F.script(krl_Script_transition_active)) {
        F.g(v::level) -= 1;
        F.g(v::points) = 0;
        F.g(v::won) = 0;
        F.call(bi::instance_create_depth, F.me(bv::x), F.me(bv::y), F.me(bv::depth), obj::o_transition);
    }
}

// F2: with Ctrl the puzzle again from its saved random position, otherwise
// a new one (the next shuffle level in shuffle play).
GS_EVENT(o_KESTRAVO, KeyPress, 113) {
    if (!F.g(v::debug)) return;
    F.g(v::won) = 0;
    if (Held(F, k::vk_control)) {
        F.g(v::randompointer) = F.g(v::savedseed);
        F.g(v::prevrandom) = F.g(v::savedprev);
        F.script(krl_Script_removecursorhover, 1);
        F.call(bi::room_restart);
    } else {
        const Val t = F.call(bi::instance_create_depth, F.me(bv::x), F.me(bv::y), F.me(bv::depth), obj::o_transition);
        if (F.g(v::shufflemode)) F.on(t).set(v::target, F.script(krl_Script_chooseshufflelevel, F.g(v::shuffletype)));
    }
}

// F4 with F3 held: debug mode on or off (off shows the display again).
GS_EVENT(o_KESTRAVO, KeyPress, 115) {
    if (!Held(F, k::vk_f3)) return;
    F.g(v::debug) = gs::b(!F.g(v::debug));
    if (!F.g(v::debug)) F.g(v::ui) = 1;
}

// F5 with F4 held: reset (the controller goes; its Destroy returns to the
// first room).
GS_EVENT(o_KESTRAVO, KeyPress, 116) {
    if (!Held(F, k::vk_f4)) return;
    F.call(bi::instance_destroy);
}

// F7: stop the tester, or start it (Ctrl: GIFs; Shift in a puzzle: one GIF)
// after a question.
GS_EVENT(o_KESTRAVO, KeyPress, 118) {
    if (!F.g(v::debug)) return;
    if (F.script(krl_Script_is_autoplaying)) {
        F.call(bi::instance_destroy, obj::o_autoQA);
        F.call(bi::show_debug_message, "Debug mode OFF (manually canceled)");
        return;
    }
    Val message = "Starting autoQA. This mode is NOT epilepsy friendly and can be LOUD. Proceed?";
    Val gif = 0, once = 0;
    if (Held(F, k::vk_control)) {
        gif = 1;
        message = "Starting GIF recording. This will save a lot of large files to your drive. Proceed?";
    }
    if (Held(F, k::vk_shift) && F.me(bv::room) != rm::Startup && F.me(bv::room) != rm::LevelSelect) {
        gif = 1;
        once = 1;
        message = "Recording one GIF for this puzzle and solution. Proceed?";
    }
    if (F.call(bi::show_question, message)) {
        const Val q = F.call(bi::instance_create_depth, F.me(bv::x), F.me(bv::y), 0, obj::o_autoQA);
        F.on(q).set(v::gifrecord, gif);
        F.on(q).set(v::recordonce, once);
        F.call(bi::show_debug_message, "Debug mode ON");
    }
}

// F8: the key-map room, with Ctrl the end screen.
GS_EVENT(o_KESTRAVO, KeyPress, 119) {
    if (!F.g(v::debug)) return;
    if (Held(F, k::vk_control))
        F.call(bi::room_goto, rm::EndScreen);
    else
        F.call(bi::room_goto, rm::KeyMap);
}

// F9: dark mode on or off (not saved) and the room again.
GS_EVENT(o_KESTRAVO, KeyPress, 120) {
    if (!F.g(v::debug)) return;
    F.g(v::darkmode) = gs::b(!F.g(v::darkmode));
    F.call(bi::room_restart);
}

// F10: delete the save file after a question.
GS_EVENT(o_KESTRAVO, KeyPress, 121) {
    if (!F.g(v::debug)) return;
    if (F.call(bi::show_question, "Going to delete save file and settings. Proceed?"))
        F.script(krl_Script_delete_save_file);
}

// Key code 122: fullscreen on or off; back in a window the game is saved.
GS_EVENT(o_KESTRAVO, KeyPress, 122) {
    if (!F.g(v::debug)) return;
    F.script(krl_Script_toggle_fullscreen);
    if (!F.call(bi::window_get_fullscreen)) F.script(krl_Script_save);
}

// Key code 123: the heads-up display on or off.
GS_EVENT(o_KESTRAVO, KeyPress, 123) {
    if (!F.g(v::debug)) return;
    F.g(v::ui) = gs::b(!F.g(v::ui));
}
