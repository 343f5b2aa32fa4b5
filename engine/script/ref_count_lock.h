// The lock every release of a string or array block takes (decrement, test
// for zero, freeing), so that the collector thread can release values held
// by the objects it frees. Recursive: releasing an array releases its
// elements under the same lock. Copies add to a count without it.
#pragma once

void RefCount_Init();
void RefCount_Lock();
void RefCount_Unlock();

// Scoped holder of the reference-count lock.
class RefCountLockGuard {
public:
    RefCountLockGuard() { RefCount_Lock(); }
    ~RefCountLockGuard() { RefCount_Unlock(); }
    RefCountLockGuard(const RefCountLockGuard&) = delete;
    RefCountLockGuard& operator=(const RefCountLockGuard&) = delete;
};
