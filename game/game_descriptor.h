// The shipped game's compiled-code descriptor, which its runner hands to the
// engine at start.
#pragma once

struct CompiledCodeDescriptor;

// Fills the descriptor with the game's function table and name references
// (static tables, so the same every call).
void CompiledCode_FillDescriptor(CompiledCodeDescriptor* descriptor);
