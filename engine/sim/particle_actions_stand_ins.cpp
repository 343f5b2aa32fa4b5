/*
 * Gives every operation declared in particle_actions.h a body that does no work. The three
 * creators return -1, and the other functions ignore their arguments. STAND_IN expands to nothing
 * and only marks each definition.
 */
#include "engine/sim/particle_actions.h"

#define STAND_IN

// Each creator returns -1, and no other function here reads an id, so passing that -1 on to later
// calls has no effect.
STAND_IN int32_t ParticleSystem_Create() { return -1; }
STAND_IN void ParticleSystem_Destroy(int32_t) {}
STAND_IN void ParticleSystem_Clear(int32_t) {}
STAND_IN void ParticleSystem_SetDepth(int32_t, float) {}
STAND_IN void ParticleSystem_ClearParticles(int32_t) {}
STAND_IN int32_t ParticleType_Create() { return -1; }
STAND_IN void ParticleType_SetShape(int32_t, int32_t) {}
STAND_IN void ParticleType_SetSprite(int32_t, int32_t, bool, bool, bool) {}
STAND_IN void ParticleType_SetSize(int32_t, float, float, float, float) {}
STAND_IN void ParticleType_SetColour2(int32_t, uint32_t, uint32_t) {}
STAND_IN void ParticleType_SetColourMix(int32_t, uint32_t, uint32_t) {}
STAND_IN void ParticleType_SetAlpha2(int32_t, float, float) {}
STAND_IN void ParticleType_SetLife(int32_t, int32_t, int32_t) {}
STAND_IN void ParticleType_SetSpeed(int32_t, float, float, float, float) {}
STAND_IN void ParticleType_SetDirection(int32_t, float, float, float, float) {}
STAND_IN void ParticleType_SetGravity(int32_t, float, float) {}
STAND_IN void ParticleType_SetStep(int32_t, int32_t, int32_t) {}
STAND_IN void ParticleType_SetDeath(int32_t, int32_t, int32_t) {}
// The system id is ignored, and the -1 returned here reaches the emitter calls below unchanged.
STAND_IN int32_t ParticleEmitter_Create(int32_t) { return -1; }
STAND_IN void ParticleEmitter_Destroy(int32_t, int32_t) {}
STAND_IN void ParticleEmitter_Region(int32_t, int32_t, float, float, float, float, int32_t, int32_t) {}
STAND_IN void ParticleEmitter_Burst(int32_t, int32_t, int32_t, int32_t) {}
STAND_IN void ParticleEmitter_Stream(int32_t, int32_t, int32_t, int32_t) {}
// The below flag, kind, position, size and colour are all ignored, so no particles appear.
STAND_IN void Effect_Create(bool, int32_t, float, float, int32_t, uint32_t) {}
