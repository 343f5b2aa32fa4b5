// Stand-ins for the path and embedded-image chunk readers: they accept their
// chunk until movement and particles are built.
#include "engine/runner/chunk_readers.h"

bool Path_Load(const uint8_t*, uint32_t, const uint8_t*) { return true; }
bool EmbeddedImage_Load(const uint8_t*, uint32_t, const uint8_t*) { return true; }
