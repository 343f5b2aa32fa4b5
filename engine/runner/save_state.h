// Saved games: a queued load is applied at the start of the game step.
#pragma once

#include <cstdint>

// A queued save state is applied (start of the game step).
void GameLoad_Apply();
