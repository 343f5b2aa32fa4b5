#include "engine/platform/huge_page_heap.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/foundation/memory_manager.h"

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Blocks under this come from the heap (glibc's largest threshold).
constexpr int kHeapBlockLimit = 32 << 20;
// The stretch the heap grows by at start, in blocks under the limit.
constexpr int kReserveBlocks = 8;
constexpr size_t kReserveBlock = size_t{30} << 20;
// Above the stretch, so the heap keeps it when it is given back.
constexpr int kTrimThreshold = 512 << 20;
// What the heap grows by past the stretch, beyond what a block asks.
constexpr int kTopPad = 16 << 20;

// The mode the kernel's sysfs file marks with brackets, e.g. "always
// [madvise] never" -> "madvise"; empty when there is none.
std::string SelectedMode(const char* text) {
    if (text == nullptr) return {};
    const char* open = std::strchr(text, '[');
    const char* close = open != nullptr ? std::strchr(open, ']') : nullptr;
    if (close == nullptr) return {};
    return std::string(open + 1, close);
}

void Advise(uintptr_t begin, uintptr_t end) { Memory_AdviseHugePages(reinterpret_cast<void*>(begin), end - begin); }

}  // namespace

bool HugePageHeap_Wanted(const char* tunables, const char* optOut, const char* thpMode) {
    if (optOut != nullptr && optOut[0] != '\0' && std::strcmp(optOut, "0") != 0) return false;
    // The user's own tuning of the allocator stands.
    if (tunables != nullptr && std::strstr(tunables, "glibc.malloc.") != nullptr) return false;
    const std::string mode = SelectedMode(thpMode);
    return mode == "always" || mode == "madvise";
}

void HugePageHeap_Prepare() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's allocator is not glibc's: nothing to prepare.
    return;
#endif
    char mode[128] = {};
    if (FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r")) {
        if (std::fgets(mode, sizeof mode, f) == nullptr) mode[0] = '\0';
        std::fclose(f);
    }
    if (!HugePageHeap_Wanted(std::getenv("GLIBC_TUNABLES"), std::getenv(kHugePageHeapOptOut),
                             mode[0] != '\0' ? mode : nullptr)) {
        return;
    }
    mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_TOP_PAD, kTopPad);
    // The heap grows by the stretch now, while nothing else allocates; the
    // blocks are never touched, so only their headers' pages are faulted.
    void* blocks[kReserveBlocks] = {};
    uintptr_t low = UINTPTR_MAX, high = 0;
    for (void*& block : blocks) {
        block = std::malloc(kReserveBlock);
        if (block == nullptr) continue;
        low = std::min(low, reinterpret_cast<uintptr_t>(block));
        high = std::max(high, reinterpret_cast<uintptr_t>(block) + kReserveBlock);
    }
    // One stretch when the heap grew in one piece; block by block when it
    // could not (another mapping in the way makes glibc map the rest apart).
    if (high > low && high - low < kReserveBlocks * (kReserveBlock + kHugePage)) {
        Advise(low, high);
    } else {
        for (void* block : blocks)
            if (block != nullptr) Advise(reinterpret_cast<uintptr_t>(block), reinterpret_cast<uintptr_t>(block) + kReserveBlock);
    }
    for (int i = kReserveBlocks - 1; i >= 0; --i) std::free(blocks[i]);
}
