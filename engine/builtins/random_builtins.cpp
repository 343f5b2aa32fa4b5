/*
 * Turns the process-wide generator into the script's random builtins and their direct-call forms.
 * Integer results join two Random_Next draws into a 63-bit number and reduce it modulo the span,
 * while real results scale Random_Real(1.0). Reseeding goes through Random_SeedFromClock, which
 * either mixes the monotonic clock into a 32-bit seed or, after Random_FixClockSeed, hands out the
 * fixed seed plus a running count. The three globals below hold that fixed-seed state, and only
 * these two functions change them.
 */
#include "engine/builtins/random_builtins.h"

#include <time.h>

#include <cmath>

#include "engine/foundation/random.h"
#include "engine/script/argument_getters.h"

namespace {

// Two draws make a non-negative 63-bit number: the second draw's low 31 bits
// on top of the first draw.
uint64_t Draw63() {
    const uint64_t d1 = Random_Next();
    const uint64_t d2 = Random_Next();
    return ((d2 & 0x7FFFFFFFu) << 32) | d1;
}

// c modulo |m| with the sign of m, where |m| is given unsigned so that the
// extreme bounds need no overflowing arithmetic.
int64_t SignedRemainder(uint64_t c, uint64_t absM, bool negative) {
    const uint64_t r = c % absM;  // below 2^63, so it fits
    return negative ? -static_cast<int64_t>(r) : static_cast<int64_t>(r);
}

// Fixed-seed state: whether a seed is fixed, its value, and how many reseeds have used it since
// the last Random_FixClockSeed.
bool g_ClockSeedFixed = false;
int64_t g_FixedClockSeed = 0;
int64_t g_FixedClockSeedUses = 0;

int64_t MonotonicMicroseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The clock is read as nanoseconds through a double and truncated toward zero, so the result
    // only grows while the process runs and has no relation to wall time.
    const double us = (static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec)) / 1000.0;
    return static_cast<int64_t>(us);
}

}  // namespace

int64_t Random_IntegerUpTo(int64_t n) {
    const uint64_t c = Draw63();
    // m = n + 1 for n >= 0, n - 1 below; |m| formed without overflow.
    if (n >= 0) return SignedRemainder(c, static_cast<uint64_t>(n) + 1u, false);
    // Example: n = -3 gives |m| = 2 + 2 = 4, so the result is -(c % 4), from -3 to 0; for n = 5, m
    // = 6 gives 0 to 5.
    return SignedRemainder(c, static_cast<uint64_t>(-(n + 1)) + 2u, true);
}

int64_t Random_IntegerBetween(int64_t a, int64_t b) {
    const uint64_t c = Draw63();
    const int64_t lo = a < b ? a : b;
    const int64_t hi = a < b ? b : a;
    // Unsigned arithmetic wraps instead of overflowing; for a = 7, b = 3 the span is 5, r is 0..4
    // and the result is 3..7.
    const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1u;  // 0: all 2^64 values
    const uint64_t r = span == 0 ? c : c % span;
    // Adding in unsigned form and casting back lands on the right signed value: lo = -2, r = 3
    // wraps to 1.
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + r);
}

uint32_t Random_SeedFromClock() {
    if (g_ClockSeedFixed) {
        // The count is post-incremented, so the first reseed after a fix takes the fixed seed
        // itself; the sum keeps only its low 32 bits.
        const uint32_t seed = static_cast<uint32_t>(static_cast<uint64_t>(g_FixedClockSeed) +
                                                    static_cast<uint64_t>(g_FixedClockSeedUses++));
        Random_Seed(static_cast<int32_t>(seed));
        return seed;
    }
    const uint64_t t = static_cast<uint64_t>(MonotonicMicroseconds());
    const uint32_t lo = static_cast<uint32_t>(t);
    const uint32_t hi = static_cast<uint32_t>(t >> 32);
    // The high half is added to the low half, then XORed with the low half rotated by 16 bits: hi
    // = 1, lo = 2 gives 3 ^ 0x20000 = 0x20003.
    const uint32_t seed = (hi + lo) ^ ((lo << 16) | (lo >> 16));
    Random_Seed(static_cast<int32_t>(seed));
    return seed;
}

void Random_FixClockSeed(bool fixed, int64_t seed) {
    g_ClockSeedFixed = fixed;
    // Unfixing zeroes the stored seed, and both cases restart the count.
    g_FixedClockSeed = fixed ? seed : 0;
    g_FixedClockSeedUses = 0;
}

double Math_Random(double x) { return Random_Real(1.0) * x; }

// Scaling by |b - a| and shifting from the smaller bound makes argument order irrelevant: (5, 2)
// and (2, 5) both draw from 2 upward over a width of 3.
double Math_RandomRange(double a, double b) { return Random_Real(1.0) * std::fabs(b - a) + (a < b ? a : b); }

int64_t Math_IRandom(int64_t n) {
    // The bound is formed in double precision, as compiled code always has.
    const double bound = n >= 0 ? static_cast<double>(n) + 1.0 : static_cast<double>(n) - 1.0;
    // Drawing before the bound check means every path uses two draws, so the generator's sequence
    // does not depend on which branch is taken.
    const uint64_t c = Draw63();
    if (!(std::fabs(bound) < 9223372036854775808.0)) {
        // |bound| is 2^63 exactly: every 63-bit draw is already below it.
        return bound < 0 ? -static_cast<int64_t>(c) : static_cast<int64_t>(c);
    }
    const int64_t m = static_cast<int64_t>(bound);
    if (m == 0) return 0;
    // Example: n = -4 gives bound -5, |m| = 5, and the result is -(c % 5), from -4 to 0; 0u - m
    // forms |m| without negating a signed value.
    return SignedRemainder(c, m < 0 ? 0u - static_cast<uint64_t>(m) : static_cast<uint64_t>(m), m < 0);
}

void F_Random(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // With no argument the result is left as the caller passed it.
    if (argc < 1) return;
    result.setReal(Random_Real(1.0) * DVGR(args, 0));
}

void F_RandomRange(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    const double a = DVGR(args, 0);
    const double b = DVGR(args, 1);
    result.setReal(Math_RandomRange(a, b));
}

void F_Irandom(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    // The integer is returned as a real, so magnitudes above 2^53 are rounded.
    result.setReal(static_cast<double>(Random_IntegerUpTo(DVGI64(args, 0))));
}

void F_IrandomRange(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    const int64_t a = DVGI64(args, 0);
    const int64_t b = DVGI64(args, 1);
    result.setReal(static_cast<double>(Random_IntegerBetween(a, b)));
}

void F_RandomUseOldVersion(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    // Any value above 0 selects the old version; 0 and negatives select the current one.
    Random_SetOldVersion(DVGI32(args, 0) > 0);
    result.setReal(0.0);
}

void F_RandomSetSeed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    // The unsigned argument is passed on with its bit pattern kept as a signed 32-bit seed.
    Random_Seed(static_cast<int32_t>(DVGU32(args, 0)));
    result.setReal(0.0);
}

void F_RandomGetSeed(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Only the seed's low 32 bits are reported, read as unsigned, so the answer lies in
    // 0..4294967295.
    result.setReal(static_cast<double>(static_cast<uint32_t>(Random_GetSeed())));
}

void F_Randomize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // The answer is the new seed, taken from the clock or from the fixed-seed count.
    result.setReal(static_cast<double>(Random_SeedFromClock()));
}
