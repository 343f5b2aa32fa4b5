// Room preparation at start-up.
#pragma once

#include <cstdint>

// Called once per load by the chunk walk, before the first chunk is read:
// the room table, the room names and the room order start empty, the view
// port scale and the GUI settings take their start values.
void Room_Init();

// An empty step; always true.
bool Room_Prepare();
