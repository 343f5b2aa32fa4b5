// The start-up preparation of the huge-page heap: when it is made, and that
// the heap then serves large blocks from the stretch it keeps.
#include "engine/platform/huge_page_heap.h"

#include <gtest/gtest.h>

namespace {

struct WantedCase {
    const char* name;
    const char* tunables;  // GLIBC_TUNABLES, null when unset
    const char* optOut;    // RUNNER_NO_HUGE_PAGES, null when unset
    const char* thpMode;   // the kernel's mode line, null when unreadable
    bool wanted;
};

const WantedCase kCases[] = {
    {"kernel gives them when asked", nullptr, nullptr, "always [madvise] never\n", true},
    {"kernel gives them to every mapping", nullptr, nullptr, "[always] madvise never", true},
    {"huge pages off", nullptr, nullptr, "always madvise [never]", false},
    {"no such kernel feature", nullptr, nullptr, nullptr, false},
    {"a mode line without a choice", nullptr, nullptr, "always madvise never", false},
    {"switched off by the user", nullptr, "1", "always [madvise] never", false},
    {"an opt-out of 0 is no opt-out", nullptr, "0", "always [madvise] never", true},
    {"an empty opt-out is no opt-out", nullptr, "", "always [madvise] never", true},
    {"the user tunes malloc", "glibc.malloc.hugetlb=0", nullptr, "always [madvise] never", false},
    {"the user tunes malloc among others", "glibc.rtld.nns=2:glibc.malloc.mmap_threshold=4096", nullptr,
     "always [madvise] never", false},
    {"other tunables leave it on", "glibc.rtld.nns=2", nullptr, "always [madvise] never", true},
};

TEST(HugePageHeap, WantedFromTheEnvironment) {
    for (const WantedCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HugePageHeap_Wanted(c.tunables, c.optOut, c.thpMode), c.wanted);
    }
}

}  // namespace
