// The circle tables: the sines and cosines of the current circle precision,
// one entry per segment and a closing entry equal to the first. Circles,
// ellipses and rounded rectangles walk them.
#pragma once

#include <cstdint>

constexpr int32_t kCirclePrecisionDefault = 24;
constexpr int32_t kCirclePrecisionMin = 4;
constexpr int32_t kCirclePrecisionMax = 64;

extern int32_t g_CirclePrecision;
// kCirclePrecisionMax + 1 entries each; entries 0..precision are in use.
extern float g_CircleSin[kCirclePrecisionMax + 1];
extern float g_CircleCos[kCirclePrecisionMax + 1];

// Precision 24 and its tables; run once at start-up before any drawing.
void Draw_InitCircleTables();
// Below 4 becomes 4, above 64 becomes 64, otherwise rounded down to a
// multiple of 4; then the tables are rebuilt.
void Draw_SetCirclePrecision(int32_t precision);
