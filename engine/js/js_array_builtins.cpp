#include "engine/js/js_array_builtins.h"

#include "engine/script/builtin_registry.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/ref_array.h"

void F_NewKRLArray(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The registry hands over an undefined result; the new block is owned by it.
    ScriptValue_Clear(&result);
    result.arr = RefArray_Create(&result);
    result.flags = 0;
    result.kindWord = static_cast<uint32_t>(ValueKind::Array);
    GC_PushContext(nullptr);
    for (int i = 0; i < argc; ++i) RefArray_SetElement(&result, &args[i], i);
    GC_PopContext();
}

void JS_RegisterArrayBuiltins() { Function_Register("@@NewKRLArray@@", F_NewKRLArray, 0); }
