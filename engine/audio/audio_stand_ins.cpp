/*
 * Gives audio entry points bodies that do nothing: preparation reports success, name lookups
 * answer -1 for not found, the emitter count is 0, and only the status call does work, posting an
 * audio_system_status map marked available.
 */
#include "engine/audio/audio.h"

#include <cstdint>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/net/async_request.h"

#define STAND_IN

STAND_IN bool Audio_Prepare() { return true; }
STAND_IN void Audio_Shutdown() {}
STAND_IN void Sound_FreeAll() {}
STAND_IN void InitSoundFunctions() {}

STAND_IN void Audio_PostSystemStatus() {
    constexpr int32_t kSystemEvent = 75;
    CDS_Map* map = new CDS_Map();
    map->AddByName("event_type", "audio_system_status", 0.0);
    map->AddByName("status", "available", 0.0);
    AsyncEvent_PostMap(DsMap_AllocIndex(map), kSystemEvent);
}
STAND_IN int32_t Sound_FindByName(const char*) { return -1; }
STAND_IN int32_t Audio_FindByName(const char*) { return -1; }

int32_t AudioEmitter_CountUsed() { return 0; }
STAND_IN void Audio_DrawDebug() {}
STAND_IN void Audio_DrawSyncDebug() {}
STAND_IN void SoundTick() {}
