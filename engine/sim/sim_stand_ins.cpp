#include "engine/sim/simulation.h"

#define STAND_IN

STAND_IN void ParticleType_FreeAll() {}
STAND_IN void ParticleSystem_FreeAll() {}
STAND_IN void ParticleShapes_CreateBuiltin() {}
STAND_IN void InitParticleFunctions() {}
STAND_IN void InitPhysicsFunctions() {}
STAND_IN void ParticleSystem_UpdateAll() {}
STAND_IN void ParticleSystem_ApplyDepth(int32_t) {}
STAND_IN void ParticleSystem_ClearBuiltin() {}
STAND_IN void ParticleSystem_RoomEnd() {}
STAND_IN float ParticleSystem_MaxDepth() { return -1e9f; }
STAND_IN float ParticleSystem_NextDepthBelow(float) { return -1e9f; }
STAND_IN void ParticleSystem_DrawAtDepth(float) {}
STAND_IN void ParticleSystem_Draw(int32_t) {}

int32_t ParticleSystem_CountUsed() { return 0; }
int32_t ParticleType_CountUsed() { return 0; }
int32_t ParticleEmitter_CountUsed() { return 0; }
