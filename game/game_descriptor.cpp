// The compiled-code descriptor: the game's function table, the variable names
// it uses and the builtins it calls, all generated from the identity lists
// (game/gs/identity.inc), so the engine and the packer agree on every index.
#include "game/game_descriptor.h"

#include "game/identity/identity.h"

void CompiledCode_FillDescriptor(CompiledCodeDescriptor* descriptor) { game_identity::FillDescriptor(descriptor); }
