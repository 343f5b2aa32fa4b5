// Script builtins that draw from the process-wide generator, and the
// direct-call forms compiled scripts use.
#pragma once

#include <cstdint>

#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

class CInstance;

BUILTIN_FUNCTION(F_Random);
BUILTIN_FUNCTION(F_RandomRange);
BUILTIN_FUNCTION(F_Irandom);
BUILTIN_FUNCTION(F_IrandomRange);
BUILTIN_FUNCTION(F_RandomUseOldVersion);
BUILTIN_FUNCTION(F_RandomSetSeed);
BUILTIN_FUNCTION(F_RandomGetSeed);
// Registered as both "randomize" and "randomise".
BUILTIN_FUNCTION(F_Randomize);

// Direct-call forms for compiled scripts.
double Math_Random(double x);
double Math_RandomRange(double a, double b);
int64_t Math_IRandom(int64_t n);

// The shared pieces, for the builtins and the direct forms.
// 0..n for n >= 0, n..0 for n < 0 (two draws).
int64_t Random_IntegerUpTo(int64_t n);
// From the smaller to the larger bound, both included (two draws).
int64_t Random_IntegerBetween(int64_t a, int64_t b);
// Reseeds from the monotonic clock; returns the new seed. While a seed is
// fixed (Random_FixClockSeed) the clock is not read: the k-th reseed since
// the fix takes the fixed seed + k, so a run repeats exactly.
uint32_t Random_SeedFromClock();
// Fixes the seeds Random_SeedFromClock takes (fixed false: the clock again)
// and restarts their count. The runner calls it at every game start with
// the RUNNER_TEST_SEED test hook.
void Random_FixClockSeed(bool fixed, int64_t seed);
