/*
 * Runs an entry function on a POSIX thread and tracks its life with three flags: running, stop
 * requested and joinable. Start passes the Thread record itself to Trampoline, which calls the
 * entry and then clears the running flag. Stop sets the request and then waits in Join, so the
 * entry function must watch StopRequested for Stop to return.
 */
#include "engine/foundation/thread.h"

#include <cerrno>
#include <ctime>

Thread::Thread() = default;

Thread::~Thread() {
    // A thread still holding a pointer to this record must end before the record goes away, so a
    // joinable thread is stopped and joined here.
    if (m_Joinable) Stop();
}

void* Thread::Trampoline(void* arg) {
    Thread* thread = static_cast<Thread*>(arg);
    thread->m_Entry(thread);
    // The release store makes everything the entry function wrote visible to a thread that sees
    // IsRunning turn false.
    thread->m_Running.store(false, std::memory_order_release);
    return nullptr;
}

bool Thread::Start(EntryFunction entry, void* userData, const char*, int) {
    if (m_Joinable || entry == nullptr) return false;
    m_Entry = entry;
    m_UserData = userData;
    m_StopRequested.store(false, std::memory_order_release);
    // Set before creation so the flag cannot be raised after a short-lived thread has already
    // cleared it.
    m_Running.store(true, std::memory_order_release);
    m_CreateResult = pthread_create(&m_Handle, nullptr, &Thread::Trampoline, this);
    if (m_CreateResult != 0) {
        m_Running.store(false, std::memory_order_release);
        return false;
    }
    m_Joinable = true;
    return true;
}

void Thread::Join() {
    if (!m_Joinable) return;
    pthread_join(m_Handle, nullptr);
    m_Joinable = false;
}

void Thread::RequestStop() {
    m_TermMutex.Lock();
    m_StopRequested.store(true, std::memory_order_release);
    m_TermMutex.Unlock();
}

void Thread::Stop() {
    RequestStop();
    Join();
}

void Thread_Sleep(uint32_t milliseconds) {
    // For example, 1500 ms becomes 1 s and 500,000,000 ns.
    timespec request{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    timespec remaining{};
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}
