/*
 * Gives InitActionFunctions an empty body; STAND_IN expands to nothing, leaving a plain
 * definition.
 */
#include "engine/instance/collision.h"
#include "engine/instance/event_builtins.h"
#include "engine/instance/instance_builtins.h"

#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/script/builtin_registry.h"

#define STAND_IN


STAND_IN void InitActionFunctions() {}
