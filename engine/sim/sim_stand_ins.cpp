/*
 * InitPhysicsFunctions does nothing but install the physics hooks.
 */
#include "engine/sim/physics.h"
#include "engine/sim/simulation.h"

void InitPhysicsFunctions() { Physics_InstallHooks(); }
