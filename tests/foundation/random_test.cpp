/*
 * Pins the foundation random generator's behaviour through its public calls. The tests cover the
 * exact first draws for given seeds and that reseeding repeats a sequence. They also check that
 * old-version mode leaves draws unchanged, how Random_Next31, Random_Real and Random_Int are
 * derived from a raw draw, and the ranges those results stay in. Every test seeds before drawing,
 * because each draw depends on generator state shared across calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/foundation/foundation_lifecycle.h"
#include "engine/foundation/random.h"
#include "tests/area_fixture.h"

namespace foundation_random_test {

namespace {

// Collects n successive Random_Next results in draw order. This advances the shared generator n
// times, so comparing two vectors compares whole sequences.
std::vector<uint32_t> Draws(int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(Random_Next());
    return out;
}

// The reset puts the current generator back, seeded with 0.
class RandomTest : public AreaTest<Foundation_Lifecycle> {};

TEST_F(RandomTest, FirstDrawsForKnownSeeds) {
    struct Case {
        int32_t seed;
        std::vector<uint32_t> draws;
    };
    // Seed 12345 and the negative seeds exercise the arithmetic shift of the
    // seeding sequence (sign bits copied into bits 16..30).
    const Case cases[] = {
        {0, {0xCDC05DCFu, 0xF6780AEFu, 0x41457DF1u, 0xA5BC7F31u, 0xE07406E7u}},
        {12345, {0x6645F496u, 0x2034EB28u, 0x82082B01u, 0x7A69ECF3u, 0x6CE1A31Eu}},
        {-1, {0x9720E69Du, 0x97B8085Du, 0xEDA9CDE8u, 0xCB5884DBu, 0x08A972EFu}},
        {INT32_MIN, {0xF6F416D3u, 0x4D7DCC2Du, 0xFF00B921u, 0xF52D15B0u, 0x237C7CCBu}},
    };
    for (const Case& c : cases) {
        // Random_Seed returns the seed it was given, and Random_GetSeed reports that seed
        // afterwards. Each case reseeds before its five draws, so earlier cases cannot affect
        // later ones.
        EXPECT_EQ(Random_Seed(c.seed), c.seed);
        EXPECT_EQ(Random_GetSeed(), c.seed);
        EXPECT_EQ(Draws(5), c.draws) << "seed " << c.seed;
    }
}

TEST_F(RandomTest, ReseedingRepeatsTheSequence) {
    Random_Seed(777);
    const auto first = Draws(40);  // more than one pass over the 16 state words
    Random_Seed(777);
    EXPECT_EQ(Draws(40), first);
    Random_Seed(778);
    EXPECT_NE(Draws(40), first);
}

TEST_F(RandomTest, OldVersionMaskGivesTheSameDraws) {
    Random_Seed(4242);
    const auto current = Draws(64);
    // With old-version mode on, reseeding with the same seed must still reproduce all 64 draws.
    Random_SetOldVersion(true);
    EXPECT_TRUE(Random_GetOldVersion());
    Random_Seed(4242);
    EXPECT_EQ(Draws(64), current);
}

TEST_F(RandomTest, DerivedDraws) {
    Random_Seed(0);
    // Random_Next31 is the raw draw with its top bit cleared, here the first draw for seed 0.
    EXPECT_EQ(Random_Next31(), 0xCDC05DCFu & 0x7FFFFFFFu);

    Random_Seed(0);
    // Random_Real(x) scales a raw draw by 2^-32 and then by x. The second line uses the second
    // draw for seed 0, times 10. A bound of 0.0 gives exactly 0.
    EXPECT_DOUBLE_EQ(Random_Real(1.0), 0xCDC05DCFu / 4294967296.0);
    EXPECT_DOUBLE_EQ(Random_Real(10.0), 0xF6780AEFu / 4294967296.0 * 10.0);
    EXPECT_EQ(Random_Real(0.0), 0.0);

    // The sign of n does not matter; the draw is taken modulo |n|.
    Random_Seed(0);
    EXPECT_EQ(Random_Int(6), static_cast<int32_t>(0xCDC05DCFu % 6));
    Random_Seed(0);
    EXPECT_EQ(Random_Int(-6), static_cast<int32_t>(0xCDC05DCFu % 6));
    Random_Seed(0);
    // INT32_MIN's magnitude is 2^31, taken as unsigned 0x80000000, so the result is the low 31
    // bits of the draw.
    EXPECT_EQ(Random_Int(INT32_MIN), static_cast<int32_t>(0xCDC05DCFu % 0x80000000u));
}

TEST_F(RandomTest, RangesHold) {
    Random_Seed(99);
    for (int i = 0; i < 2000; ++i) {
        const double r = Random_Real(1.0);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        // Alternating 7 and -7 keeps both signs of the bound within 0..6.
        const int32_t k = Random_Int(i % 2 ? 7 : -7);
        ASSERT_GE(k, 0);
        ASSERT_LE(k, 6);
    }
}

TEST_F(RandomTest, IntOfZeroAnswersZeroWithoutDrawing) {
    Random_Seed(5);
    EXPECT_EQ(Random_Int(0), 0);
    // Random_Int(0) must not consume a draw. The next raw draw therefore equals the first draw
    // after the same reseed.
    const uint32_t next = Random_Next();
    Random_Seed(5);
    EXPECT_EQ(Random_Next(), next);
}

}  // namespace

}  // namespace foundation_random_test
