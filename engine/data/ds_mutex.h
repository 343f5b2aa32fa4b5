// The one recursive lock of the data-structure tables ("DsMutex"). Maps are
// reached from other threads (HTTP headers, asynchronous events, native
// extensions), so every map operation and every change to a handle table
// happens under it. Re-entry by the owning thread is allowed.
#pragma once

void DsMutex_Lock();
void DsMutex_Unlock();

class DsMutexGuard {
public:
    DsMutexGuard() { DsMutex_Lock(); }
    ~DsMutexGuard() { DsMutex_Unlock(); }
    DsMutexGuard(const DsMutexGuard&) = delete;
    DsMutexGuard& operator=(const DsMutexGuard&) = delete;
};
