// IEEE 754 binary16 values as byte buffers store them.
#pragma once

#include <cstdint>

// From single precision: the mantissa is rounded by adding one at the
// highest dropped bit (ties away from zero); magnitudes from 65520 up,
// infinities and signalling NaNs give infinity; a quiet NaN gives 0x7E00;
// below the normal range a subnormal with the dropped bits truncated, and
// a signed zero when even that is too small.
uint16_t HalfFloat_FromFloat(float value);
// Exact conversion of every binary16 value, subnormals, infinities and NaNs
// included.
float HalfFloat_ToFloat(uint16_t half);
