// What the value model asks of the object runtime: member lookup through the
// prototype chain, the function-object test, calls, the class name and the
// ECMAScript number conversion. The script core answers with the plain object
// model (property maps along the prototype chain, script references as the
// only function objects, calls through their native routine); the object
// runtime installs its own answers when it starts.
#pragma once

#include <cstdint>

struct DVObjectBase;
struct ScriptValue;

struct ObjectRuntime {
    // The named property through the prototype chain, as a view of its cell
    // (no reference taken: the caller does not release it); out becomes
    // Unset (and the answer false) when nothing answers.
    bool (*getProperty)(DVObjectBase* object, ScriptValue* out, const char* name);
    bool (*isFunctionObject)(DVObjectBase* object);
    // Calls `function` with `self` as this; 0 when it was called, 1 when it
    // is not a function object.
    int32_t (*call)(DVObjectBase* self, ScriptValue* result, const ScriptValue* function, int32_t argc,
                    ScriptValue* args);
    // The object's class name ("Object", "Date", ...), or "" when it has none.
    const char* (*className)(DVObjectBase* object);
    // ToNumber: 0 when converted; null until the object runtime installs it,
    // and a value that cannot be converted then reads as 0.
    int32_t (*toNumber)(ScriptValue* result, const ScriptValue* value);
};

// The answers in force.
const ObjectRuntime& ObjectRuntime_Get();
// Installs the object runtime's answers (a null entry keeps the plain one).
void ObjectRuntime_Install(const ObjectRuntime& runtime);
// Back to the plain object model.
void ObjectRuntime_Reset();

// The plain object model's answers.
bool ObjectRuntime_PlainGetProperty(DVObjectBase* object, ScriptValue* out, const char* name);
bool ObjectRuntime_PlainIsFunctionObject(DVObjectBase* object);
int32_t ObjectRuntime_PlainCall(DVObjectBase* self, ScriptValue* result, const ScriptValue* function, int32_t argc,
                                ScriptValue* args);
const char* ObjectRuntime_PlainClassName(DVObjectBase* object);
