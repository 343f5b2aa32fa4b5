// Stand-ins for the platform pieces start-up, shut-down and the error box
// call until they are built: gestures, gamepad and interaction builtins and
// the modal error dialog. Each keeps its real name and is a plain definition:
// when the real one is built, delete the stand-in (the linker reports the
// duplicate otherwise).
#pragma once

#include <cstdint>

#include "engine/platform/gamepad_builtins.h"
#include "engine/platform/window.h"


// The orientations the game allows; this platform has nothing to lock.
void Platform_SetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
