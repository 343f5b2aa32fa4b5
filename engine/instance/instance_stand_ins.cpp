#include "engine/instance/collision.h"
#include "engine/instance/event_builtins.h"
#include "engine/instance/instance_builtins.h"

#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"

#define STAND_IN

namespace {

// Names the compiled game code resolves at load; calling one before its
// family exists is a runtime error rather than a silent no-op.
void F_NotBuiltYet(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setUndefined();
    Error_Runtime("%s is not available in this build", g_CurrentBuiltinName ? g_CurrentBuiltinName : "builtin");
}

}  // namespace

STAND_IN void InitGameFunctions() { Function_Register("instance_create", F_NotBuiltYet, 3); }
STAND_IN void InitActionFunctions() {}
STAND_IN void InitMiscFunctions() {
    Function_Register("event_inherited", F_EventInherited, 0);
    Function_Register("event_perform", F_EventPerform, 2);
    Function_Register("event_user", F_EventUser, 1);
    Function_Register("event_perform_object", F_EventPerformObject, 3);
}
STAND_IN void HandleCollision() {}
STAND_IN void Collision_ResetTree() {}
