// The test-only game: compiled fixture functions that the whole-runner tests,
// the benchmark scenes and the tests of the helper layer run through the
// fixture runner or in-process. It is written against game/gs exactly as the
// shipped game is, from its own identity lists (identity/). Never linked into
// the shipped runner.
#pragma once

#include <cstdint>

struct CompiledCodeDescriptor;

// Fills the descriptor with the fixture game's function table and name
// references.
void FixtureGame_FillDescriptor(CompiledCodeDescriptor* descriptor);

// Lines the tests of the helper layer find in error reports: where
// krl_Script_gs_missing_argument reads its missing argument, and where
// krl_Object_obj_fail_Step_0 calls that script.
extern const int32_t kFixtureMissingArgumentLine;
extern const int32_t kFixtureFailCallLine;
