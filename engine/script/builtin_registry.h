// Builtins registered by name and called by index through one generic call.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

class CInstance;

using BuiltinFunction = void (*)(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

struct BuiltinEntry {
    char* name;
    BuiltinFunction function;
    int32_t argumentCount;  // -1 accepts any number
    int32_t reserved;
};

void Function_Register(const char* name, BuiltinFunction fn, int32_t argumentCount);
void Function_Replace(const char* name, BuiltinFunction fn);
bool Function_Find(const char* name, int32_t* id);
int32_t Function_GetArgCount(int32_t id);
void Function_GetEntry(int32_t index, BuiltinEntry** entry, BuiltinFunction* fn, int32_t* argumentCount);
void Function_FreeAll();
ScriptValue* Function_CallByIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argumentCount,
                                  int32_t index, ScriptValue** arguments);
// The name of the builtin that is running now (argument getters name it in their messages).
extern const char* g_CurrentBuiltinName;
