// The room resource builtins (room_exists, room_add, room_set_* and their kin).
#pragma once

void InitRoomResourceFunctions();
