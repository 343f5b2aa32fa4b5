// Threads of the engine (collector, audio mixing and streaming, audio-group
// loading, debugger link). An entry function receives its Thread record and
// returns when the stop request is set.
//
// Owners stop a thread with RequestStop() followed by Join() (or Stop(),
// which does both). The stop request is written under the thread's own
// "TermMutex"; an entry function may read it without the lock.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "engine/foundation/mutex.h"

class Thread {
public:
    using EntryFunction = void (*)(Thread* thread);

    Thread();
    // Stops and joins a thread that is still running.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Stores entry and data, sets the running flag and creates the thread
    // with default attributes. Name and priority (0, 1 or 2) are not used on
    // this platform. False when creation failed (the error is kept in
    // CreateResult() and the running flag is cleared) or when the record
    // already holds a thread that has not been joined.
    bool Start(EntryFunction entry, void* userData, const char* name, int priority);
    // Waits for the thread to end. Does nothing when no thread was started
    // or it was joined already.
    void Join();
    // Sets the stop request under the "TermMutex".
    void RequestStop();
    // RequestStop() then Join().
    void Stop();

    bool StopRequested() const { return m_StopRequested.load(std::memory_order_acquire); }
    // True from Start() until the entry function has returned.
    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    void* UserData() const { return m_UserData; }
    int32_t CreateResult() const { return m_CreateResult; }
    Mutex& TermMutex() { return m_TermMutex; }

private:
    static void* Trampoline(void* arg);

    pthread_t m_Handle{};
    int32_t m_CreateResult = 0;
    std::atomic<bool> m_StopRequested{false};
    std::atomic<bool> m_Running{false};
    void* m_UserData = nullptr;
    EntryFunction m_Entry = nullptr;
    Mutex m_TermMutex{"TermMutex"};
    bool m_Joinable = false;
};

// Sleeps the calling thread for the given milliseconds (callers pass 0 to
// 999; larger values are honoured as well).
void Thread_Sleep(uint32_t milliseconds);
