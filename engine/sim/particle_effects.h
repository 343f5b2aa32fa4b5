// The ready-made effects (effect_create_below, effect_create_above): two
// particle systems of the engine's own, one drawn behind everything and one
// in front, and 35 particle types of its own, made on the first effect and
// set up for each effect's size.
#pragma once

#include <cstdint>

constexpr int32_t kEffectKindCount = 12;  // ef_explosion 0 .. ef_snow 11
constexpr int32_t kEffectTypeCount = 35;

// Makes the two systems when missing and the types when not made, then puts
// the kind's particles into the system below or above. Size 0 small, 2
// large, any other medium. A kind above 11 makes no particles.
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour);
void Effect_PrepareSystems();
// Empties both systems (effect_clear and every room start).
void Effect_Clear();
// The factor that keeps effects as long in seconds above 30 steps a second.
float Effect_SpeedFactor();

// The systems (-1 before the first effect) and the types in creation order.
int32_t Effect_SystemBelow();
int32_t Effect_SystemAbove();
int32_t Effect_Type(int32_t i);
// The type table was freed as a whole: the next effect makes new types.
void Effect_ForgetTypes();
// The system table was freed as a whole: the next effect makes new systems.
void Effect_ForgetSystems();

// Where the effects read the frames counted in the last second (the fps
// variable); the runner installs it. Without it the factor stays 1.
void Effect_SetFpsSource(int32_t (*fps)());
