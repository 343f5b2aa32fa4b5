// The debugger area's entries of the lifecycle table
// (engine/foundation/lifecycle_entry.h); Debugger_Install hands them to the
// runner, which composes them above its own.
#pragma once

#include "engine/foundation/lifecycle_entry.h"

LifecycleList Debugger_Lifecycle();
