#include "engine/services/run_state.h"

#include "engine/instance/event_dispatch.h"
#include "engine/services/score.h"
#include "engine/instance/timeline.h"

RunState g_RunState = {false, false, ROOM_NONE, true, 0};

namespace {
// Events and timeline moments read the pending room change from the run state.
const bool g_Bound = (Event_BindNewRoomCode(&g_RunState.newRoom), TimeLine_BindNewRoomCode(&g_RunState.newRoom), true);
}  // namespace

void Run_InitState() {
    Score_ReleaseCaptions();
    g_RunState = RunState{false, false, ROOM_NONE, true, 0};
    Score_InitCaptions();
}
