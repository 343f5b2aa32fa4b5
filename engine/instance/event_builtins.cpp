/*
 * Each builtin reads its arguments in order as int32 with DVGI32 and passes them, with self and
 * other, to the matching Event_ dispatch call; none of them writes the result.
 */
#include "engine/instance/event_builtins.h"

#include "engine/instance/event_dispatch.h"
#include "engine/script/argument_getters.h"

// event_inherited takes no arguments, so argc and args are ignored.
void F_EventInherited(ScriptValue&, CInstance* self, CInstance* other, int, ScriptValue*) {
    Event_Inherited(self, other);
}

void F_EventPerform(ScriptValue&, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Event_PerformInstance(self, other, DVGI32(args, 0), DVGI32(args, 1));
}

void F_EventUser(ScriptValue&, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Event_User(self, other, DVGI32(args, 0));
}

void F_EventPerformObject(ScriptValue&, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Event_PerformObject(self, other, DVGI32(args, 0), DVGI32(args, 1), DVGI32(args, 2));
}
