// The start-up decision about restarting with glibc's huge-page heap: when
// to restart, what GLIBC_TUNABLES the restarted process gets and how the
// restarted process puts the user's value back.
#include "engine/platform/huge_page_heap.h"

#include <gtest/gtest.h>

namespace {

using Action = HugePageHeapPlan::Action;

// What the restart adds: huge pages, and blocks under 32 MB from the heap.
constexpr const char* kOurs = "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432";

struct PlanCase {
    const char* name;
    const char* tunables;  // GLIBC_TUNABLES, null when unset
    const char* marker;    // the restarted-process marker, null when unset
    const char* optOut;    // RUNNER_NO_HUGE_PAGES, null when unset
    const char* thpMode;   // the kernel's mode line, null when unreadable
    Action action;
    const char* wantTunables;
    const char* wantMarker;
    bool wantUnset;
};

const PlanCase kCases[] = {
    {"first start, no tunables", nullptr, nullptr, nullptr, "always [madvise] never\n", Action::Restart,
     kOurs, "-", false},
    {"kernel gives them to every mapping", nullptr, nullptr, nullptr, "[always] madvise never", Action::Restart,
     kOurs, "-", false},
    {"the user's tunables after ours, so theirs win", "glibc.malloc.mmap_threshold=4096", nullptr, nullptr,
     "always [madvise] never", Action::Restart,
     "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432:glibc.malloc.mmap_threshold=4096",
     "=glibc.malloc.mmap_threshold=4096", false},
    {"an empty variable comes back empty", "", nullptr, nullptr, "always [madvise] never", Action::Restart,
     kOurs, "=", false},
    {"the user chose the tunable", "glibc.malloc.hugetlb=0", nullptr, nullptr, "always [madvise] never",
     Action::Nothing, "", "", false},
    {"huge pages off", nullptr, nullptr, nullptr, "always madvise [never]", Action::Nothing, "", "", false},
    {"no such kernel feature", nullptr, nullptr, nullptr, nullptr, Action::Nothing, "", "", false},
    {"a mode line without a choice", nullptr, nullptr, nullptr, "always madvise never", Action::Nothing, "", "",
     false},
    {"switched off by the user", nullptr, nullptr, "1", "always [madvise] never", Action::Nothing, "", "", false},
    {"an opt-out of 0 is no opt-out", nullptr, nullptr, "0", "always [madvise] never", Action::Restart,
     kOurs, "-", false},
    {"restarted, the user had none", "glibc.malloc.hugetlb=1", "-", nullptr, "always [madvise] never",
     Action::Restore, "", "", true},
    {"restarted, the user's value back", "a=1:glibc.malloc.hugetlb=1", "=a=1", nullptr, "always [madvise] never",
     Action::Restore, "a=1", "", false},
    {"restarted, never a second restart", "glibc.malloc.hugetlb=1", "-", "1", nullptr, Action::Restore, "", "", true},
};

TEST(HugePageHeap, PlanFromTheEnvironment) {
    for (const PlanCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const HugePageHeapPlan plan = HugePageHeap_Plan(c.tunables, c.marker, c.optOut, c.thpMode);
        EXPECT_EQ(plan.action, c.action);
        EXPECT_EQ(plan.tunables, c.wantTunables);
        EXPECT_EQ(plan.marker, c.wantMarker);
        EXPECT_EQ(plan.restoreUnset, c.wantUnset);
    }
}

// The restarted process's marker turns the user's own value back into what
// the first process saw, whatever it was.
TEST(HugePageHeap, RestartThenRestoreGivesTheUsersValueBack) {
    for (const char* user : {static_cast<const char*>(nullptr), "", "glibc.malloc.tcache_count=0"}) {
        SCOPED_TRACE(user == nullptr ? "(unset)" : user);
        const HugePageHeapPlan first = HugePageHeap_Plan(user, nullptr, nullptr, "always [madvise] never");
        ASSERT_EQ(first.action, Action::Restart);
        const HugePageHeapPlan second =
            HugePageHeap_Plan(first.tunables.c_str(), first.marker.c_str(), nullptr, "always [madvise] never");
        ASSERT_EQ(second.action, Action::Restore);
        EXPECT_EQ(second.restoreUnset, user == nullptr);
        if (user != nullptr) {
            EXPECT_EQ(second.tunables, user);
        }
    }
}

}  // namespace
