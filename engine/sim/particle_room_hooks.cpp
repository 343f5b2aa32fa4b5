// The particle systems' part in drawing a room: the room drawer reaches them
// through hooks, since the rooms sit below the simulation.
#include "engine/room/draw_room.h"
#include "engine/sim/simulation.h"

void Particles_InstallRoomHooks() {
    g_RoomParticleHooks.draw = ParticleSystem_Draw;
    g_RoomParticleHooks.maxDepth = ParticleSystem_MaxDepth;
    g_RoomParticleHooks.nextDepthBelow = ParticleSystem_NextDepthBelow;
    g_RoomParticleHooks.drawAtDepth = ParticleSystem_DrawAtDepth;
}
