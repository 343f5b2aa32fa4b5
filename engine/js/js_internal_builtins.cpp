/*
 * Gives compiled script code its entry points into the object runtime and adds console and failure
 * hooks for tests, all entered by one registration routine. The routines defined here put self,
 * other, the global object or null into the result, build object literals from name/value argument
 * pairs, and build accessor pairs from a setter and a getter argument. Every other name registered
 * here is implemented in the exception, function, operator, array or for-in areas.
 */
#include "engine/js/js_internal_builtins.h"

#include "engine/foundation/console.h"
#include "engine/js/js_array_builtins.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/js/js_operators.h"
#include "engine/js/properties/js_for_in.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"

namespace {

using K = ValueKind;

// The attributes given to every member of an object literal.
constexpr uint32_t kPropertyAttributes = ValueFlag::Enumerable | ValueFlag::Configurable | ValueFlag::Writable;

void SetObject(ScriptValue& result, DVObjectBase* object) {
    // The result's old content is cleared before the object pointer overwrites it.
    ScriptValue_Clear(&result);
    result.obj = object;
    result.flags = 0;
    result.setKind(K::Object);
}

// The text of argument 0 (a missing argument reads as undefined).
const char* TextArgument(int argc, ScriptValue* args) {
    // A one-element undefined array stands in when there are no arguments, so DVGS always reads a
    // real value. A null text becomes the empty string.
    ScriptValue undefined[1] = {ScriptValue::Undefined()};
    const char* text = DVGS(argc >= 1 && args != nullptr ? args : undefined, 0);
    return text ? text : "";
}

// The function object an accessor half receives: the payload of an Object
// value. Mended: the payload of any other kind (a number's bits) became a
// function pointer that the first assignment called; it is now a null function.
DVObjectBase* AccessorFunction(int argc, const ScriptValue* args, int i) {
    if (args == nullptr || i >= argc || !args[i].is(K::Object)) return nullptr;
    return args[i].obj;
}

void SetAccessorSlot(DVObjectBase* pair, int32_t slot, DVObjectBase* function) {
    ScriptValue& cell = pair->slots[slot];
    cell.obj = function;
    cell.flags = 0;
    cell.setKind(K::Accessor);
    if (function) GC_WriteBarrier(pair, function);
}

}  // namespace

void F_JS_Print(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The text is passed as an argument, not as the format, so any '%' in it is printed as is.
    MainConsole->Output("%s", TextArgument(argc, args));
}

void F_JS_Fail(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Error_Runtime("%s", TextArgument(argc, args));
}

void F_JS_This(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    // Self is reinterpreted as an object with no check, so a null self gives an Object value with
    // a null payload.
    SetObject(result, reinterpret_cast<DVObjectBase*>(self));
}

void F_JS_Other(ScriptValue& result, CInstance*, CInstance* other, int, ScriptValue*) {
    SetObject(result, reinterpret_cast<DVObjectBase*>(other));
}

void F_JS_GlobalScope(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    SetObject(result, GC_GetGlobalObject());
}

void F_JS_Null(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue_Clear(&result);
    result.i64 = 0;
    result.flags = 0;
    result.setKind(K::Null);
}

void F_JS_NewObject(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue_Clear(&result);
    JS_MakeObject(&result);
    DVObjectBase* object = result.obj;
    GC_PushContext(object);
    // Example: with argc 5 the pairs are (0,1) and (2,3), and the trailing argument 4 is dropped.
    // Pairs whose name is not a String are skipped.
    for (int i = 0; args != nullptr && i + 1 < argc; i += 2) {
        if (!args[i].is(K::String)) continue;
        ScriptValue* cell = object->GetOrAddProperty(ScriptValue_Text(&args[i]));
        if (cell == nullptr) continue;
        // The cell's old content is freed before the new value goes in, so a repeated name
        // replaces the earlier value.
        if (cell->needsFree()) ScriptValue_Free(cell);
        ScriptValue_Assign(cell, &args[i + 1]);
        cell->flags = kPropertyAttributes;
    }
    GC_PopContext();
}

void F_JS_NewProperty(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* pair = JS_MakeAccessorPair();
    // Argument 0 is the setter and goes to slot 1; argument 1 is the getter and goes to slot 0.
    // This matches AccessorPart's numbering, 0 for the getter and 1 for the setter. A missing half
    // is stored as an Accessor cell with a null function.
    SetAccessorSlot(pair, 0, AccessorFunction(argc, args, 1));
    SetAccessorSlot(pair, 1, AccessorFunction(argc, args, 0));
    SetObject(result, pair);
}

void JS_RegisterInternalBuiltins() {
    Function_Register("$PRINT", F_JS_Print, 1);
    Function_Register("$FAIL", F_JS_Fail, 1);
    // Four failure names share one routine.
    Function_Register("$ERROR", F_JS_Fail, 1);
    Function_Register("ERROR", F_JS_Fail, 1);
    Function_Register("testFailed", F_JS_Fail, 1);
    Function_Register("@@typeof@@", F_JS_TypeOf, 1);
    Function_Register("@@new@@", F_JS_New, 1);
    Function_Register("@@delete@@", F_JS_Delete, 1);
    Function_Register("@@try_hook@@", F_JS_TryHook, 2);
    Function_Register("@@try_unhook@@", F_JS_TryUnhook, 0);
    Function_Register("@@throw@@", F_JS_Throw, 1);
    Function_Register("@@finish_catch@@", F_JS_FinishCatch, 0);
    Function_Register("@@finish_finally@@", F_JS_FinishFinally, 0);
    Function_Register("@@script_ref@@", F_JS_ScriptRef, 0);
    Function_Register("@@instanceof@@", F_JS_InstanceOf, 2);
    Function_Register("@@This@@", F_JS_This, 0);
    Function_Register("@@Null@@", F_JS_Null, 0);
    Function_Register("@@Other@@", F_JS_Other, 0);
    Function_Register("@@GlobalScope@@", F_JS_GlobalScope, 0);
    Function_Register("@@NewKRLArray@@", F_NewKRLArray, 0);
    Function_Register("@@NewArray@@", F_JS_NewArray, 0);
    Function_Register("@@NewObject@@", F_JS_NewObject, 0);
    Function_Register("@@NewProperty@@", F_JS_NewProperty, 0);
    Function_Register("@@ForInIterator@@", F_JS_ForInIterator, 0);
    Function_Register("@@ForInIteratorGetNext@@", F_JS_ForInIteratorGetNext, 0);
    Function_Register("@@ForInIteratorDelete@@", F_JS_ForInIteratorDelete, 0);
}
