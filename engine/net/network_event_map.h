// The ds map that network events reuse: the socket service fills it for each
// network event and empties it afterwards. -1 while no map is held; freeing
// every data structure sets it back to -1.
#pragma once

#include <cstdint>

extern int32_t g_NetworkEventMap;
