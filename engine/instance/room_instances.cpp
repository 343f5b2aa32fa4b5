// The running room's lists live with the instance code that walks them; the
// room code points them at the running room (Room_SetCurrent).
#include "engine/instance/room_instances.h"

CRoomInstances* Room_CurrentInstances = nullptr;
