// The event builtins: event_inherited, event_perform, event_user and
// event_perform_object. The general builtin registrar enters them.
#pragma once

#include "engine/script/builtin_registry.h"

void F_EventInherited(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_EventPerform(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_EventUser(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_EventPerformObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
