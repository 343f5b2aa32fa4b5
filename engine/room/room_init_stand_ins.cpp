#include "engine/room/room_setup.h"

// The room table is emptied by the room teardown at the end of every pass and
// by the room chunk's reader; the room order is read from the header; the
// view port scale and GUI settings do not exist yet. Nothing to do.
void Room_Init() {}
