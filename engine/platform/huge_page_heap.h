// The process's heap on transparent huge pages.
//
// The first frame allocates tens of megabytes at once (decoded texture
// pages, the driver's copies of them, render targets); faulted in 4 KB at a
// time that is thousands of page faults, which on the software renderer cost
// more than the drawing. glibc's malloc asks the kernel for transparent huge
// pages for its heap and its large blocks when the tunable
// "glibc.malloc.hugetlb" is 1 (and a block of its own mapping starts at any
// 4 KB boundary, so blocks under 32 MB are better taken from the heap:
// "glibc.malloc.mmap_threshold"), but it reads tunables only when a process
// starts. So the runner, first thing, starts itself once more with the
// tunables put in front of GLIBC_TUNABLES, and the restarted process puts the
// variable back as it was, so that programs it starts see the user's own.
#pragma once

#include <string>

// What the start of the process should do about the heap.
struct HugePageHeapPlan {
    enum class Action {
        Nothing,  // run as it is (already restarted, switched off, or nothing to gain)
        Restart,  // set the two variables below and run the executable again
        Restore,  // this is the restarted process: put GLIBC_TUNABLES back
    };
    Action action = Action::Nothing;
    // Restart: the GLIBC_TUNABLES to start with, and the marker that keeps the
    // user's value for the restarted process. Restore: the user's value.
    std::string tunables;
    std::string marker;
    bool restoreUnset = false;  // Restore: the user had no GLIBC_TUNABLES
};

// The environment variable that marks the restarted process; it holds "-"
// when the user had no GLIBC_TUNABLES, else "=" and the user's value.
constexpr const char* kHugePageHeapMarker = "RUNNER_HEAP_RESTARTED";
// Set to 1 by a user who wants no restart (a debugger, a memory checker).
constexpr const char* kHugePageHeapOptOut = "RUNNER_NO_HUGE_PAGES";

// The decision from the environment's values (null when unset) and the
// kernel's transparent-huge-page mode (the content of
// /sys/kernel/mm/transparent_hugepage/enabled, null when unreadable).
HugePageHeapPlan HugePageHeap_Plan(const char* tunables, const char* marker, const char* optOut,
                                   const char* thpMode);

// Carries the plan out on this process: restarts it through /proc/self/exe
// with argv (returning only when that fails, with the environment as it
// was), or restores GLIBC_TUNABLES. Call it before anything else in main.
void HugePageHeap_Start(char** argv);
