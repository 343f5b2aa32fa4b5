/*
 * Builds the arguments object of one call as a new object of class "Arguments"; a negative count
 * or a null argument array yields an object without slots.
 */
#include "engine/js/js_arguments.h"

#include "engine/script/object.h"
#include "engine/script/script_value.h"

void JS_MakeArgumentsObject(ScriptValue* out, DVObjectBase*, int32_t argc, const ScriptValue* args, int32_t) {
    if (argc < 0 || !args) argc = 0;
    DVObjectBase* arguments = DVObjectBase_Alloc(static_cast<uint32_t>(argc), ValueKind::Undefined, true);
    arguments->className = "Arguments";
    for (int32_t i = 0; i < argc; ++i) ScriptValue_Copy(&arguments->slots[i], &args[i]);
    out->obj = arguments;
    out->flags = 0;
    out->setKind(ValueKind::Object);
}
