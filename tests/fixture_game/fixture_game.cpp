// The fixture game's descriptor and compiled functions, built from its own
// identity lists the way the shipped game is built from game/identity.
#include "tests/fixture_game/fixture_game.h"

#include "engine/script/compiled_code.h"
#include "tests/fixture_game/identity/identity.h"

#define DECLARE_CODE(name) void name(DVObjectBase* self, DVObjectBase* other);
#define DECLARE_SCRIPT(name) \
    ScriptValue* name(DVObjectBase* self, DVObjectBase* other, ScriptValue* result, int32_t argc, ScriptValue** args);
#define CODE_FUNCTION(name, form) DECLARE_##form(name)
#include "tests/fixture_game/identity/functions.def"
#undef CODE_FUNCTION

namespace {

#define ENTRY_CODE(name) CompiledFunction_Code(#name, name),
#define ENTRY_SCRIPT(name) CompiledFunction_Script(#name, name),
const CompiledFunction g_FunctionTable[] = {
#define CODE_FUNCTION(name, form) ENTRY_##form(name)
#include "tests/fixture_game/identity/functions.def"
#undef CODE_FUNCTION
    CompiledFunction{},
};

CompiledNameRef g_BuiltinNames[] = {
#define BUILTIN(name) {#name, -1},
#include "tests/fixture_game/identity/builtins.def"
#undef BUILTIN
};

CompiledNameRef* g_BuiltinRefs[] = {
#define BUILTIN(name) &g_BuiltinNames[fixture_builtin::name],
#include "tests/fixture_game/identity/builtins.def"
#undef BUILTIN
    nullptr,
};

CompiledNameRef* g_VariableRefs[] = {nullptr};

// Calls builtin `builtin` (a fixture_builtin position) with one argument.
void Call(DVObjectBase* self, DVObjectBase* other, int32_t builtin, ScriptValue* argument) {
    ScriptValue result;
    result.setUndefined();
    ScriptValue* arguments[1] = {argument};
    Function_CallByIndex(self, other, &result, 1, g_BuiltinNames[builtin].id, arguments);
    ScriptValue_Free(&result);
}

}  // namespace

void FixtureGame_FillDescriptor(CompiledCodeDescriptor* d) {
    d->embeddedData = nullptr;
    d->embeddedDataLength = 0;
    d->globalVariableCount = 0;
    d->instanceVariableCount = 0;
    d->functionCount = fixture_code_index::kCount;
    d->variableRefs = g_VariableRefs;
    d->builtinRefs = g_BuiltinRefs;
    d->functions = g_FunctionTable;
    d->stackTraceHead = &g_StackTraceHead;
}

void krl_TestFixture_GlobalHello(DVObjectBase* self, DVObjectBase* other) {
    ScriptValue text;
    text.setUndefined();
    ScriptValue_MakeString(&text, "hello");
    Call(self, other, fixture_builtin::show_debug_message, &text);
    ScriptValue_Free(&text);
}

void krl_TestFixture_RoomEnd7(DVObjectBase* self, DVObjectBase* other) {
    ScriptValue code;
    code.setReal(7);
    Call(self, other, fixture_builtin::game_end, &code);
}
