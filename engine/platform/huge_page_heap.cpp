#include "engine/platform/huge_page_heap.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kTunable = "glibc.malloc.hugetlb";
// Huge pages for the heap and its large blocks; blocks under 32 MB from the
// heap (glibc maps each block from 128 KB on by itself by default, and a
// mapping of its own starts at any 4 KB boundary, so most of a texture's
// few megabytes would still fault page by page).
constexpr const char* kSetting = "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432";

// The mode the kernel's sysfs file marks with brackets, e.g. "always
// [madvise] never" -> "madvise"; empty when there is none.
std::string SelectedMode(const char* text) {
    if (text == nullptr) return {};
    const char* open = std::strchr(text, '[');
    const char* close = open != nullptr ? std::strchr(open, ']') : nullptr;
    if (close == nullptr) return {};
    return std::string(open + 1, close);
}

}  // namespace

HugePageHeapPlan HugePageHeap_Plan(const char* tunables, const char* marker, const char* optOut,
                                   const char* thpMode) {
    HugePageHeapPlan plan;
    if (marker != nullptr) {
        plan.action = HugePageHeapPlan::Action::Restore;
        if (marker[0] == '=') {
            plan.tunables = marker + 1;
        } else {
            plan.restoreUnset = true;
        }
        return plan;
    }
    if (optOut != nullptr && std::strcmp(optOut, "0") != 0 && optOut[0] != '\0') return plan;
    // The user's own choice of the tunable stands.
    if (tunables != nullptr && std::strstr(tunables, kTunable) != nullptr) return plan;
    // Huge pages switched off (or no such kernel feature): nothing to gain.
    const std::string mode = SelectedMode(thpMode);
    if (mode != "always" && mode != "madvise") return plan;
    plan.action = HugePageHeapPlan::Action::Restart;
    // The user's own tunables come after: the last value of a tunable is
    // the one glibc takes.
    if (tunables != nullptr && tunables[0] != '\0') {
        plan.tunables = kSetting;
        plan.tunables += ':';
        plan.tunables += tunables;
        plan.marker = std::string("=") + tunables;
    } else {
        plan.tunables = kSetting;
        plan.marker = tunables != nullptr ? "=" : "-";
    }
    return plan;
}

void HugePageHeap_Start(char** argv) {
    char mode[128] = {};
    if (FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r")) {
        if (std::fgets(mode, sizeof mode, f) == nullptr) mode[0] = '\0';
        std::fclose(f);
    }
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const std::string userTunables = tunables != nullptr ? tunables : "";
    const HugePageHeapPlan plan = HugePageHeap_Plan(tunables, std::getenv(kHugePageHeapMarker),
                                                    std::getenv(kHugePageHeapOptOut), mode[0] != '\0' ? mode : nullptr);
    switch (plan.action) {
        case HugePageHeapPlan::Action::Nothing:
            return;
        case HugePageHeapPlan::Action::Restore:
            if (plan.restoreUnset) {
                unsetenv("GLIBC_TUNABLES");
            } else {
                setenv("GLIBC_TUNABLES", plan.tunables.c_str(), 1);
            }
            unsetenv(kHugePageHeapMarker);
            return;
        case HugePageHeapPlan::Action::Restart:
            break;
    }
    if (argv == nullptr || argv[0] == nullptr) return;
    setenv(kHugePageHeapMarker, plan.marker.c_str(), 1);
    setenv("GLIBC_TUNABLES", plan.tunables.c_str(), 1);
    execv("/proc/self/exe", argv);
    // Still here: the restart failed; run on as we are.
    unsetenv(kHugePageHeapMarker);
    if (tunables != nullptr) {
        setenv("GLIBC_TUNABLES", userTunables.c_str(), 1);
    } else {
        unsetenv("GLIBC_TUNABLES");
    }
}
