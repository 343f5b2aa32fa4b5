#include "engine/sim/simulation.h"

#define STAND_IN

STAND_IN void InitPhysicsFunctions() {}

