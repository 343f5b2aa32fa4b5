// The engine's lifecycle table: every piece of process-wide state, listed
// once, composed from the areas' own lists (engine/<area>/<area>_lifecycle.h)
// in layer order: the process stage of every area, then the game stage (see
// engine/foundation/lifecycle_entry.h).
//
// Runner_Init runs the inits top to bottom; Runner_Finalise runs the
// finalisers bottom to top, so what the load made (rooms, instances, objects,
// resources) goes before what it stands on (the collector, the registries,
// the device). After the finalisers every table is empty and the next pass of
// the restart loop starts clean. Tests reset every area through the same
// table (Lifecycle_ResetAll), which forgets state without writing any file.
#pragma once

#include <cstdint>

#include "engine/foundation/lifecycle_entry.h"

int32_t Lifecycle_Count();
const LifecycleEntry& Lifecycle_Entry(int32_t index);

// The areas' lists the table is composed from, bottom area first.
int32_t Lifecycle_AreaCount();
const LifecycleList& Lifecycle_Area(int32_t index);
// Composes the table again after the debugger, the area above the runner,
// handed over its list (engine/runner/debugger_hook.h).
void Lifecycle_Recompose();

void Lifecycle_InitAll();
void Lifecycle_FinaliseAll();
void Lifecycle_ResetAll();
