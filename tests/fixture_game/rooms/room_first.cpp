// The creation codes of room_first, one per fixture file (code/e2e.def).
// Room creation code runs on the global object: its variables are globals.
#include "tests/fixture_game/identity/identity.h"

// hello: ends the game with exit code 7.
GS_ROOMCODE(room_first, 0, Create) { F.call(bi::game_end, 7); }

// sound: plays sound 0 and keeps its voice for obj_wait.
GS_ROOMCODE(room_first, 1, Create) {
    F.g(v::voice) = F.call(bi::audio_play_sound, 0, 0, 0);
    F.g(v::soundStart) = F.call(bi::get_timer);
    F.call(bi::show_debug_message, "voice " + F.call(bi::string, F.g(v::voice)));
}

// audio_group: starts loading audio group 1; obj_loaded hears when it is done.
GS_ROOMCODE(room_first, 2, Create) {
    const gs::Val loaded = F.call(bi::audio_group_load, 1);
    F.call(bi::show_debug_message, "audio_group_load " + F.call(bi::string, loaded));
}

// buffer_async: saves a buffer holding a text asynchronously; obj_async loads it back.
GS_ROOMCODE(room_first, 3, Create) {
    F.g(v::loadRequest) = -1;
    const gs::Val buffer = F.call(bi::buffer_create, 64, k::buffer_grow, 1);
    F.call(bi::buffer_write, buffer, k::buffer_string, "async payload");
    F.g(v::saveRequest) = F.call(bi::buffer_save_async, buffer, "e2e.sav", 0, 14);
    F.call(bi::show_debug_message, "save " + F.call(bi::string, F.g(v::saveRequest)));
}
