// The test-only game: compiled fixture functions that the whole-runner tests
// and the benchmark scenes run through the fixture runner. Never linked into
// the shipped runner.
#pragma once

struct CompiledCodeDescriptor;

// Fills the descriptor with the fixture game's function table and builtin
// references (no variables of its own).
void FixtureGame_FillDescriptor(CompiledCodeDescriptor* descriptor);
