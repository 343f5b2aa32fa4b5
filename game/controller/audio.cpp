// Audio settings, the music queue and the interface sounds, and the cursor
// setting (code/controller.def). Audio group 1 holds the music, group 2 the
// effects; the controller keeps the music state in audioplay (track now
// playing), audioinst (its voice) and audionext (queued track, -4 none).
#include "game/identity/identity.h"
#include "game/library/game_constants.h"

using gs::Val;

// apply_music(volume): the music group's gain, clamped to [0, 1], at once.
GS_SCRIPT(apply_music) { F.call(bi::audio_group_set_gain, agroup::Music, F.call(bi::clamp, F.arg(0), 0, 1), 0); }

// apply_sfx(volume): the effects group's gain, clamped to [0, 1], at once.
GS_SCRIPT(apply_sfx) { F.call(bi::audio_group_set_gain, agroup::Sfx, F.call(bi::clamp, F.arg(0), 0, 1), 0); }

// The same as apply_sfx; nothing calls it.
GS_SCRIPT(apply_bright) { F.call(bi::audio_group_set_gain, agroup::Sfx, F.call(bi::clamp, F.arg(0), 0, 1), 0); }

// The master gain from the sound-on setting.
GS_SCRIPT(apply_mute) {
    if (F.g(v::set_audio))
        F.call(bi::audio_master_gain, 1);
    else
        F.call(bi::audio_master_gain, 0);
}

// The game's pointer sprites or the system cursor under mouse controls (the
// hand while something is hovered); no pointer under focus controls.
GS_SCRIPT(apply_cursor) {
    if (F.g(v::inputmethod) == 0) {
        if (F.g(v::set_cursor)) {
            F.me(bv::cursor_sprite) = spr::spr_cursor;
            F.call(bi::window_set_cursor, k::cr_none);
            if (F.g(v::cursorhover) >= 1) F.me(bv::cursor_sprite) = spr::spr_cursorhand;
        } else {
            F.me(bv::cursor_sprite) = -1;
            F.call(bi::window_set_cursor, k::cr_default);
            if (F.g(v::cursorhover) >= 1) F.call(bi::window_set_cursor, k::cr_handpoint);
        }
    } else {
        F.me(bv::cursor_sprite) = -1;
        F.call(bi::window_set_cursor, k::cr_none);
    }
}

// scr_queuemusic(fade_seconds [, track]): fades the current track out and
// queues the next (a random one without a track; never 13, and the playing
// one only when two draws hit it). A fade already under way keeps running;
// only the queued track changes. Works on the controller whoever calls it.
GS_SCRIPT(scr_queuemusic) {
    for (auto _ : F.with(obj::o_KESTRAVO)) {
        if (!F.me(v::audionext)) {
            F.call(bi::audio_sound_gain, F.me(v::audioinst), 0, F.arg(0) * 1000);
            F.me(bv::alarm, 11) = F.arg(0) * 60;
        }
        if (F.argc() > 1) {
            F.me(v::audionext) = F.arg(1);
        } else {
            F.me(v::audionext) = gs::choose(F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15);
            if (F.me(v::audionext) == F.me(v::audioplay))
                F.me(v::audionext) = gs::choose(F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15);
        }
    }
}

// sound_pitch(sound, priority [, pitch [, gain]]): plays the sound once on
// an emitter at the pointer, owned by a new o_spatialAudio instance; with
// the alternative clicks on, one of them (seeded) plays instead.
GS_SCRIPT(sound_pitch) {
    const Val inst =
        F.call(bi::instance_create_depth, F.me(bv::mouse_x), F.me(bv::mouse_y), 0, obj::o_spatialAudio);
    F.on(inst).set(v::emitter, F.call(bi::audio_emitter_create));
    F.call(bi::audio_emitter_position, F.on(inst).get(v::emitter), F.me(bv::mouse_x), F.me(bv::mouse_y), 0);
    Val sound = F.arg(0);
    if (F.g(v::fartmode))
        sound = F.script(krl_Script_schoose, snd::snd_altclick1, snd::snd_altclick2, snd::snd_altclick3,
                         snd::snd_altclick4);
    F.on(inst).set(v::audio, F.call(bi::audio_play_sound_on, F.on(inst).get(v::emitter), sound, 0, F.arg(1)));
    if (F.argc() >= 3) F.call(bi::audio_sound_pitch, F.on(inst).get(v::audio), F.arg(2));
    if (F.argc() >= 4) F.call(bi::audio_sound_gain, F.on(inst).get(v::audio), F.arg(3), 0);
}
