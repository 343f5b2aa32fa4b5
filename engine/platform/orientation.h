// The display orientations the game allows.
#pragma once

#include <cstdint>

// The orientations the game allows; this platform has nothing to lock.
void Platform_SetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
