// The fixture game's descriptor and compiled functions, built from its own
// identity lists the way the shipped game is built from game/identity.
#include "tests/fixture_game/fixture_game.h"

#include <cstdio>

#include <unistd.h>

#include "engine/audio/audio_voice.h"
#include "engine/foundation/timing.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_draw.h"
#include "engine/instance/instance.h"
#include "engine/room/room.h"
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

namespace {

int32_t g_FixtureVoice = -1;
int64_t g_FixtureSoundStart = 0;

void Say(DVObjectBase* self, DVObjectBase* other, const char* text) {
    ScriptValue value;
    value.setUndefined();
    ScriptValue_MakeString(&value, text);
    Call(self, other, fixture_builtin::show_debug_message, &value);
    ScriptValue_Free(&value);
}

}  // namespace

void krl_TestFixture_PlaySound(DVObjectBase* self, DVObjectBase* other) {
    g_FixtureVoice = Audio_PlaySimpleSound(0, 0, 1.0f);
    g_FixtureSoundStart = Timing_Time();
    char text[64];
    std::snprintf(text, sizeof text, "voice %d", g_FixtureVoice);
    Say(self, other, text);
}

void krl_TestFixture_WaitSound(DVObjectBase* self, DVObjectBase* other) {
    if (g_FixtureVoice < 0 || Audio_IsPlaying(g_FixtureVoice)) return;
    char text[64];
    std::snprintf(text, sizeof text, "audio_is_playing 0 after %.2f s",
                  static_cast<double>(Timing_Time() - g_FixtureSoundStart) / 1e6);
    Say(self, other, text);
    g_FixtureVoice = -1;
    ScriptValue code;
    code.setReal(0);
    Call(self, other, fixture_builtin::game_end, &code);
}

namespace {

// A filled rectangle through the device's white page.
void FillRect(float x1, float y1, float x2, float y2, uint32_t colour) {
    GLTexture* white = TexturePage_GetTexture(Graphics_WhitePage());
    if (!white) return;
    const uint32_t colours[4] = {colour, colour, colour, colour};
    const float corners[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    TexturePage_DrawQuad(white, colours, corners, uv);
}

int g_ShotFrames = 0;

}  // namespace

void krl_TestFixture_DrawBox(DVObjectBase* self, DVObjectBase*) {
    const CInstance* inst = Instance_FromObject(self);
    if (!inst) return;
    FillRect(inst->x, inst->y, inst->x + 40.0f, inst->y + 40.0f, 0xFF0000FFu);  // red
}

void krl_TestFixture_DrawGuiBox(DVObjectBase*, DVObjectBase*) { FillRect(0.0f, 0.0f, 20.0f, 20.0f, 0xFF00FFFFu); }

void krl_TestFixture_WaitShot(DVObjectBase* self, DVObjectBase* other) {
    if (++g_ShotFrames == 10) {
        if (FILE* f = std::fopen("ready", "w")) std::fclose(f);
    }
    if (g_ShotFrames > 10 && access("done", F_OK) == 0) {
        ScriptValue code;
        code.setReal(0);
        Call(self, other, fixture_builtin::game_end, &code);
    }
}

void krl_TestFixture_BallCreate(DVObjectBase* self, DVObjectBase*) {
    CInstance* inst = Instance_FromObject(self);
    if (!inst) return;
    const int32_t k = inst->id % 97;
    inst->SetHSpeed(static_cast<float>(k % 7) - 3.0f + 0.5f);
    inst->SetVSpeed(static_cast<float>(k % 5) - 2.0f + 0.5f);
}

void krl_TestFixture_BallStep(DVObjectBase* self, DVObjectBase*) {
    CInstance* inst = Instance_FromObject(self);
    if (!inst || !Room_Current) return;
    const float w = static_cast<float>(Room_Current->width), h = static_cast<float>(Room_Current->height);
    if ((inst->x < 0.0f && inst->hspeed < 0.0f) || (inst->x > w && inst->hspeed > 0.0f)) inst->SetHSpeed(-inst->hspeed);
    if ((inst->y < 0.0f && inst->vspeed < 0.0f) || (inst->y > h && inst->vspeed > 0.0f)) inst->SetVSpeed(-inst->vspeed);
}
