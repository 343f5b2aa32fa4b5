/*
 * Keeps the two collision flags in file-scope globals behind getters and setters;
 * Collision_Truncates combines the two flags, and Collision_Round applies that result to one
 * coordinate.
 */
#include "engine/instance/collision_options.h"

namespace {

bool g_CollisionIndexOption = false;
bool g_CollisionRoundingOption = false;

}  // namespace

bool Collision_IndexOption() { return g_CollisionIndexOption; }
bool Collision_RoundingOption() { return g_CollisionRoundingOption; }
void Collision_SetIndexOption(bool on) { g_CollisionIndexOption = on; }
void Collision_SetRoundingOption(bool on) { g_CollisionRoundingOption = on; }

void Collision_ResetOptions() {
    g_CollisionIndexOption = false;
    g_CollisionRoundingOption = false;
}

// Index on with rounding off is the only combination that truncates.
bool Collision_Truncates() { return g_CollisionIndexOption && !g_CollisionRoundingOption; }

int32_t Collision_Round(float v) { return Collision_RoundWith(v, Collision_Truncates()); }
