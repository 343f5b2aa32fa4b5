/*
 * Defines InitAssetFunctions with an empty body, so it registers nothing.
 */
#include "engine/builtins/asset_builtins.h"

#define STAND_IN

STAND_IN void InitAssetFunctions() {}
