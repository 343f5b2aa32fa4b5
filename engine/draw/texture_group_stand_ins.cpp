/*
 * Defines InitTextureGroupFunctions with an empty body, so it registers no builtins.
 */
#include "engine/draw/texture_group_builtins.h"

#define STAND_IN

STAND_IN void InitTextureGroupFunctions() {}
