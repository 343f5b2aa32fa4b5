/*
 * Holds the areas' lifecycle lists in layer order and flattens them, on first use, into one table
 * of entries. Init, finalise and reset all run over that table. The debugger's slot starts empty
 * and is filled only by Lifecycle_Recompose, which rebuilds the table.
 */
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
#include "engine/runner/debugger_hook.h"
#include "engine/runner/lifecycle/runner_lifecycle.h"
#include "engine/script/script_lifecycle.h"
#include "engine/services/services_lifecycle.h"
#include "engine/sim/sim_lifecycle.h"
#include "engine/spine/spine_lifecycle.h"
#include "engine/vm/vm_lifecycle.h"

namespace {

// Bottom area first, as the layer order goes; the last slot is the remote
// debugger's, above the runner, filled when it installs itself
// (Runner_SetDebugger).
LifecycleList g_Areas[] = {
    Foundation_Lifecycle(), Script_Lifecycle(),   Js_Lifecycle(),       Data_Lifecycle(),
    Net_Lifecycle(),        Platform_Lifecycle(), Gfx_Lifecycle(),      Assets_Lifecycle(),
    Spine_Lifecycle(),      Instance_Lifecycle(), Room_Lifecycle(),     Draw_Lifecycle(),
    Audio_Lifecycle(),      Sim_Lifecycle(),      Services_Lifecycle(), Vm_Lifecycle(),
    Builtins_Lifecycle(),   Runner_Lifecycle(),   LifecycleList{"debugger", nullptr, 0},
};

// This counts all 19 slots, including the debugger's slot, which may still be empty.
constexpr int32_t kAreaCount = static_cast<int32_t>(sizeof g_Areas / sizeof g_Areas[0]);

std::vector<const LifecycleEntry*>& Table() {
    // The table is built on the first call to any table function. Recompose assigns through this
    // reference, so later callers see the rebuilt table.
    static std::vector<const LifecycleEntry*> table = Lifecycle_Compose(g_Areas, kAreaCount);
    return table;
}

}  // namespace

int32_t Lifecycle_Count() { return static_cast<int32_t>(Table().size()); }

// The index must be in 0 to Lifecycle_Count() - 1; nothing checks it.
const LifecycleEntry& Lifecycle_Entry(int32_t index) { return *Table()[static_cast<size_t>(index)]; }

int32_t Lifecycle_AreaCount() { return kAreaCount; }

// The index must be in 0 to kAreaCount - 1; nothing checks it.
const LifecycleList& Lifecycle_Area(int32_t index) { return g_Areas[index]; }

void Lifecycle_Recompose() {
    // The last slot is overwritten rather than appended, so calling this again replaces the
    // debugger's list instead of adding it twice.
    g_Areas[kAreaCount - 1] = Runner_DebuggerLifecycle();
    Table() = Lifecycle_Compose(g_Areas, kAreaCount);
}

void Lifecycle_InitAll() { Lifecycle_InitEntries(Table()); }

void Lifecycle_FinaliseAll() { Lifecycle_FinaliseEntries(Table()); }

void Lifecycle_ResetAll() { Lifecycle_ResetEntries(Table()); }
