// What the particle files share among themselves.
#pragma once

#include <cstdint>

#include "engine/sim/particles.h"

// Adds count particles of the type to the system (the creation of
// Particles_Create without the system lookup); colour, when given, replaces
// each new particle's colour. A missing type logs and adds nothing.
void Particles_CreateIn(CParticleSystem* system, int32_t type, int32_t count, float x, float y, const uint32_t* colour);
// Room for `needed` particles; false when memory ran out.
bool Particles_Reserve(CParticleSystem* system, int64_t needed);

// A burst from an emitter of the system (emitter checks included).
void ParticleEmitter_BurstIn(CParticleSystem* system, int32_t emitter, int32_t type, int32_t number);
// Frees the system's emitters (the live count falls by those that existed).
void ParticleEmitter_FreeAllOf(CParticleSystem* system);

// Rooms with layers: gives a new system its layer element (layer -1: a
// dynamic layer at depth 0 of the current room); false when the layer
// cannot take it.
bool ParticlePlacement_Attach(int32_t index, CParticleSystem* system, int32_t layer, bool persistent);
// Takes the system's element out of the current room.
void ParticlePlacement_Detach(CParticleSystem* system);
// A destroyed system leaves the pending depth list, so that a system made
// later in its slot keeps its own layer.
void ParticlePlacement_ForgetDepth(int32_t index);
// The layer names kept across a room change, freed.
void ParticlePlacement_Reset();

// Whether rooms are made of layers (the second format of the game data).
bool Particles_RoomsUseLayers();
