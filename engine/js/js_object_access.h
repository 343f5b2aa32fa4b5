// What the value model asks of the object runtime (member lookup, the
// function-object test, calls, class names, ToNumber) and whether a script
// exception is unwinding. JS_InstallObjectRuntime hands the runtime's answers
// to the value model.
#pragma once

#include <cstdint>

#include "engine/js/js_function.h"
#include "engine/js/js_object.h"

struct DVObjectBase;
struct ScriptValue;

// True while a script exception is being thrown.
bool JS_IsUnwinding();
// The object's class name ("Object", "Date", ...), or "" when it has none.
const char* JS_ClassName(DVObjectBase* object);

// Installs the answers above as the value model's object runtime.
void JS_InstallObjectRuntime();
