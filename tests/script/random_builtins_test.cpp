/*
 * Tests the script random builtins against the generator underneath them. Most tests seed with
 * Random_Seed, build the expected draw by hand from raw Random_Next words, reseed with the same
 * value and compare with the builtin called through CallReal. Real draws use one 32-bit word
 * divided by 2^32. Integer draws use two words joined into a 63-bit number and reduced modulo the
 * span. The fixture resets the seed and the old-version flag before and after each test, so no
 * test depends on what ran before it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "engine/foundation/random.h"
#include "engine/builtins/random_builtins.h"
#include "engine/script/runtime_error.h"
#include "tests/builtin_call_support.h"
#include "tests/engine_fixture.h"
#include "tests/script/value_test_support.h"

namespace script_random_builtins_test {

namespace {

using calltest::CallReal;
using valuetest::I64;
using valuetest::Real;

class RandomBuiltinsTest : public EngineTest {
protected:
    // Seed 0 with the flag off gives every test the same starting state, even if an earlier test
    // left the generator elsewhere.
    void SetUp() override {
        EngineTest::SetUp();
        Random_Seed(0);
        Random_SetOldVersion(false);
    }
    // Restored here too, so code that runs after this fixture does not inherit a seed or flag set
    // by a test.
    void TearDown() override {
        Random_Seed(0);
        Random_SetOldVersion(false);
        EngineTest::TearDown();
    }
};

// The 63-bit number the integer draws are built from, for the next two draws.
uint64_t Next63() {
    const uint64_t d1 = Random_Next();
    const uint64_t d2 = Random_Next();
    // The first word gives the low 32 bits and only the low 31 bits of the second word are kept,
    // so the result stays below 2^63 and fits an int64_t.
    return ((d2 & 0x7FFFFFFFu) << 32) | d1;
}

// The four builtins are drawn in a fixed order, so the same seed has to reproduce all four values
// and a neighbouring seed must change at least one of them.
TEST_F(RandomBuiltinsTest, SameSeedGivesSameSequence) {
    auto draw = [] {
        std::vector<double> xs;
        xs.push_back(CallReal(F_Random, {Real(100)}));
        xs.push_back(CallReal(F_RandomRange, {Real(-5), Real(5)}));
        xs.push_back(CallReal(F_Irandom, {Real(1000)}));
        xs.push_back(CallReal(F_IrandomRange, {Real(-50), Real(50)}));
        return xs;
    };
    EXPECT_EQ(CallReal(F_RandomSetSeed, {Real(12345)}), 0.0);
    const std::vector<double> first = draw();
    CallReal(F_RandomSetSeed, {Real(12345)});
    EXPECT_EQ(draw(), first);
    CallReal(F_RandomSetSeed, {Real(12346)});
    EXPECT_NE(draw(), first);
}

// r1 and r2 are the first two words after seed 5. Each real builtin must use exactly one word:
// random(10) gives r1 * 10, and the random_range call after it gives r2 * 5 + 5.
TEST_F(RandomBuiltinsTest, RealDrawsTakeOneWordEach) {
    Random_Seed(5);
    const double r1 = static_cast<double>(Random_Next()) / 4294967296.0;
    const double r2 = static_cast<double>(Random_Next()) / 4294967296.0;
    Random_Seed(5);
    EXPECT_EQ(CallReal(F_Random, {Real(10)}), r1 * 10);
    // random_range(10, 5): scaled by the distance and offset by the smaller bound.
    EXPECT_EQ(CallReal(F_RandomRange, {Real(10), Real(5)}), r2 * 5 + 5);
    Random_Seed(5);
    EXPECT_EQ(Math_Random(10), r1 * 10);
    EXPECT_EQ(Math_RandomRange(10, 5), r2 * 5 + 5);
}

// The expected values mirror the rule. irandom(n) for n >= 0 is raw % (n + 1), covering 0..n. For
// negative n it is -(raw % (1 - n)): for -3 that is -(raw % 4), covering -3..0. irandom_range with
// (5, 2) or (2, 5) is 2 + raw % 4 either way.
TEST_F(RandomBuiltinsTest, IntegerDrawsUseTwoWordsAndIncludeBothBounds) {
    struct Case {
        int64_t a;
        int64_t b;  // irandom when a == b is the only argument (b unused)
        bool range;
        int64_t lo;
        int64_t hi;
    };
    const Case cases[] = {
        {0, 0, false, 0, 0}, {5, 0, false, 0, 5}, {-3, 0, false, -3, 0},
        {5, 2, true, 2, 5},  {2, 5, true, 2, 5},  {-4, -4, true, -4, -4},
    };
    for (const Case& c : cases) {
        std::set<int64_t> seen;
        // Over 400 seeds the results must reach both bounds and every value between them, which
        // shows the bounds are inclusive.
        for (int i = 0; i < 400; ++i) {
            // Reseeding before the builtin makes it use the same two words that Next63 just read.
            Random_Seed(i);
            const uint64_t raw = Next63();
            Random_Seed(i);
            const double got = c.range ? CallReal(F_IrandomRange, {I64(c.a), I64(c.b)}) : CallReal(F_Irandom, {I64(c.a)});
            int64_t expected;
            if (c.range) {
                expected = c.lo + static_cast<int64_t>(raw % static_cast<uint64_t>(c.hi - c.lo + 1));
            } else if (c.a >= 0) {
                expected = static_cast<int64_t>(raw % static_cast<uint64_t>(c.a + 1));
            } else {
                expected = -static_cast<int64_t>(raw % static_cast<uint64_t>(-(c.a - 1)));
            }
            ASSERT_EQ(got, static_cast<double>(expected)) << c.a << "," << c.b << " seed " << i;
            seen.insert(expected);
        }
        EXPECT_EQ(*seen.begin(), c.lo);
        EXPECT_EQ(*seen.rbegin(), c.hi);
        EXPECT_EQ(static_cast<int64_t>(seen.size()), c.hi - c.lo + 1);
    }
}

// The modulo formula of the previous test cannot be used here, because kMax + 1 and kMax - kMin +
// 1 do not fit in int64_t. Only the sign of each result and its range are checked.
TEST_F(RandomBuiltinsTest, IntegerDrawsAtTheExtremesStayInRange) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    for (int i = 0; i < 50; ++i) {
        EXPECT_GE(Random_IntegerUpTo(kMax), 0);
        EXPECT_LE(Random_IntegerUpTo(kMin), 0);
        const int64_t both = Random_IntegerBetween(kMin, kMax);
        (void)both;  // every value is in range; it must simply not fault
        // A range of one value must return that bound exactly, at both ends of int64_t.
        EXPECT_EQ(Random_IntegerBetween(kMax, kMax), kMax);
        EXPECT_EQ(Random_IntegerBetween(kMin, kMin), kMin);
        const int64_t near = Random_IntegerBetween(kMax - 3, kMax);
        EXPECT_GE(near, kMax - 3);
        EXPECT_GE(Math_IRandom(kMax), 0);
        EXPECT_LE(Math_IRandom(kMin), 0);
    }
}

// 1 << 40 is still well inside 63 bits. For each bound, the direct call and the builtin must use
// the same words and give the same value.
TEST_F(RandomBuiltinsTest, DirectIRandomMatchesTheBuiltinForOrdinaryBounds) {
    for (int64_t n : {int64_t{0}, int64_t{1}, int64_t{6}, int64_t{-6}, int64_t{1} << 40}) {
        Random_Seed(99);
        const double viaBuiltin = CallReal(F_Irandom, {I64(n)});
        Random_Seed(99);
        EXPECT_EQ(static_cast<double>(Math_IRandom(n)), viaBuiltin) << n;
    }
}

TEST_F(RandomBuiltinsTest, SeedsReadBackUnsigned) {
    // 4000000000 is above the int32 maximum, yet it reads back as the same positive number.
    CallReal(F_RandomSetSeed, {Real(4000000000.0)});
    EXPECT_EQ(CallReal(F_RandomGetSeed, {}), 4000000000.0);
    CallReal(F_RandomSetSeed, {Real(7)});
    EXPECT_EQ(CallReal(F_RandomGetSeed, {}), 7.0);

    const double seed = CallReal(F_Randomize, {});
    EXPECT_EQ(CallReal(F_RandomGetSeed, {}), seed);
    // The generator was really reseeded with it.
    const double afterRandomize = CallReal(F_Random, {Real(1)});
    // Random_Seed takes int32_t, so the seed goes through uint32_t first to keep its 32 bits
    // unchanged.
    Random_Seed(static_cast<int32_t>(static_cast<uint32_t>(seed)));
    EXPECT_EQ(CallReal(F_Random, {Real(1)}), afterRandomize);
}

// Positive arguments set the flag and zero or negative ones clear it. Whichever flag is set, the
// draws from a given seed stay the same.
TEST_F(RandomBuiltinsTest, OldVersionFlagFollowsTheSignOfItsArgument) {
    const struct {
        double arg;
        bool flag;
    } cases[] = {{1, true}, {0, false}, {5, true}, {-1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(CallReal(F_RandomUseOldVersion, {Real(c.arg)}), 0.0);
        EXPECT_EQ(Random_GetOldVersion(), c.flag) << c.arg;
    }
    // Either flag gives the same draws.
    CallReal(F_RandomUseOldVersion, {Real(1)});
    CallReal(F_RandomSetSeed, {Real(3)});
    const double withOld = CallReal(F_Random, {Real(1)});
    CallReal(F_RandomUseOldVersion, {Real(0)});
    CallReal(F_RandomSetSeed, {Real(3)});
    EXPECT_EQ(CallReal(F_Random, {Real(1)}), withOld);
}

}  // namespace

}  // namespace script_random_builtins_test
