// The get-own hook of String objects: index names answer one-character
// strings of the object's text.
#pragma once

struct DVObjectBase;
struct ScriptValue;

void JS_StringObject_GetOwnProperty(DVObjectBase* object, ScriptValue* result, const char* name);
