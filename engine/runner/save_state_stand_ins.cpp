/*
 * Gives GameLoad_Apply an empty body that applies no queued state.
 */
#include "engine/runner/save_state.h"

#define STAND_IN

STAND_IN void GameLoad_Apply() {}
