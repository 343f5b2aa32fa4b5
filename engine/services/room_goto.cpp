/*
 * Turns a room request into the pending room change held in the run state, or, for a missing room,
 * a fatal report and the stop code.
 */
#include "engine/services/room_goto.h"

#include <cstdio>

#include "engine/room/room.h"
#include "engine/services/run_state.h"
#include "engine/script/runtime_error.h"

void Room_Goto(int32_t index) {
    if (!Room_Exists(index)) {
        char message[64];
        std::snprintf(message, sizeof message, "Unexisting room number: %d", index);
        Error_Report(message, true);
        g_RunState.newRoom = ROOM_ABORT;
        return;
    }
    g_RunState.newRoom = index;
    g_RunState.transitionKind = 0;
}
