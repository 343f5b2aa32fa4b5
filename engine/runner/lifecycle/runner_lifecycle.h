// The runner area's entries of the lifecycle table (engine/foundation/lifecycle_entry.h).
#pragma once

#include "engine/foundation/lifecycle_entry.h"

LifecycleList Runner_Lifecycle();
