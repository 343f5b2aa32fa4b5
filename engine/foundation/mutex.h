// Recursive mutexes. Every lock in the engine is one of these: a thread that
// holds a Mutex may lock it again and must unlock it as often as it locked it.
#pragma once

#include <pthread.h>

class Mutex {
public:
    // The name ("MemoryManagerMutex", "DsMutex", "TermMutex", ...) documents
    // the lock at its creation site; it is not kept.
    explicit Mutex(const char* name = nullptr);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Initialises the mutex again (same effect as the constructor). Only for
    // a mutex that nobody holds.
    void Init(const char* name);
    // Blocks until the mutex is held; true on success.
    bool Lock();
    void Unlock();

private:
    pthread_mutex_t m_Mutex;
};

// Holds a Mutex for the lifetime of the guard.
class MutexGuard {
public:
    explicit MutexGuard(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
    ~MutexGuard() { m_Mutex.Unlock(); }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

private:
    Mutex& m_Mutex;
};
