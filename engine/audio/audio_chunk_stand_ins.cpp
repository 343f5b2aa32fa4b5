// Stand-ins for the sound chunk readers: they accept their chunk until the
// audio subsystem is built.
#include "engine/audio/audio.h"

bool Audio_Load(const uint8_t*, uint32_t, const uint8_t*) { return true; }
bool Sound_Init(const uint8_t*, uint32_t, const uint8_t*) { return true; }
bool Audio_WAVs(const uint8_t*, uint32_t, const uint8_t*) { return true; }
bool Wave_Init(const uint8_t*, uint32_t, const uint8_t*) { return true; }
bool AudioGroup_Load(const uint8_t*, uint32_t, const uint8_t*) { return true; }
