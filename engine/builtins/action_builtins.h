// The action_* builtins: the script form of the editor's drag-and-drop
// actions. Each works on the calling instance, reads its arguments, applies
// the relative flag and calls the operation the ordinary builtins use.
// Operations of the runner (rooms, the game, score, lives, health, the
// window) are reached through their registered builtins and built-in
// variables, looked up by name when the action runs.
#pragma once

#include <cstdint>

// Slots of the action particle system.
constexpr int32_t kActionParticleSlots = 16;

// Registers every action (the particle slots are cleared first).
void InitActionFunctions();

// The action particle state (tests and the debugger).
int32_t Action_ParticleSystem();
// The id held by a type or emitter slot; slots outside 0 to 15 hold nothing
// (answered as -1).
int32_t Action_ParticleTypeSlot(int32_t slot);
int32_t Action_ParticleEmitterSlot(int32_t slot);

// The colours of action_draw_health's tables (red in the low byte).
uint32_t Action_HealthBackColour(int32_t index);
// The bar's colours at health 0, 50 and 100.
void Action_HealthBarColours(int32_t index, uint32_t out[3]);
