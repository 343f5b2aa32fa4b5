// The compiled-code descriptor: the game's function table, the variable names
// it uses and the builtins it calls, all from the identity lists, so the
// engine and the packer agree on every index.
#include <cstddef>
#include <cstring>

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

// Test fixtures of the whole-runner tests (tests/e2e).
namespace {

int32_t FixtureBuiltinId(const char* name) {
    for (const CompiledNameRef& ref : g_BuiltinNames)
        if (std::strcmp(ref.name, name) == 0) return ref.id;
    return -1;
}

void FixtureCall(DVObjectBase* self, DVObjectBase* other, const char* builtin, ScriptValue* argument) {
    ScriptValue result;
    result.setUndefined();
    ScriptValue* arguments[1] = {argument};
    Function_CallByIndex(self, other, &result, 1, FixtureBuiltinId(builtin), arguments);
    ScriptValue_Free(&result);
}

}  // namespace

void krl_TestFixture_GlobalHello(DVObjectBase* self, DVObjectBase* other) {
    ScriptValue text;
    text.setUndefined();
    ScriptValue_MakeString(&text, "hello");
    FixtureCall(self, other, "show_debug_message", &text);
    ScriptValue_Free(&text);
}

void krl_TestFixture_RoomEnd7(DVObjectBase* self, DVObjectBase* other) {
    ScriptValue code;
    code.setReal(7);
    FixtureCall(self, other, "game_end", &code);
}

namespace {

int32_t g_FixtureVoice = -1;
int64_t g_FixtureSoundStart = 0;

void FixtureSay(DVObjectBase* self, DVObjectBase* other, const char* text) {
    ScriptValue value;
    value.setUndefined();
    ScriptValue_MakeString(&value, text);
    FixtureCall(self, other, "show_debug_message", &value);
    ScriptValue_Free(&value);
}

}  // namespace

void krl_TestFixture_PlaySound(DVObjectBase* self, DVObjectBase* other) {
    g_FixtureVoice = Audio_PlaySimpleSound(0, 0, 1.0f);
    g_FixtureSoundStart = Timing_Time();
    char text[64];
    std::snprintf(text, sizeof text, "voice %d", g_FixtureVoice);
    FixtureSay(self, other, text);
}

void krl_TestFixture_WaitSound(DVObjectBase* self, DVObjectBase* other) {
    if (g_FixtureVoice < 0 || Audio_IsPlaying(g_FixtureVoice)) return;
    char text[64];
    std::snprintf(text, sizeof text, "audio_is_playing 0 after %.2f s",
                  static_cast<double>(Timing_Time() - g_FixtureSoundStart) / 1e6);
    FixtureSay(self, other, text);
    g_FixtureVoice = -1;
    ScriptValue code;
    code.setReal(0);
    FixtureCall(self, other, "game_end", &code);
}
