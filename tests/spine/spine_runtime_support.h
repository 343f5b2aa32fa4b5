// Shared pieces of the skeletal runtime's tests: the fixture over the spine
// area and the areas beneath it, and allocation hooks that count the blocks
// the runtime holds, so a test can tell that a dispose released everything.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "engine/assets/assets_lifecycle.h"
#include "engine/data/data_lifecycle.h"
#include "engine/foundation/foundation_lifecycle.h"
#include "engine/gfx/gfx_lifecycle.h"
#include "engine/js/js_lifecycle.h"
#include "engine/net/net_lifecycle.h"
#include "engine/platform/platform_lifecycle.h"
#include "engine/script/script_lifecycle.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/spine_lifecycle.h"
#include "engine/vm/vm_lifecycle.h"
#include "tests/area_fixture.h"

namespace spine_test_support {

using SpineAreaTest = AreaTest<Foundation_Lifecycle, Script_Lifecycle, Js_Lifecycle, Vm_Lifecycle, Data_Lifecycle,
                               Net_Lifecycle, Platform_Lifecycle, Gfx_Lifecycle, Assets_Lifecycle, Spine_Lifecycle>;

// Blocks handed out through the runtime's hooks and not yet freed.
inline int64_t g_LiveBlocks = 0;

inline void* CountingMalloc(size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p) ++g_LiveBlocks;
    return p;
}
inline void* CountingRealloc(void* ptr, size_t size) {
    void* p = std::realloc(ptr, size == 0 ? 1 : size);
    if (!ptr && p) ++g_LiveBlocks;
    return p;
}
inline void CountingFree(void* ptr) {
    if (ptr) --g_LiveBlocks;
    std::free(ptr);
}

// The fixture with the counting hooks installed (the lifecycle reset puts
// the defaults back after the test).
class CountingAllocTest : public SpineAreaTest {
protected:
    void SetUp() override {
        SpineAreaTest::SetUp();
        g_LiveBlocks = 0;
        Spine_SetMallocHook(CountingMalloc);
        Spine_SetReallocHook(CountingRealloc);
        Spine_SetFreeHook(CountingFree);
    }
};

}  // namespace spine_test_support
