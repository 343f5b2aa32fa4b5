// Stand-in for the room subsystem's per-load initialiser until rooms are
// built. It keeps its real name and is a plain definition: when the real one
// is built, delete the stand-in (the linker reports the duplicate otherwise).
#pragma once

// Called once per load by the chunk walk, before the first chunk is read:
// the room table, the room names and the room order start empty, the view
// port scale and the GUI settings take their start values.
void Room_Init();
