// Object preparation and the instance builtin families.
#pragma once

#include <cstdint>

// Prepares the objects and builds the per-event object lists; false on failure.
bool Object_Prepare();
void InitGameFunctions();
void InitActionFunctions();
void InitMiscFunctions();
