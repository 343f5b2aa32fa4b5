/*
 * Unit tests for the Spine runtime support layer: growable typed arrays, color clamping, file
 * reading, allocation hooks, and the random and easing helpers. The array tests derive from
 * CountingAllocTest and end by expecting g_LiveBlocks to be zero, so every Create must be paired
 * with a Dispose before that check. The color and support tests use SpineAreaTest. The support
 * tests install debug-malloc and random hooks and call ResetAreas to go back to the defaults.
 * Where several inputs share one check, a table of cases drives it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/spine/runtime/arrays.h"
#include "engine/spine/runtime/color.h"
#include "engine/spine/runtime/extension.h"
#include "tests/spine/spine_runtime_support.h"

namespace spine_runtime_support_test {

namespace {

using spine_test_support::CountingAllocTest;
using spine_test_support::g_LiveBlocks;
using spine_test_support::SpineAreaTest;

class SpineArrays : public CountingAllocTest {};

// The expected steps are the previous capacity times 1.75, truncated, starting from a floor of 8:
// 8→14, 14→24 (24.5), 24→42, 42→73 (73.5), 73→127 (127.75).
TEST_F(SpineArrays, AddGrowsTheCapacityByTheFixedSteps) {
    FloatArray* a = FloatArray_Create(0);
    std::vector<int32_t> capacities;
    // 74 additions are one more than the 73 capacity, so the last growth, to 127, is recorded too.
    for (int32_t i = 0; i < 74; ++i) {
        int32_t before = a->capacity;
        FloatArray_Add(a, static_cast<float>(i));
        if (a->capacity != before) capacities.push_back(a->capacity);
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{8, 14, 24, 42, 73, 127}));
    ASSERT_EQ(a->size, 74);
    for (int32_t i = 0; i < 74; ++i) ASSERT_EQ(a->items[i], static_cast<float>(i)) << i;
    FloatArray_Dispose(a);
    EXPECT_EQ(g_LiveBlocks, 0);
}

TEST_F(SpineArrays, SetSizeAndEnsureCapacityGrowOnlyWhenTheyMust) {
    struct Case {
        const char* what;
        int32_t initialCapacity;
        bool setSize;  // else EnsureCapacity
        int32_t request;
        int32_t size, capacity;
    };
    // SetSize grows to the truncated 1.75× of the requested size (20 gives 35), with a floor of 8.
    // EnsureCapacity grows to exactly the request and leaves the size at 0.
    const Case cases[] = {
        {"SetSize below the capacity", 8, true, 5, 5, 8},
        {"SetSize beyond it: 1.75 x the size", 8, true, 20, 20, 35},
        {"SetSize to 1: the floor of 8", 0, true, 1, 1, 8},
        {"EnsureCapacity below the capacity", 8, false, 5, 0, 8},
        {"EnsureCapacity beyond it: exactly the request", 8, false, 9, 0, 9},
    };
    for (const Case& c : cases) {
        IntArray* a = IntArray_Create(c.initialCapacity);
        IntArray* same = c.setSize ? IntArray_SetSize(a, c.request) : IntArray_EnsureCapacity(a, c.request);
        EXPECT_EQ(same, a) << c.what;
        EXPECT_EQ(a->size, c.size) << c.what;
        EXPECT_EQ(a->capacity, c.capacity) << c.what;
        a->items[a->capacity - 1] = 7;  // the storage really holds that many
        IntArray_Dispose(a);
    }
    EXPECT_EQ(g_LiveBlocks, 0);
}

TEST_F(SpineArrays, RemoveAtPopPeekClearAndAddAllKeepTheOrder) {
    ShortArray* a = ShortArray_Create(2);
    const int16_t values[] = {9, 1, 2, 3, 9};
    // The offset and count arguments take values[1..3], which is 1, 2, 3. The second call has a
    // count of 0 and must add nothing.
    ShortArray_AddAllValues(a, values, 1, 3);
    ShortArray_AddAllValues(a, values, 0, 0);
    ASSERT_EQ(a->size, 3);
    // Removing index 0 shifts the later items down, so 2 and 3 keep their order at indexes 0 and
    // 1.
    ShortArray_RemoveAt(a, 0);
    ASSERT_EQ(a->size, 2);
    EXPECT_EQ(a->items[0], 2);
    EXPECT_EQ(a->items[1], 3);
    EXPECT_EQ(ShortArray_Peek(a), 3);
    EXPECT_EQ(ShortArray_Pop(a), 3);
    EXPECT_EQ(a->size, 1);
    EXPECT_EQ(ShortArray_Peek(a), 2);

    // AddAll of the array onto itself doubles it once.
    ShortArray_Add(a, 5);
    ShortArray_AddAll(a, a);
    ASSERT_EQ(a->size, 4);
    EXPECT_EQ((std::vector<int16_t>(a->items, a->items + 4)), (std::vector<int16_t>{2, 5, 2, 5}));
    int32_t capacity = a->capacity;
    // Clear resets only the size. The capacity is kept for reuse, as the next checks confirm.
    ShortArray_Clear(a);
    EXPECT_EQ(a->size, 0);
    EXPECT_EQ(a->capacity, capacity);
    ShortArray_Dispose(a);

    UnsignedShortArray* u = UnsignedShortArray_Create(1);
    UnsignedShortArray_Add(u, 65535);
    // Contains reports a hit as -1 and a miss as 0. The value 65535 checks that the full unsigned
    // short range survives storage and Pop.
    EXPECT_EQ(UnsignedShortArray_Contains(u, 65535), -1);
    EXPECT_EQ(UnsignedShortArray_Pop(u), 65535);
    UnsignedShortArray_Dispose(u);
    EXPECT_EQ(g_LiveBlocks, 0);
}

TEST_F(SpineArrays, ContainsUsesValueEqualityOrIdentity) {
    FloatArray* f = FloatArray_Create(4);
    FloatArray_Add(f, 1.5f);
    FloatArray_Add(f, NAN);
    EXPECT_EQ(FloatArray_Contains(f, 1.5f), -1);
    EXPECT_EQ(FloatArray_Contains(f, 2.5f), 0);
    // NaN never compares equal to itself, so a stored NaN is still reported missing.
    EXPECT_EQ(FloatArray_Contains(f, NAN), 0);

    // A pointer array finds the very array, not an equal one, and disposing
    // it leaves the arrays it refers to alive.
    FloatArray* twin = FloatArray_Create(4);
    FloatArray_Add(twin, 1.5f);
    FloatArray_Add(twin, NAN);
    // A pointer array compares elements by address. The twin holds the same values but is a
    // different object, so it is not found.
    ArrayFloatArray* arrays = ArrayFloatArray_Create(0);
    ArrayFloatArray_Add(arrays, f);
    EXPECT_EQ(ArrayFloatArray_Contains(arrays, f), -1);
    EXPECT_EQ(ArrayFloatArray_Contains(arrays, twin), 0);
    // Disposing the pointer array frees only its own storage. The element it held stays readable
    // below and is disposed separately.
    ArrayFloatArray_Dispose(arrays);
    EXPECT_EQ(f->items[0], 1.5f);
    FloatArray_Dispose(f);
    FloatArray_Dispose(twin);

    ArrayShortArray* shorts = ArrayShortArray_Create(1);
    ShortArray* s = ShortArray_Create(1);
    ArrayShortArray_Add(shorts, s);
    // A null pointer can be stored and found. After RemoveAt(0), the first element is gone and
    // Contains no longer finds it.
    ArrayShortArray_Add(shorts, nullptr);
    EXPECT_EQ(ArrayShortArray_Contains(shorts, nullptr), -1);
    ArrayShortArray_RemoveAt(shorts, 0);
    EXPECT_EQ(ArrayShortArray_Contains(shorts, s), 0);
    ArrayShortArray_Dispose(shorts);
    ShortArray_Dispose(s);
    EXPECT_EQ(g_LiveBlocks, 0);
}

class SpineColor : public SpineAreaTest {};

// SetFromFloats clamps each channel to 0..1, while SetFromColor copies out-of-range values raw.
// AddFloats clamps the sums: -1+0.25 gives 0, 2-0.5=1.5 gives 1. AddColor then gives
// 0.75+0.5=1.25, which clamps to 1, for both b and a.
TEST_F(SpineColor, SettingAndAddingClampWhileCopyingDoesNot) {
    Color c;
    Color_SetFromFloats(&c, -1, 0.5f, 2, 1);
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 0.5f);
    EXPECT_EQ(c.b, 1);
    EXPECT_EQ(c.a, 1);

    const Color wild = {-1, 2, 0, 0};
    Color_SetFromColor(&c, &wild);
    EXPECT_EQ(c.r, -1);
    EXPECT_EQ(c.g, 2);

    Color_AddFloats(&c, 0.25f, -0.5f, 0.75f, 0.5f);
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 1);
    EXPECT_EQ(c.b, 0.75f);
    EXPECT_EQ(c.a, 0.5f);

    const Color more = {0.5f, 0.5f, 0.5f, 0.75f};
    Color_AddColor(&c, &more);
    EXPECT_EQ(c.r, 0.5f);
    EXPECT_EQ(c.b, 1);
    EXPECT_EQ(c.a, 1);

    Color* owned = Color_Create();
    Color_SetFromColor(owned, &c);
    EXPECT_EQ(owned->r, 0.5f);
    Color_Dispose(owned);
    // Disposing null is expected to return without effect.
    Color_Dispose(nullptr);
}

class SpineSupport : public SpineAreaTest {};

// Uses RUNNER_TEST_TMP when it is set and non-empty, else /tmp. The process id in the name keeps
// parallel runs from sharing one file.
std::string TempPath(const char* stem) {
    const char* base = std::getenv("RUNNER_TEST_TMP");
    return std::string(base && *base ? base : "/tmp") + "/" + stem + "_" + std::to_string(getpid());
}

TEST_F(SpineSupport, ReadFileGivesTheWholeFileOrNullWithTheLengthUntouched) {
    std::string path = TempPath("spine_read_file");
    // The embedded NUL checks that the read is measured by the returned length, not by a
    // terminator.
    const std::string contents("ab\0cd", 5);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
    // The -7 sentinel shows that a successful read overwrites the length.
    int32_t length = -7;
    char* data = Spine_ReadFile(path.c_str(), &length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, static_cast<size_t>(length)), contents);
    Spine_Free(data);

    f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    length = -7;
    // For an empty file only the zero length is checked. The returned pointer is simply freed.
    data = Spine_ReadFile(path.c_str(), &length);
    EXPECT_EQ(length, 0);
    Spine_Free(data);
    std::remove(path.c_str());

    // A missing file and a folder both give null and leave the length.
    for (const std::string& unreadable : {path + "_missing", std::string(".")}) {
        length = 42;
        EXPECT_EQ(Spine_ReadFile(unreadable.c_str(), &length), nullptr) << unreadable;
        EXPECT_EQ(length, 42) << unreadable;
    }
}

std::vector<std::pair<std::string, int>> g_DebugCalls;
// Records the file and line of each hooked allocation, then defers to malloc.
void* DebugMalloc(size_t size, const char* file, int line) {
    g_DebugCalls.emplace_back(file, line);
    return std::malloc(size);
}
float g_NextRandom = 0;
// Returns whatever the test last stored, so the random helpers become deterministic.
float FixedRandom() { return g_NextRandom; }

TEST_F(SpineSupport, TheDebugHookTakesOverAllocationUntilTheResetAndCallocClears) {
    g_DebugCalls.clear();
    Spine_SetDebugMallocHook(DebugMalloc);
    // 3×5 = 15 bytes, all of which must come back zeroed.
    unsigned char* p = static_cast<unsigned char*>(Spine_Calloc(3, 5, "module.cpp", 17));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(p[i], 0) << i;
    Spine_Free(p);
    // The copy macro also goes through the hook, recording this test file's name as its file,
    // which is checked below.
    char* copy = SPINE_COPY_STRING("bone");
    EXPECT_STREQ(copy, "bone");
    Spine_Free(copy);
    ASSERT_EQ(g_DebugCalls.size(), 2u);
    EXPECT_EQ(g_DebugCalls[0], (std::pair<std::string, int>{"module.cpp", 17}));
    EXPECT_NE(g_DebugCalls[1].first.find("runtime_support_test.cpp"), std::string::npos);

    // An element count whose byte total wraps around is refused.
    EXPECT_EQ(Spine_Calloc(SIZE_MAX / 2, 4, "module.cpp", 1), nullptr);
    EXPECT_EQ(g_DebugCalls.size(), 2u);

    // After the reset the hook is gone, and a further allocation is not recorded.
    ResetAreas();
    Spine_Free(Spine_Malloc(4, "module.cpp", 3));
    EXPECT_EQ(g_DebugCalls.size(), 2u);
}

TEST_F(SpineSupport, RandomHelpersAndEasingCurves) {
    Spine_SetRandomHook(FixedRandom);
    struct Case {
        float random;
        float range, triangular, triangularMode;
    };
    // Range 10..20; triangular over 0..4 (mode 2) and with mode 1.
    const Case cases[] = {
        {0.0f, 10.0f, 0.0f, 0.0f},
        {0.25f, 12.5f, 0.0f + std::sqrt(0.25f * 4 * 2), 0.0f + std::sqrt(0.25f * 4 * 1)},
        {0.5f, 15.0f, 2.0f, 4.0f - std::sqrt(4 * 0.5f * 3)},
        {1.0f, 20.0f, 4.0f, 4.0f},
    };
    // RandomRange gives 10 + r×10. For a mode at the fraction f of the span, a triangular draw
    // below f gives min+√(r·span·(mode−min)), otherwise max−√((1−r)·span·(max−mode)). With mode 1
    // (f=0.25), r=0.5 gives 4−√6.
    for (const Case& c : cases) {
        g_NextRandom = c.random;
        EXPECT_FLOAT_EQ(Spine_Random(), c.random);
        EXPECT_FLOAT_EQ(Spine_RandomRange(10, 20), c.range) << c.random;
        EXPECT_FLOAT_EQ(Spine_RandomTriangular(0, 4), c.triangular) << c.random;
        EXPECT_FLOAT_EQ(Spine_RandomTriangularWithMode(0, 4, 1), c.triangularMode) << c.random;
    }
    // Without the hook the default generator must stay within [0, 1).
    ResetAreas();
    for (int i = 0; i < 100; ++i) {
        float r = Spine_Random();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }

    // Pow2InOut gives 2t² below 0.5 and 1−2(1−t)² above it: 0.125 and 0.875. Pow2Out(0.5) = 1−0.25
    // = 0.75, so interpolating 10..20 gives 10+10×0.75 = 17.5.
    EXPECT_FLOAT_EQ(Spine_Pow2InOut(0.25f), 0.125f);
    EXPECT_FLOAT_EQ(Spine_Pow2InOut(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Spine_Pow2InOut(0.75f), 0.875f);
    EXPECT_FLOAT_EQ(Spine_Pow2Out(0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Spine_Interpolate(Spine_Pow2Out, 10, 20, 0.5f), 17.5f);
}

}  // namespace

}  // namespace spine_runtime_support_test
