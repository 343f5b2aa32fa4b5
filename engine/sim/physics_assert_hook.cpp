// Stand-in until the physics world lands: there is no physics library to
// hook yet, so installing only resets the counter.
#include "engine/sim/physics_assert_hook.h"

namespace {
int32_t s_AssertCount = 0;
bool s_Installed = false;
}  // namespace

void Physics_SetAssertHook() {
    s_Installed = true;
    s_AssertCount = 0;
}

int32_t Physics_AssertCount() { return s_Installed ? s_AssertCount : 0; }
