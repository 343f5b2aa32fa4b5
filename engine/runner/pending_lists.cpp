#include "engine/runner/pending_lists.h"

#include "engine/instance/instance.h"
#include "engine/net/profiler.h"
#include "engine/room/room.h"
#include "engine/room/draw_room.h"
#include "engine/room/layer.h"
#include "engine/room/room_setup.h"
#include "engine/room/view.h"
#include "engine/foundation/game_header.h"
#include "engine/sim/simulation.h"

namespace {

// Re-files the entries of the depth list that are not deactivated: all are
// unlinked first, then each goes after every instance of lower or equal depth.
void ResortDepthChanges() {
    CRoom* room = Room_Current();
    if (!room) return;
    for (CInstance* inst : InstanceLists_DepthChanged().items) {
        if (!(inst->flags & InstanceFlag::Deactivated) && inst->ownerRoom == room) room->UnlinkActive(inst);
    }
    for (CInstance* inst : InstanceLists_DepthChanged().items) {
        if (!(inst->flags & InstanceFlag::Deactivated) && inst->roomList == RoomList::None) room->InsertByDepth(inst);
    }
}

}  // namespace

void UpdateActiveLists() {
    ProfileSection section(ProfileMarker::UpdateActiveLists);
    if (InstanceLists_ActivationChanged().Count() != 0) {
        if (Room_Current()) Room_Current()->ApplyActivation();
        InstanceLists_ActivationChanged().Clear();
    }
    if (InstanceLists_ObjectChanged().Count() != 0) {
        // Moving one may not change the list being walked.
        std::vector<CInstance*> changed = std::move(InstanceLists_ObjectChanged().items);
        InstanceLists_ObjectChanged().Clear();
        for (CInstance* inst : changed) inst->MoveToActiveList();
    }
    if (InstanceLists_DepthChanged().Count() != 0) {
        if (Header_State().format2) {
            // With layers, each instance moves to the layer of its depth.
            if (Room_Current()) {
                for (CInstance* inst : InstanceLists_DepthChanged().items) {
                    Layer_RemoveInstance(Room_Current(), inst);
                    Layer_AssignInstance(Room_Current(), inst);
                }
            }
        } else {
            ResortDepthChanges();
        }
        InstanceLists_DepthChanged().Clear();
    }
    if (InstanceLists_ParticleDepthCount() != 0) {
        for (int32_t id : InstanceLists_TakeParticleDepths()) ParticleSystem_ApplyDepth(id);
    }
}
