// Interface sounds and the cursor (code/library_b.def).
#include "game/identity/identity.h"

using gs::Val;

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
