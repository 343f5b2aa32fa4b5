/*
 * Registers no font resource builtins: the initialiser's body is empty.
 */
#include "engine/draw/font_resource_builtins.h"

#define STAND_IN

STAND_IN void InitFontResourceFunctions() {}
