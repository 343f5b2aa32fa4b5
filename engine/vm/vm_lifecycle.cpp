#include "engine/vm/vm_lifecycle.h"

#include "engine/vm/vm.h"
#include "engine/vm/vm_debug.h"

namespace {

// Breakpoints are patched into the code: they go before it (the code table
// lies beneath, in the script area).
// The interpreter's settings (step limit, trace, bad references) last the
// process; only a reset puts them back.
const LifecycleEntry kEntries[] = {
    {"vm: settings", LifecycleStage::Process, nullptr, nullptr, VM_ResetSettings},
    {"vm: breakpoints", LifecycleStage::Game, nullptr, VM_ClearBreakpoints, nullptr},
};

}  // namespace

LifecycleList Vm_Lifecycle() { return MakeLifecycleList("vm", kEntries); }
