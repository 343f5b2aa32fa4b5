// Streams (Ogg files played from disk, made at run time) and the script
// side of sync groups.
#pragma once

#include <cstdint>

// The stream id (300000 + slot), or -1 when the file is in neither place.
int32_t Audio_CreateStream(const char* fileName);
// 1, or -1 for an id that names no stream.
int32_t Audio_DestroyStream(int32_t id);

int32_t Audio_CreateSyncGroup(bool looping);
// The Ogg layer's answer, or -1.
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t sound);
