// The particle systems' part in drawing a room: the room drawer reaches them
// through hooks, since the rooms sit below the simulation.
#include "engine/room/draw_room.h"
#include "engine/sim/simulation.h"

void Particles_InstallRoomHooks() {
    RoomParticleHooks hooks;
    hooks.draw = ParticleSystem_Draw;
    hooks.maxDepth = ParticleSystem_MaxDepth;
    hooks.nextDepthBelow = ParticleSystem_NextDepthBelow;
    hooks.drawAtDepth = ParticleSystem_DrawAtDepth;
    Room_SetParticleHooks(hooks);
}
