// obj_async (the buffer_async fixture): the save/load event of both requests.
#include "tests/fixture_game/identity/identity.h"

GS_EVENT(obj_async, AsyncSaveLoad) {
    // The event fires for the save from room_first and for the load started below; the map's "id"
    // says which request finished.
    const gs::Val id = F.call(bi::ds_map_find_value, F.me(bv::async_load), "id");
    const gs::Val status = F.call(bi::ds_map_find_value, F.me(bv::async_load), "status");
    F.call(bi::show_debug_message, "async " + F.call(bi::string, id) + " status " + F.call(bi::string, status));
    if (id == F.g(v::saveRequest)) {
        // Once the save is done, a growable buffer receives the file and the load starts; its id
        // is kept for the next event.
        F.g(v::loadBuffer) = F.call(bi::buffer_create, 0, k::buffer_grow, 1);
        F.g(v::loadRequest) = F.call(bi::buffer_load_async, F.g(v::loadBuffer), "e2e.sav", 0, -1);
        F.call(bi::show_debug_message, "load " + F.call(bi::string, F.g(v::loadRequest)));
        return;
    }
    // Ids of neither request are ignored.
    if (id != F.g(v::loadRequest)) return;
    F.call(bi::buffer_seek, F.g(v::loadBuffer), k::buffer_seek_start, 0);
    const gs::Val loaded = F.call(bi::buffer_read, F.g(v::loadBuffer), k::buffer_string);
    // A non-string read prints "?", so a failed load still shows in the output.
    F.call(bi::show_debug_message, "loaded " + (F.call(bi::is_string, loaded) ? loaded : gs::Val("?")));
    F.call(bi::game_end, 0);
}
