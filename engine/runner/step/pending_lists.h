// The pending instance lists are kept by the instance code
// (engine/instance/instance_lists.h); the runner applies them with
// UpdateActiveLists (game_step.h) after every sweep.
#pragma once

#include "engine/instance/instance_lists.h"
#include "engine/runner/game_step.h"
