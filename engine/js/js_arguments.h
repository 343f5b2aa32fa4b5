// Arguments objects: what a function body that reads its arguments object
// sees of one call.
#pragma once

#include <cstdint>

struct DVObjectBase;
struct ScriptValue;

// Makes an object of class "Arguments" whose flat slots are copies of the
// call's arguments (argument i in slot i) into out.
void JS_MakeArgumentsObject(ScriptValue* out, DVObjectBase* function, int32_t argc, const ScriptValue* args,
                            int32_t flags);
