// The ds map that network events reuse: the socket service fills it for each
// network event and empties it afterwards. -1 while no map is held; freeing
// every data structure sets it back to -1.
#pragma once

#include <cstdint>

int32_t NetworkEventMap_Handle();
void NetworkEventMap_Set(int32_t handle);
