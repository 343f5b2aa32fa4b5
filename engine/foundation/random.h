// The process-wide WELL512a pseudo-random generator that every script draw,
// shuffle and particle uses. Its state is filled from a 32-bit seed; the
// same seed always gives the same draws. Main thread only (no lock).
#pragma once

#include <cstdint>

// Stores the seed, refills the state from it and restarts; returns the seed.
int32_t Random_Seed(int32_t seed);
// The seed most recently given to Random_Seed (0 at start).
int32_t Random_GetSeed();
// One generator step; the new 32-bit word.
uint32_t Random_Next();
uint32_t Random_Next31();
// Uniform in [0, x) (x = 1 gives the draw itself, in [0, 1)).
double Random_Real(double x);
// Draw modulo |n|, so 0..|n|-1. n = 0 answers 0 without drawing.
int32_t Random_Int(int32_t n);
// Selects the older mask word of the tempering step (same draws either way).
void Random_SetOldVersion(bool old);
bool Random_GetOldVersion();
