// The fixture game's descriptor, generated from its identity lists.
#include "tests/fixture_game/fixture_game.h"

#include "tests/fixture_game/identity/identity.h"

void FixtureGame_FillDescriptor(CompiledCodeDescriptor* descriptor) { fixture_identity::FillDescriptor(descriptor); }
