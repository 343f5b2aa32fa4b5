// Stand-in for the extension chunk reader: it accepts the chunk until
// extensions are built.
#include "engine/services/extension.h"

#define STAND_IN

STAND_IN bool Extension_Load(const uint8_t*, uint32_t, const uint8_t*) { return true; }
