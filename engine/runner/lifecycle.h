// The lifecycle table: every piece of process-wide state, listed once in
// start-up order with its init, its finalise and a reset for tests.
//
// Runner_Init runs the inits top to bottom; Runner_Finalise runs the
// finalisers bottom to top, so what the load made (rooms, instances, objects,
// resources) goes before what it stands on (the collector, the registries,
// the device). After the finalisers every table is empty and the next pass of
// the restart loop starts clean. Tests reset every area through the same
// table (Lifecycle_ResetAll), which forgets state without writing any file.
#pragma once

#include <cstdint>

struct LifecycleEntry {
    const char* name;      // "<area>: <what it holds>"
    void (*init)();        // null: the state is made later (by the load or on demand)
    void (*finalise)();    // null: nothing to take down
    void (*reset)();       // null: the finaliser also serves tests
};

int32_t Lifecycle_Count();
const LifecycleEntry& Lifecycle_Entry(int32_t index);

void Lifecycle_InitAll();
void Lifecycle_FinaliseAll();
void Lifecycle_ResetAll();
