/*
 * Keeps one shared pair of sine and cosine tables for the current circle precision and rebuilds
 * both whenever the precision is set; callers read the arrays through Draw_CircleTable.
 */
#include "engine/draw/circle_table.h"

#include <cmath>

namespace {

int32_t g_CirclePrecision = kCirclePrecisionDefault;
float g_CircleSin[kCirclePrecisionMax + 1];
float g_CircleCos[kCirclePrecisionMax + 1];

void BuildTables() {
    // At precision 24 the step is 15 degrees, so entry 6 holds sin 90° = 1.
    const double step = 2.0 * M_PI / g_CirclePrecision;
    for (int32_t i = 0; i < g_CirclePrecision; ++i) {
        g_CircleSin[i] = static_cast<float>(std::sin(step * i));
        g_CircleCos[i] = static_cast<float>(std::cos(step * i));
    }
    // The closing entry repeats the first so a walk over 0..precision ends where it started.
    g_CircleSin[g_CirclePrecision] = g_CircleSin[0];
    g_CircleCos[g_CirclePrecision] = g_CircleCos[0];
}

}  // namespace

void Draw_InitCircleTables() {
    g_CirclePrecision = kCirclePrecisionDefault;
    BuildTables();
}

void Draw_SetCirclePrecision(int32_t precision) {
    if (precision < kCirclePrecisionMin) {
        precision = kCirclePrecisionMin;
    } else if (precision > kCirclePrecisionMax) {
        precision = kCirclePrecisionMax;
    } else {
        precision -= precision % 4;
    }
    g_CirclePrecision = precision;
    BuildTables();
}

CircleTable Draw_CircleTable() { return CircleTable{g_CirclePrecision, g_CircleSin, g_CircleCos}; }

int32_t Draw_GetCirclePrecision() { return g_CirclePrecision; }
