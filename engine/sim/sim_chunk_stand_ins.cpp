// Stand-in for the path chunk reader: it accepts its chunk until movement is
// built.
#include "engine/assets/resources.h"
#include "engine/sim/simulation.h"

bool Path_Load(const uint8_t*, uint32_t, const uint8_t*) { return true; }
