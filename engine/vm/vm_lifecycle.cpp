#include "engine/vm/vm_lifecycle.h"

#include "engine/vm/vm_debug.h"

namespace {

// Breakpoints are patched into the code: they go before it (the code table
// lies beneath, in the script area).
const LifecycleEntry kEntries[] = {
    {"vm: breakpoints", LifecycleStage::Game, nullptr, VM_ClearBreakpoints, nullptr},
};

}  // namespace

LifecycleList Vm_Lifecycle() { return MakeLifecycleList("vm", kEntries); }
