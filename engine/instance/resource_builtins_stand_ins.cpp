/*
 * Defines the three registration functions with empty bodies, so a build linking this file
 * registers no script, timeline or object builtins.
 */
#include "engine/instance/resource_builtins.h"

#define STAND_IN

STAND_IN void InitScriptResourceFunctions() {}
STAND_IN void InitTimelineResourceFunctions() {}
STAND_IN void InitObjectResourceFunctions() {}
