#include "engine/instance/collision.h"
#include "engine/instance/event_builtins.h"
#include "engine/instance/instance_builtins.h"

#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/script/builtin_registry.h"

#define STAND_IN


STAND_IN void InitMiscFunctions() {
    Function_Register("event_inherited", F_EventInherited, 0);
    Function_Register("event_perform", F_EventPerform, 2);
    Function_Register("event_user", F_EventUser, 1);
    Function_Register("event_perform_object", F_EventPerformObject, 3);
}
