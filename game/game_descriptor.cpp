// The compiled-code descriptor: the game's function table, the variable names
// it uses and the builtins it calls, all from the identity lists, so the
// engine and the packer agree on every index.
#include "game/game_descriptor.h"

#include <cstddef>

#include <cstdio>

#include "engine/audio/audio_voice.h"
#include "engine/foundation/timing.h"
#include "engine/script/compiled_code.h"
#include "game/identity/identity.h"

// The function table's entries, one declaration per form.
#define DECLARE_CODE(name) void name(DVObjectBase* self, DVObjectBase* other);
#define DECLARE_SCRIPT(name) \
    ScriptValue* name(DVObjectBase* self, DVObjectBase* other, ScriptValue* result, int32_t argc, ScriptValue** args);
#define CODE_FUNCTION(name, form) DECLARE_##form(name)
#include "game/identity/functions.def"
#undef CODE_FUNCTION

namespace {

#define ENTRY_CODE(name) CompiledFunction_Code(#name, name),
#define ENTRY_SCRIPT(name) CompiledFunction_Script(#name, name),
const CompiledFunction g_FunctionTable[] = {
#define CODE_FUNCTION(name, form) ENTRY_##form(name)
#include "game/identity/functions.def"
#undef CODE_FUNCTION
    CompiledFunction{},
};

CompiledNameRef g_VariableNames[] = {
#define GAME_VARIABLE(name) {#name, variable_slot::name},
#include "game/identity/variables.def"
#undef GAME_VARIABLE
#define BUILTIN_VARIABLE(name) {#name, -1},
#include "game/identity/builtin_variables.def"
#undef BUILTIN_VARIABLE
};

CompiledNameRef g_BuiltinNames[] = {
#define BUILTIN(name) {#name, -1},
#include "game/identity/builtins.def"
#undef BUILTIN
};

template <std::size_t N>
struct RefList {
    CompiledNameRef* items[N + 1];
    explicit RefList(CompiledNameRef (&refs)[N]) {
        for (std::size_t i = 0; i < N; ++i) items[i] = &refs[i];
        items[N] = nullptr;
    }
};

RefList g_VariableRefs(g_VariableNames);
RefList g_BuiltinRefs(g_BuiltinNames);

}  // namespace

void CompiledCode_FillDescriptor(CompiledCodeDescriptor* d) {
    d->embeddedData = nullptr;
    d->embeddedDataLength = 0;
    d->globalVariableCount = variable_slot::kCount;
    d->instanceVariableCount = variable_slot::kCount;
    d->functionCount = code_index::kCount;
    d->variableRefs = g_VariableRefs.items;
    d->builtinRefs = g_BuiltinRefs.items;
    d->functions = g_FunctionTable;
    d->stackTraceHead = &g_StackTraceHead;
}

// First entries of the table until their subsystems' code lands.
ScriptValue* krl_Script_scr_identity_check(DVObjectBase*, DVObjectBase*, ScriptValue* result, int32_t argc, ScriptValue**) {
    result->setReal(argc);
    return result;
}
void krl_GlobalScript_0(DVObjectBase*, DVObjectBase*) {}
void krl_GlobalScript_1(DVObjectBase*, DVObjectBase*) {}
