/*
 * Gives the camera and layer builtin set-up empty bodies; Room_Prepare always succeeds.
 */
#include "engine/room/layer.h"
#include "engine/room/room_setup.h"
#include "engine/room/view.h"

#define STAND_IN

STAND_IN void InitCameraFunctions() {}
STAND_IN void InitLayerFunctions() {}
STAND_IN bool Room_Prepare() { return true; }
