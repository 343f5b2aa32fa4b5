#include "engine/room/room_stand_ins.h"

#define STAND_IN

STAND_IN void ViewPort_Init() {}
STAND_IN void InitCameraFunctions() {}
STAND_IN void InitLayerFunctions() {}
STAND_IN bool Room_Prepare() { return true; }
