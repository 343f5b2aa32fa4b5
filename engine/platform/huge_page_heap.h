// The process's heap on transparent huge pages.
//
// The first frame allocates tens of megabytes at once (decoded texture
// pages, the driver's copies of them, render targets); faulted in 4 KB at a
// time that is thousands of page faults, which on the software renderer cost
// more than the drawing. So, first thing in main, the heap is made to take
// blocks under 32 MB itself (glibc would map each block of 128 KB and more on
// its own, at any 4 KB boundary, where few 2 MB pages fit), it grows by a
// 240 MB stretch of address space that is marked for huge pages and then
// given back to the heap (untouched, it costs no memory), and it keeps that
// stretch instead of trimming it, so the blocks the game and the driver take
// fault in 2 MB at a time.
#pragma once

// Switched off by a user who sets it to anything but 0 (a memory checker, a
// look at the allocator's plain behaviour).
constexpr const char* kHugePageHeapOptOut = "RUNNER_NO_HUGE_PAGES";

// Whether to prepare the heap, from the environment's values (null when
// unset) and the kernel's transparent-huge-page mode (the content of
// /sys/kernel/mm/transparent_hugepage/enabled, null when unreadable): not
// when switched off, not when the kernel's huge pages are off, and not when
// the user tunes glibc's malloc through GLIBC_TUNABLES.
bool HugePageHeap_Wanted(const char* tunables, const char* optOut, const char* thpMode);

// Prepares the heap when wanted. Call it first thing in main, before any
// thread starts.
void HugePageHeap_Prepare();
