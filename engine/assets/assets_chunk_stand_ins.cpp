// Stand-in for the font chunk reader: it accepts its chunk until fonts are built.
#include "engine/assets/resources.h"

bool Font_Load(const uint8_t*, uint32_t, const uint8_t*) { return true; }
