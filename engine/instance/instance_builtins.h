// Object preparation and the instance builtin families.
#pragma once

#include <cstdint>

void InitGameFunctions();
void InitActionFunctions();
void InitMiscFunctions();
