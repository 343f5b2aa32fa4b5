#include "engine/runner/lifecycle.h"

#include "engine/assets/assets_lifecycle.h"
#include "engine/audio/audio_lifecycle.h"
#include "engine/builtins/builtins_lifecycle.h"
#include "engine/data/data_lifecycle.h"
#include "engine/draw/draw_lifecycle.h"
#include "engine/foundation/foundation_lifecycle.h"
#include "engine/gfx/gfx_lifecycle.h"
#include "engine/instance/instance_lifecycle.h"
#include "engine/js/js_lifecycle.h"
#include "engine/net/net_lifecycle.h"
#include "engine/platform/platform_lifecycle.h"
#include "engine/room/room_lifecycle.h"
#include "engine/runner/runner_lifecycle.h"
#include "engine/script/script_lifecycle.h"
#include "engine/services/services_lifecycle.h"
#include "engine/sim/sim_lifecycle.h"
#include "engine/spine/spine_lifecycle.h"
#include "engine/vm/vm_lifecycle.h"

namespace {

// Bottom area first, as the layer order goes.
const LifecycleList kAreas[] = {
    Foundation_Lifecycle(), Script_Lifecycle(),   Js_Lifecycle(),       Vm_Lifecycle(),
    Data_Lifecycle(),       Net_Lifecycle(),      Platform_Lifecycle(), Gfx_Lifecycle(),
    Assets_Lifecycle(),     Spine_Lifecycle(),    Instance_Lifecycle(), Room_Lifecycle(),
    Draw_Lifecycle(),       Audio_Lifecycle(),    Sim_Lifecycle(),      Services_Lifecycle(),
    Builtins_Lifecycle(),   Runner_Lifecycle(),
};

constexpr int32_t kAreaCount = static_cast<int32_t>(sizeof kAreas / sizeof kAreas[0]);

const std::vector<const LifecycleEntry*>& Table() {
    static const std::vector<const LifecycleEntry*> table = Lifecycle_Compose(kAreas, kAreaCount);
    return table;
}

}  // namespace

int32_t Lifecycle_Count() { return static_cast<int32_t>(Table().size()); }

const LifecycleEntry& Lifecycle_Entry(int32_t index) { return *Table()[static_cast<size_t>(index)]; }

int32_t Lifecycle_AreaCount() { return kAreaCount; }

const LifecycleList& Lifecycle_Area(int32_t index) { return kAreas[index]; }

void Lifecycle_InitAll() { Lifecycle_InitEntries(Table()); }

void Lifecycle_FinaliseAll() { Lifecycle_FinaliseEntries(Table()); }

void Lifecycle_ResetAll() { Lifecycle_ResetEntries(Table()); }
