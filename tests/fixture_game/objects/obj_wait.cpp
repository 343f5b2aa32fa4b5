// obj_wait (the sound fixture): waits for the voice room_first played to stop.
#include "tests/fixture_game/identity/identity.h"

GS_EVENT(obj_wait, Step, 0) {
    if (F.g(v::voice) < 0 || F.call(bi::audio_is_playing, F.g(v::voice))) return;
    const gs::Val seconds = (F.call(bi::get_timer) - F.g(v::soundStart)) / 1000000;
    F.call(bi::show_debug_message, "audio_is_playing 0 after " + F.call(bi::string_format, seconds, 0, 2) + " s");
    F.g(v::voice) = -1;
    F.call(bi::game_end, 0);
}
