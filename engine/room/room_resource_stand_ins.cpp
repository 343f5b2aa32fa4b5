/*
 * Gives InitRoomResourceFunctions an empty body, so it registers no builtins.
 */
#include "engine/room/room_resource_builtins.h"

#define STAND_IN

STAND_IN void InitRoomResourceFunctions() {}
