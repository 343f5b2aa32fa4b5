// The circle tables: the sines and cosines of the current circle precision,
// one entry per segment and a closing entry equal to the first. Circles,
// ellipses and rounded rectangles walk them.
#pragma once

#include <cstdint>

constexpr int32_t kCirclePrecisionDefault = 24;
constexpr int32_t kCirclePrecisionMin = 4;
constexpr int32_t kCirclePrecisionMax = 64;

// The current precision with its tables: kCirclePrecisionMax + 1 entries
// each; entries 0..precision are in use.
struct CircleTable {
    int32_t precision;
    const float* sin;
    const float* cos;
};

// The tables as they stand; a shape reads them once and walks the arrays.
CircleTable Draw_CircleTable();
int32_t Draw_GetCirclePrecision();

// Precision 24 and its tables; run once at start-up before any drawing.
void Draw_InitCircleTables();
// Below 4 becomes 4, above 64 becomes 64, otherwise rounded down to a
// multiple of 4; then the tables are rebuilt.
void Draw_SetCirclePrecision(int32_t precision);
