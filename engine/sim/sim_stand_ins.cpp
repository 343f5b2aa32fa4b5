#include "engine/sim/simulation.h"

#define STAND_IN

STAND_IN void InitPhysicsFunctions() {}

int32_t MPGrid_CountUsed() { return 0; }
