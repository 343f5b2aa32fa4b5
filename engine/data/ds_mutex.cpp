#include "engine/data/ds_mutex.h"

#include "engine/foundation/mutex.h"

namespace {
// Created on first use and never destroyed, so it outlives every static
// container that might be torn down at exit.
Mutex& DsMutex() {
    static Mutex* m = new Mutex("DsMutex");
    return *m;
}
}  // namespace

void DsMutex_Lock() { DsMutex().Lock(); }
void DsMutex_Unlock() { DsMutex().Unlock(); }
