// o_spatialAudio: one interface sound on its own emitter, gone with the
// sound (code/library_b.def).
#include "game/identity/identity.h"
#include "game/library/game_constants.h"

GS_EVENT(o_spatialAudio, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_spatialAudio, Create, 0) {
    F.me(v::emitter) = gk::noone;
    F.me(v::audio) = gk::noone;
}

GS_EVENT(o_spatialAudio, Step, 0) {
    if (!F.call(bi::audio_is_playing, F.me(v::audio))) F.call(bi::instance_destroy);
}

GS_EVENT(o_spatialAudio, Destroy, 0) { F.call(bi::audio_emitter_free, F.me(v::emitter)); }
