// Stand-ins for the path and embedded-image chunk readers: they accept their
// chunk until movement and particles are built.
#include "engine/assets/resources.h"
#include "engine/sim/simulation.h"

bool Path_Load(const uint8_t*, uint32_t, const uint8_t*) { return true; }
bool EmbeddedImage_Load(const uint8_t*, uint32_t, const uint8_t*) { return true; }
