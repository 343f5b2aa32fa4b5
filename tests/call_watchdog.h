// A watchdog for the sweeps that make many short calls into the engine: a
// call that has not returned after the bound is reported by the name it was
// entered under, and the run ends there (a hang, not a slow machine: each
// call takes milliseconds).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace test_support {

// The bound a sweep's watchdog waits: the seconds the environment variable
// `name` holds, 300 when it is unset or not above 0.
inline std::chrono::seconds WatchdogSeconds(const char* name) {
    const char* text = std::getenv(name);
    const int n = text != nullptr ? std::atoi(text) : 0;
    return std::chrono::seconds(n > 0 ? n : 300);
}

class CallWatchdog {
public:
    explicit CallWatchdog(std::chrono::seconds hang)
        : thread_([this, hang] {
              std::unique_lock<std::mutex> lock(mutex_);
              while (!stop_) {
                  const uint64_t seen = calls_;
                  if (wake_.wait_for(lock, hang, [&] { return stop_ || calls_ != seen; })) continue;
                  if (running_ != nullptr) {
                      std::fprintf(stderr, "%s has not returned after %lld seconds\n", running_.load(),
                                   static_cast<long long>(hang.count()));
                      std::abort();
                  }
              }
          }) {}
    ~CallWatchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    CallWatchdog(const CallWatchdog&) = delete;
    CallWatchdog& operator=(const CallWatchdog&) = delete;

    // `name` must stay valid until Leave.
    void Enter(const char* name) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            running_ = name;
            ++calls_;
        }
        wake_.notify_one();
    }
    void Leave() { running_ = nullptr; }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<const char*> running_{nullptr};
    uint64_t calls_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace test_support
