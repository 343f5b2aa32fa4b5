// Particle systems in rooms made of layers: each system is one particle
// element on a layer of the current room, drawn when the layer walk reaches
// it. A system loses its element at room end, when cleared and when its
// depth or layer changes; it gets a new one at room start (on the layer of
// the same name when it was on a named layer), when its depth is applied and
// when it is moved to a layer.
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/instance/instance_lists.h"
#include "engine/room/layer.h"
#include "engine/room/layer_links.h"
#include "engine/room/room.h"
#include "engine/sim/particles/particle_internal.h"
#include "engine/sim/simulation.h"

namespace {

// Per system slot, the name of the layer its system was on when the last
// room ended (none for dynamic and unnamed layers).
std::vector<std::optional<std::string>> s_KeptNames;

int32_t TruncateDepth(float depth) {
    if (!(depth == depth)) return 0;
    if (depth >= 2147483647.0f) return INT32_MAX;
    if (depth <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(depth);
}

CLayerParticleElement* NewElement(int32_t index) {
    CLayerParticleElement* e = Layer_NewParticleElement();
    e->systemId = index;
    return e;
}

// The element onto a dynamic layer of the room at the depth; -1 (and the
// element back to its pool) when there is no room.
int32_t AddAtDepth(CRoom* room, int32_t depth, CLayerParticleElement* e) {
    const int32_t id = Layer_AddElementAtDepth(room, depth, e, true, true);
    if (id == -1) Layer_ReturnElement(e);
    return id;
}

}  // namespace

bool ParticlePlacement_Attach(int32_t index, CParticleSystem* s, int32_t layer, bool persistent) {
    CRoom* current = Room_Current();
    int32_t id = -1;
    CLayerParticleElement* e = nullptr;
    if (layer == -1) {
        // Without a current room (game start-up) the system waits for the
        // first room start to get its element.
        e = NewElement(index);
        id = AddAtDepth(current, 0, e);
    } else {
        CRoom* target = Layer_GetTargetRoom();
        CLayer* found = target ? Layer_Find(target, layer) : nullptr;
        if (!found) return false;
        e = NewElement(index);
        if (target != current) {
            id = AddAtDepth(current, 0, e);
        } else {
            id = Layer_AddElement(current, found, e, true);
            if (id == -1) {
                Layer_ReturnElement(e);
                return false;
            }
        }
    }
    s->elementId = id;
    s->destroyedAtRoomEnd = !persistent;
    if (layer != -1 && id != -1 && e->layer) s->depth = static_cast<float>(e->layer->depth);
    return true;
}

void ParticlePlacement_Detach(CParticleSystem* s) {
    if (s->elementId != -1 && Room_Current()) Layer_RemoveElement(Room_Current(), s->elementId, true, false);
    s->elementId = -1;
}

void ParticlePlacement_ForgetDepth(int32_t index) {
    InstanceLists_ForgetParticleDepth(index);
}

void ParticlePlacement_Reset() { std::vector<std::optional<std::string>>().swap(s_KeptNames); }

void ParticleSystem_SetLayer(int32_t index, int32_t layer) {
    CParticleSystem* s = ParticleSystem_Get(index);
    if (!s || !Particles_RoomsUseLayers()) return;
    ParticlePlacement_Detach(s);
    CRoom* current = Room_Current();
    CRoom* target = Layer_GetTargetRoom();
    CLayer* found = target ? Layer_Find(target, layer) : nullptr;
    if (!found || target != current) return;
    CLayerParticleElement* e = NewElement(index);
    const int32_t id = Layer_AddElement(current, found, e, true);
    if (id == -1) {
        Layer_ReturnElement(e);
        return;
    }
    s->elementId = id;
    s->depth = static_cast<float>(found->depth);
}

int32_t ParticleSystem_GetLayer(int32_t index) {
    const CParticleSystem* s = ParticleSystem_Get(index);
    if (!s || s->elementId == -1 || !Room_Current()) return -1;
    CLayer* layer = nullptr;
    Layer_FindElement(Room_Current(), s->elementId, &layer);
    return layer ? layer->id : -1;
}

void ParticleSystem_SetDepth(int32_t index, float depth) {
    CParticleSystem* s = ParticleSystem_Get(index);
    if (!s) return;
    s->depth = depth;
    InstanceLists_QueueParticleDepth(index);
}

void ParticleSystem_ApplyDepth(int32_t index) {
    CParticleSystem* s = ParticleSystem_Get(index);
    if (!s || !Particles_RoomsUseLayers()) return;
    ParticlePlacement_Detach(s);
    s->elementId = AddAtDepth(Room_Current(), TruncateDepth(s->depth), NewElement(index));
}

void ParticleSystem_RoomEnd() {
    if (!Particles_RoomsUseLayers()) return;
    CRoom* room = Room_Current();
    s_KeptNames.assign(static_cast<size_t>(ParticleSystem_SlotCount()), std::nullopt);
    for (int32_t i = 0; i < ParticleSystem_SlotCount(); ++i) {
        CParticleSystem* s = ParticleSystem_Get(i);
        if (!s) continue;
        std::optional<std::string> name;
        if (s->elementId != -1 && room) {
            CLayer* layer = nullptr;
            Layer_FindElement(room, s->elementId, &layer);
            if (layer && !layer->dynamic && layer->name) name = layer->name;
            Layer_RemoveElement(room, s->elementId, true, false);
        }
        s->elementId = -1;
        if (s->destroyedAtRoomEnd) {
            ParticleSystem_Destroy(i);
            continue;
        }
        s_KeptNames[static_cast<size_t>(i)] = std::move(name);
    }
}

void ParticleSystem_RoomStart() {
    if (!Particles_RoomsUseLayers()) return;
    CRoom* room = Room_Current();
    const int32_t slots = ParticleSystem_SlotCount();
    if (s_KeptNames.size() < static_cast<size_t>(slots)) s_KeptNames.resize(static_cast<size_t>(slots));
    for (int32_t i = 0; i < slots && room; ++i) {
        CParticleSystem* s = ParticleSystem_Get(i);
        if (!s || s->elementId != -1) continue;
        CLayer* layer = nullptr;
        if (const std::optional<std::string>& name = s_KeptNames[static_cast<size_t>(i)]) {
            layer = Layer_FindByName(room, name->c_str());
            if (!layer) layer = Layer_Create(room, TruncateDepth(s->depth), name->c_str());
        }
        CLayerParticleElement* e = NewElement(i);
        int32_t id = layer ? Layer_AddElement(room, layer, e, true) : -1;
        if (id == -1) id = AddAtDepth(room, TruncateDepth(s->depth), e);
        s->elementId = id;
    }
    ParticlePlacement_Reset();
}
