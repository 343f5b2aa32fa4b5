#include "engine/script/ref_count_lock.h"

#include <mutex>

namespace {
// Constructed on first use so that releases made during static
// initialisation or destruction of other units still find it.
std::recursive_mutex& RefCountMutex() {
    static std::recursive_mutex* mutex = new std::recursive_mutex();
    return *mutex;
}
}  // namespace

void RefCount_Init() { (void)RefCountMutex(); }

void RefCount_Lock() { RefCountMutex().lock(); }

void RefCount_Unlock() { RefCountMutex().unlock(); }
