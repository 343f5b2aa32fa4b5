/*
 * Defines the resource builtin family's registration, InitResourceFunctions, as an empty function;
 * the STAND_IN mark before it expands to nothing.
 */
#include "engine/assets/resources.h"

#define STAND_IN


STAND_IN void InitResourceFunctions() {}

