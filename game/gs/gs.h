// The helper layer every compiled game function is written against: values
// (value.h), the frame with variables, targets, with-blocks, builtin and
// script calls and the GS_* function macros (frame.h), the direct entries
// (direct.h) and the engine's named constants (constants.h).
#pragma once

#include "game/gs/constants.h"
#include "game/gs/direct.h"
#include "game/gs/frame.h"
#include "game/gs/value.h"
