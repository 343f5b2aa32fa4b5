// Paths, motion-planning grids and particles as start-up, the step and
// shut-down see them.
#pragma once

#include <cstdint>

// The particle tables freed (start-up), and freed with the shape textures
// (shut-down).
void Particles_Init();
void Particles_Shutdown();

// Frees every path and empties the table (before the game data is loaded,
// and when it is freed); InitTable is the same at start-up.
void PathResource_FreeAll();
void PathResource_InitTable();

// The particle shape textures (after graphics start), and the game's own
// shape images (after the embedded images are read).
void ParticleShapes_CreateBuiltin();
void ParticleShapes_BindEmbedded();
void InitParticleFunctions();
void InitPhysicsFunctions();
// The motion-planning builtins (mp_linear_step .. mp_grid_to_ds_grid), a
// stretch of the game-function family.
void MotionPlanning_RegisterBuiltins();

// Index of the first path with exactly that name; -1 when none.
int32_t PathResource_FindByName(const char* name);

// Advances every particle system with automatic update (once per step).
void ParticleSystem_UpdateAll();

// Puts a particle system whose depth changed onto a layer of that depth
// (rooms with layers; the pending depth list).
void ParticleSystem_ApplyDepth(int32_t id);

// Drawing the particle systems in a room's frame. MaxDepth: the greatest
// depth of a system that draws itself, -1e9 when none; NextDepthBelow: the
// greatest such depth below `depth`, -1e9 when none; DrawAtDepth: every
// self-drawing system within 0.01 of `depth`; Draw: one system (a layer's
// particle element).
float ParticleSystem_MaxDepth();
float ParticleSystem_NextDepthBelow(float depth);
void ParticleSystem_DrawAtDepth(float depth);
void ParticleSystem_Draw(int32_t id);
// Hands those draws to the room drawer (at start-up).
void Particles_InstallRoomHooks();

// The effects' particles emptied (room start); the systems taken off the
// ending room's layers, and put onto the new room's (rooms with layers).
void Effect_Clear();
void ParticleSystem_RoomEnd();
void ParticleSystem_RoomStart();

// How many entries of the resource table are in use (resource report).
int32_t MotionGrid_Count();
int32_t PathResource_CountUsed();
int32_t ParticleSystem_CountUsed();
int32_t ParticleType_CountUsed();
int32_t ParticleEmitter_CountUsed();

// Reads the "PATH" chunk into a new path table: a u32 slot count, a u32
// entry offset per slot (0 for an empty slot), each entry inside the chunk.
// False, with the table left empty, when anything of it lies outside the
// chunk or the image.
bool PathResource_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);

// Frees every motion-planning grid and sets the potential-field settings
// back to their defaults.
void MotionPlanning_Reset();
