// The particle operations the action builtins use, the same as the part_*
// and effect_* builtins. Systems, types and emitters are ids.
#pragma once

#include <cstdint>

int32_t ParticleSystem_Create();
void ParticleSystem_Destroy(int32_t system);
void ParticleSystem_Clear(int32_t system);
void ParticleSystem_SetDepth(int32_t system, float depth);
void ParticleSystem_ClearParticles(int32_t system);
int32_t ParticleType_Create();
void ParticleType_SetShape(int32_t type, int32_t shape);
// The three flags are passed in this order: animate, stretch, random.
void ParticleType_SetSprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_SetSize(int32_t type, float minimum, float maximum, float increase, float wiggle);
void ParticleType_SetColour2(int32_t type, uint32_t colour1, uint32_t colour2);
void ParticleType_SetColourMix(int32_t type, uint32_t colour1, uint32_t colour2);
void ParticleType_SetAlpha2(int32_t type, float alpha1, float alpha2);
// Lives are whole steps; particle_effects.cpp rounds its scaled float lives to int32_t before
// setting them.
void ParticleType_SetLife(int32_t type, int32_t minimum, int32_t maximum);
void ParticleType_SetSpeed(int32_t type, float minimum, float maximum, float increase, float wiggle);
void ParticleType_SetDirection(int32_t type, float minimum, float maximum, float increase, float wiggle);
void ParticleType_SetGravity(int32_t type, float amount, float direction);
void ParticleType_SetStep(int32_t type, int32_t count, int32_t stepType);
void ParticleType_SetDeath(int32_t type, int32_t count, int32_t deathType);
// An emitter id is used together with the system it was created in, so every emitter call below
// takes both ids.
int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
// The region is given as the x range and then the y range, not as two corners; shape and
// distribution are integer codes.
void ParticleEmitter_Region(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                            int32_t shape, int32_t distribution);
// type is a particle type id, and count is a number of particles.
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t count);
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t count);
// effect_create_below (below) or effect_create_above.
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour);
