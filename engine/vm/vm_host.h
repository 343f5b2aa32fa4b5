// What the interpreter needs of the areas above it: variable access on
// instances, objects and the global object, the with-iteration over
// instances, instance ids for messages and the game file's string table.
// The runner installs it with its providers; until then every target read
// fails, with-blocks skip their body and string pushes give "".
#pragma once

#include <cstdint>

#include "engine/script/compiled_code.h"
#include "engine/script/script_value.h"

class CInstance;
struct DVObjectBase;

struct VMHost {
    bool (*getValue)(DVObjectBase* object, int32_t id, int32_t arrayIndex, ScriptValue* out) = nullptr;
    bool (*setValue)(DVObjectBase* object, int32_t id, int32_t arrayIndex, const ScriptValue* value) = nullptr;
    bool (*getOnTarget)(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue* out) = nullptr;
    bool (*setOnTarget)(int32_t target, int32_t id, int32_t arrayIndex, const ScriptValue* value) = nullptr;
    bool (*getGlobal)(int32_t id, int32_t arrayIndex, ScriptValue* out) = nullptr;
    void (*setGlobal)(int32_t id, int32_t arrayIndex, const ScriptValue* value) = nullptr;
    bool (*getScoped)(int32_t id, int32_t arrayIndex, ScriptValue* out) = nullptr;
    void (*setScoped)(int32_t id, int32_t arrayIndex, const ScriptValue* value) = nullptr;
    bool (*deleteScoped)(int32_t id, int32_t arrayIndex) = nullptr;
    // The object name of a target for messages ("<unknown_object>" for none).
    const char* (*targetName)(int32_t target) = nullptr;
    // The instance a script object is (builtins get self and other as
    // instances), or null; and its id, or -1 when it is no instance.
    CInstance* (*asInstance)(DVObjectBase* object) = nullptr;
    int32_t (*instanceId)(DVObjectBase* object) = nullptr;
    int32_t (*withBegin)(WithIterator* iterator, DVObjectBase** self, DVObjectBase** other, int32_t target) = nullptr;
    bool (*withNext)(WithIterator* iterator, DVObjectBase** self) = nullptr;
    void (*withEnd)(WithIterator* iterator, DVObjectBase** self, DVObjectBase** other) = nullptr;
    // Extension function `index` with the arguments; false when it has none.
    bool (*callExtension)(int32_t index, int32_t argc, ScriptValue* args, ScriptValue* result) = nullptr;
    // Text `index` of the game file's string table, or null.
    const char* (*stringAt)(uint32_t index) = nullptr;
};

void VM_SetHost(const VMHost& host);
const VMHost& VM_GetHost();
