// obj_loaded (the audio_group fixture): the group's Async Save/Load event.
#include "tests/fixture_game/identity/identity.h"

GS_EVENT(obj_loaded, AsyncSaveLoad) {
    gs::Val line = "async";
    // Keys that async_load lacks are skipped, so the line lists only what the event delivered.
    for (const char* key : {"type", "group_id"}) {
        const gs::Val value = F.call(bi::ds_map_find_value, F.me(bv::async_load), key);
        if (F.call(bi::is_undefined, value)) continue;
        line += " " + F.call(bi::string, value);
    }
    F.call(bi::show_debug_message, line);
    // Sound 1 is played before and after audio group 1 is unloaded, so the output shows what each
    // call returns in both states.
    const gs::Val voice = F.call(bi::audio_play_sound, 1, 1, 0);
    F.call(bi::show_debug_message, "play " + F.call(bi::string, voice));
    const gs::Val unloaded = F.call(bi::audio_group_unload, 1);
    F.call(bi::show_debug_message, "audio_group_unload " + F.call(bi::string, unloaded));
    const gs::Val again = F.call(bi::audio_play_sound, 1, 1, 0);
    F.call(bi::show_debug_message, "play after unload " + F.call(bi::string, again));
    F.call(bi::game_end, 0);
}
