// The fixture game's descriptor and compiled functions, built from its own
// identity lists the way the shipped game is built from game/identity.
#include "tests/fixture_game/fixture_game.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/assets/font.h"
#include "engine/assets/font_table.h"
#include <unistd.h>

#include "engine/audio/audio_voice.h"
#include "engine/draw/text_builtins.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/net/async_request.h"
#include "engine/script/argument_getters.h"
#include "engine/foundation/timing.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_draw.h"
#include "engine/instance/instance.h"
#include "engine/room/room.h"
#include "engine/script/compiled_code.h"
#include "tests/fixture_game/identity/identity.h"

// Each CODE_FUNCTION entry in functions.def is expanded once per include; here it becomes a
// declaration, an event-shaped void function for the CODE form and a ScriptValue-returning script
// function for the SCRIPT form.
#define DECLARE_CODE(name) void name(DVObjectBase* self, DVObjectBase* other);
#define DECLARE_SCRIPT(name) \
    ScriptValue* name(DVObjectBase* self, DVObjectBase* other, ScriptValue* result, int32_t argc, ScriptValue** args);
// The form argument is pasted onto DECLARE_ (and onto ENTRY_ below), so every entry's form must be
// CODE or SCRIPT or the expansion names an undefined macro.
#define CODE_FUNCTION(name, form) DECLARE_##form(name)
#include "tests/fixture_game/identity/functions.def"
#undef CODE_FUNCTION

namespace {

#define ENTRY_CODE(name) CompiledFunction_Code(#name, name),
#define ENTRY_SCRIPT(name) CompiledFunction_Script(#name, name),
// Built from the same functions.def list as the declarations above, so entries follow the file's
// order; the default-constructed CompiledFunction at the end marks where the table stops.
const CompiledFunction g_FunctionTable[] = {
#define CODE_FUNCTION(name, form) ENTRY_##form(name)
#include "tests/fixture_game/identity/functions.def"
#undef CODE_FUNCTION
    CompiledFunction{},
};

// One name per builtins.def entry, each starting with id -1; Call and CallReals read the id from
// here, so it has to be filled in through g_BuiltinRefs before any fixture function calls a
// builtin.
CompiledNameRef g_BuiltinNames[] = {
#define BUILTIN(name) {#name, -1},
#include "tests/fixture_game/identity/builtins.def"
#undef BUILTIN
};

// Entry i points at g_BuiltinNames[fixture_builtin::name], so a fixture_builtin position must
// equal that name's position in builtins.def; the trailing nullptr ends the list.
CompiledNameRef* g_BuiltinRefs[] = {
#define BUILTIN(name) &g_BuiltinNames[fixture_builtin::name],
#include "tests/fixture_game/identity/builtins.def"
#undef BUILTIN
    nullptr,
};

// No variable references: the list holds only its terminating nullptr.
CompiledNameRef* g_VariableRefs[] = {nullptr};

// Calls builtin `builtin` (a fixture_builtin position) with one argument.
void Call(DVObjectBase* self, DVObjectBase* other, int32_t builtin, ScriptValue* argument) {
    ScriptValue result;
    result.setUndefined();
    ScriptValue* arguments[1] = {argument};
    // The result is discarded: it starts undefined so a builtin that sets nothing leaves a value
    // that ScriptValue_Free can release.
    Function_CallByIndex(self, other, &result, 1, g_BuiltinNames[builtin].id, arguments);
    ScriptValue_Free(&result);
}

// Calls builtin `builtin` with real arguments; its result as a real.
double CallReals(DVObjectBase* self, DVObjectBase* other, int32_t builtin, std::initializer_list<double> values) {
    // The fixed arrays hold at most four arguments; every caller in this file passes one to three.
    ScriptValue args[4];
    ScriptValue* arguments[4];
    int32_t n = 0;
    for (double v : values) {
        args[n].setReal(v);
        arguments[n] = &args[n];
        ++n;
    }
    ScriptValue result;
    result.setUndefined();
    // n is the number of values actually given, so a one-value call such as {1} passes argc 1.
    Function_CallByIndex(self, other, &result, n, g_BuiltinNames[builtin].id, arguments);
    // Builtins without a result leave it undefined.
    const double answer = result.is(ValueKind::Real) ? result.real : -9999.0;
    ScriptValue_Free(&result);
    return answer;
}

}  // namespace

// Points the descriptor at static tables, so its pointers stay valid while the program runs; no
// embedded data and no global or instance variables are declared.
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

// Shows "hello" through show_debug_message, building and then freeing the string argument.
void krl_TestFixture_GlobalHello(DVObjectBase* self, DVObjectBase* other) {
    ScriptValue text;
    text.setUndefined();
    ScriptValue_MakeString(&text, "hello");
    Call(self, other, fixture_builtin::show_debug_message, &text);
    ScriptValue_Free(&text);
}

// Ends the game with exit code 7.
void krl_TestFixture_RoomEnd7(DVObjectBase* self, DVObjectBase* other) {
    ScriptValue code;
    code.setReal(7);
    Call(self, other, fixture_builtin::game_end, &code);
}

namespace {

// -1 means no sound is being waited on; WaitSound returns at once in that state.
int32_t g_FixtureVoice = -1;
// Timing_Time units; WaitSound divides the difference by 1e6 to print seconds.
int64_t g_FixtureSoundStart = 0;

void Say(DVObjectBase* self, DVObjectBase* other, const char* text) {
    ScriptValue value;
    value.setUndefined();
    ScriptValue_MakeString(&value, text);
    Call(self, other, fixture_builtin::show_debug_message, &value);
    ScriptValue_Free(&value);
}

}  // namespace

// Plays sound 0 and records the voice and start time for WaitSound, then reports the voice number.
void krl_TestFixture_PlaySound(DVObjectBase* self, DVObjectBase* other) {
    g_FixtureVoice = Audio_PlaySimpleSound(0, 0, 1.0f);
    g_FixtureSoundStart = Timing_Time();
    char text[64];
    std::snprintf(text, sizeof text, "voice %d", g_FixtureVoice);
    Say(self, other, text);
}

void krl_TestFixture_WaitSound(DVObjectBase* self, DVObjectBase* other) {
    // Runs every step but acts only once the voice has been started and has stopped playing.
    if (g_FixtureVoice < 0 || Audio_IsPlaying(g_FixtureVoice)) return;
    char text[64];
    // A difference of 1020000 prints "after 1.02 s".
    std::snprintf(text, sizeof text, "audio_is_playing 0 after %.2f s",
                  static_cast<double>(Timing_Time() - g_FixtureSoundStart) / 1e6);
    Say(self, other, text);
    // Cleared before game_end so a later step cannot report or end the game a second time.
    g_FixtureVoice = -1;
    ScriptValue code;
    code.setReal(0);
    Call(self, other, fixture_builtin::game_end, &code);
}

// Asks for audio group 1 to load and reports the builtin's answer truncated to an int.
void krl_TestFixture_GroupLoad(DVObjectBase* self, DVObjectBase* other) {
    const double loaded = CallReals(self, other, fixture_builtin::audio_group_load, {1});
    Say(self, other, ("audio_group_load " + std::to_string(static_cast<int>(loaded))).c_str());
}

void krl_TestFixture_GroupLoaded(DVObjectBase* self, DVObjectBase* other) {
    std::string line = "async";
    // Reads "type" and "group_id" from the async map; a missing key is skipped, a string is
    // printed as text and anything else as an int.
    if (CDS_Map* map = g_DsMapTable.Get(g_AsyncLoad)) {
        for (const char* key : {"type", "group_id"}) {
            ScriptValue k;
            k.setUndefined();
            ScriptValue_MakeString(&k, key);
            const MapEntry* e = map->Find(&k);
            ScriptValue_Free(&k);
            if (e == nullptr) continue;
            line += " ";
            line += e->value.is(ValueKind::String) ? ScriptValue_Text(&e->value)
                                                   : std::to_string(static_cast<int>(ScriptValue_ToReal(&e->value)));
        }
    }
    Say(self, other, line.c_str());
    // Plays sound 1 before and after unloading group 1, so the two "play" lines show the effect of
    // the unload.
    const double voice = CallReals(self, other, fixture_builtin::audio_play_sound, {1, 1, 0});
    Say(self, other, ("play " + std::to_string(static_cast<int>(voice))).c_str());
    const double unloaded = CallReals(self, other, fixture_builtin::audio_group_unload, {1});
    Say(self, other, ("audio_group_unload " + std::to_string(static_cast<int>(unloaded))).c_str());
    const double again = CallReals(self, other, fixture_builtin::audio_play_sound, {1, 1, 0});
    Say(self, other, ("play after unload " + std::to_string(static_cast<int>(again))).c_str());
    CallReals(self, other, fixture_builtin::game_end, {0});
}

namespace {

// Calls a fixture builtin with the arguments (released afterwards); the result is the caller's.
ScriptValue CallWith(DVObjectBase* self, DVObjectBase* other, int32_t builtin, std::initializer_list<ScriptValue> list) {
    // The arguments are copied into a vector so each has an address to pass and can be freed
    // afterwards; the returned result must be freed by the caller.
    std::vector<ScriptValue> values(list);
    std::vector<ScriptValue*> arguments;
    for (ScriptValue& v : values) arguments.push_back(&v);
    ScriptValue result;
    result.setUndefined();
    Function_CallByIndex(self, other, &result, static_cast<int32_t>(arguments.size()), g_BuiltinNames[builtin].id,
                         arguments.data());
    for (ScriptValue& v : values) ScriptValue_Free(&v);
    return result;
}

ScriptValue TextValue(const char* text) {
    ScriptValue v;
    v.setUndefined();
    ScriptValue_MakeString(&v, text);
    return v;
}

// Int32 and Int64 are converted; every other kind, undefined included, is read through its real
// field.
double Number(const ScriptValue& v) {
    if (v.is(ValueKind::Int32)) return v.i32;
    if (v.is(ValueKind::Int64)) return static_cast<double>(v.i64);
    return v.real;
}

// Request ids and the load buffer stay -1 until set; BufferAsyncEvent compares each event id
// against the two request ids.
double g_SaveRequest = -1;
double g_LoadRequest = -1;
double g_LoadBuffer = -1;

}  // namespace

void krl_TestFixture_BufferAsyncStart(DVObjectBase* self, DVObjectBase* other) {
    using fixture_builtin::buffer_create;
    const double buffer = Number(CallWith(self, other, buffer_create, {ScriptValue::Real(64), ScriptValue::Real(1),
                                                                      ScriptValue::Real(1)}));
    ScriptValue written = CallWith(self, other, fixture_builtin::buffer_write,
                                   {ScriptValue::Real(buffer), ScriptValue::Real(11), TextValue("async payload")});
    // Only the write's side effect matters; its result is released.
    ScriptValue_Free(&written);
    // Saves 14 bytes from offset 0 of the buffer to "e2e.sav" without waiting; the request id
    // comes back at once.
    g_SaveRequest = Number(CallWith(self, other, fixture_builtin::buffer_save_async,
                                    {ScriptValue::Real(buffer), TextValue("e2e.sav"), ScriptValue::Real(0),
                                     ScriptValue::Real(14)}));
    char text[64];
    std::snprintf(text, sizeof text, "save %.0f", g_SaveRequest);
    Say(self, other, text);
}

void krl_TestFixture_BufferAsyncEvent(DVObjectBase* self, DVObjectBase* other) {
    // Looks up one key of the async map through ds_map_find_value and converts the answer with
    // Number.
    auto field = [&](const char* key) {
        ScriptValue v = CallWith(self, other, fixture_builtin::ds_map_find_value,
                                 {ScriptValue::Real(g_AsyncLoad), TextValue(key)});
        const double d = Number(v);
        ScriptValue_Free(&v);
        return d;
    };
    const double id = field("id");
    char text[128];
    std::snprintf(text, sizeof text, "async %.0f status %.0f", id, field("status"));
    Say(self, other, text);
    // The save's completion starts the load, so the load never begins before the file has been
    // written.
    if (id == g_SaveRequest) {
        g_LoadBuffer = Number(CallWith(self, other, fixture_builtin::buffer_create,
                                       {ScriptValue::Real(0), ScriptValue::Real(1), ScriptValue::Real(1)}));
        // The load goes into a new empty buffer with size -1.
        g_LoadRequest = Number(CallWith(self, other, fixture_builtin::buffer_load_async,
                                        {ScriptValue::Real(g_LoadBuffer), TextValue("e2e.sav"), ScriptValue::Real(0),
                                         ScriptValue::Real(-1)}));
        std::snprintf(text, sizeof text, "load %.0f", g_LoadRequest);
        Say(self, other, text);
        return;
    }
    // Events with any other id are ignored.
    if (id != g_LoadRequest) return;
    // Moves the read position back to 0 before reading.
    ScriptValue sought = CallWith(self, other, fixture_builtin::buffer_seek,
                                  {ScriptValue::Real(g_LoadBuffer), ScriptValue::Real(0), ScriptValue::Real(0)});
    ScriptValue_Free(&sought);
    ScriptValue loaded = CallWith(self, other, fixture_builtin::buffer_read,
                                  {ScriptValue::Real(g_LoadBuffer), ScriptValue::Real(11)});
    std::snprintf(text, sizeof text, "loaded %s", loaded.is(ValueKind::String) ? ScriptValue_Text(&loaded) : "?");
    ScriptValue_Free(&loaded);
    Say(self, other, text);
    ScriptValue code;
    code.setReal(0);
    Call(self, other, fixture_builtin::game_end, &code);
}

void krl_TestFixture_DrawText(DVObjectBase* self, DVObjectBase* other) {
    static int steps = 0;
    // Waits until the third step before drawing anything.
    if (++steps < 3) return;
    const CFontKR* font = Font_Get(0);
    // Without font 0 the game ends with code 1 instead of 0.
    if (font == nullptr) {
        Say(self, other, "text no font");
        CallReals(self, other, fixture_builtin::game_end, {1});
        return;
    }
    // The rooms do not set up their views yet: the fixture's whole 320 x 240
    // window is the view.
    const int w = 320, h = 240;
    Graphics_SetViewArea(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), 0.0f);
    Draw_Clear(0xFF000000u);
    Draw_SetFont(0);
    Draw_SetColour(0xFFFFFFu);
    Draw_Text("Hi, W!", 10, 12);
    Batch_Flush();
    uint8_t* pixels = Graphics_ReadScreenPixels(w, h, 0, 0, w, h);
    // The pen runs from x 10; the glyph cells lie between y 12 and a line below.
    int width = 0;
    // The box's width is the sum of the pen advances: shifts adding up to 50 give x from 8 to 62
    // once the two-pixel margins are added.
    for (const char* p = "Hi, W!"; *p != '\0'; ++p) width += font->GetCharShift(static_cast<uint8_t>(*p));
    const int x0 = 10 - 2, x1 = 10 + width + 2, y0 = 12, y1 = 12 + font->LineHeight();
    int inside = 0, outside = 0;
    for (int y = 0; pixels != nullptr && y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* c = pixels + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            // A pixel counts as lit when any of its first three bytes is non-zero; the fourth byte
            // is not looked at.
            if (c[0] == 0 && c[1] == 0 && c[2] == 0) continue;
            if (x >= x0 && x < x1 && y >= y0 && y < y1) ++inside;
            else ++outside;
        }
    char text[96];
    // When the read-back fails, the counts are meaningless, so only the size is reported.
    if (pixels == nullptr) std::snprintf(text, sizeof text, "text not read back from %d x %d", w, h);
    else std::snprintf(text, sizeof text, "text inside %d outside %d", inside, outside);
    if (pixels != nullptr) MemoryManager::Free(pixels);
    Say(self, other, text);
    CallReals(self, other, fixture_builtin::game_end, {0});
}

namespace {

// A filled rectangle through the device's white page.
void FillRect(float x1, float y1, float x2, float y2, uint32_t colour) {
    // Without the white page the rectangle is silently not drawn.
    GLTexture* white = TexturePage_GetTexture(Graphics_WhitePage());
    if (!white) return;
    const uint32_t colours[4] = {colour, colour, colour, colour};
    // Corners in order top-left, top-right, bottom-right, bottom-left; the uv range covers the
    // whole page.
    const float corners[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    TexturePage_DrawQuad(white, colours, corners, uv);
}

// Steps counted by WaitShot since the program started.
int g_ShotFrames = 0;

}  // namespace

void krl_TestFixture_DrawBox(DVObjectBase* self, DVObjectBase*) {
    const CInstance* inst = Instance_FromObject(self);
    if (!inst) return;
    // A 40 x 40 square whose top-left is the instance's position.
    FillRect(inst->x, inst->y, inst->x + 40.0f, inst->y + 40.0f, 0xFF0000FFu);  // red
}

void krl_TestFixture_DrawGuiBox(DVObjectBase*, DVObjectBase*) { FillRect(0.0f, 0.0f, 20.0f, 20.0f, 0xFF00FFFFu); }

void krl_TestFixture_WaitShot(DVObjectBase* self, DVObjectBase* other) {
    // On the tenth step an empty file "ready" is created in the working directory.
    if (++g_ShotFrames == 10) {
        if (FILE* f = std::fopen("ready", "w")) std::fclose(f);
    }
    // From the eleventh step on, the game ends as soon as a file named "done" exists.
    if (g_ShotFrames > 10 && access("done", F_OK) == 0) {
        ScriptValue code;
        code.setReal(0);
        Call(self, other, fixture_builtin::game_end, &code);
    }
}

void krl_TestFixture_BallCreate(DVObjectBase* self, DVObjectBase*) {
    CInstance* inst = Instance_FromObject(self);
    if (!inst) return;
    // The speeds come from the id: id 100001 gives k 91, so hspeed 91 % 7 - 2.5 = -2.5 and vspeed
    // 91 % 5 - 1.5 = -0.5; the half offset keeps both away from zero.
    const int32_t k = inst->id % 97;
    inst->SetHSpeed(static_cast<float>(k % 7) - 3.0f + 0.5f);
    inst->SetVSpeed(static_cast<float>(k % 5) - 2.0f + 0.5f);
}

void krl_TestFixture_BallStep(DVObjectBase* self, DVObjectBase*) {
    CInstance* inst = Instance_FromObject(self);
    if (!inst || !Room_Current) return;
    const float w = static_cast<float>(Room_Current->width), h = static_cast<float>(Room_Current->height);
    // The speed is reversed only while the instance is outside the room and still moving outward,
    // so it turns once rather than flipping on every step spent beyond the edge.
    if ((inst->x < 0.0f && inst->hspeed < 0.0f) || (inst->x > w && inst->hspeed > 0.0f)) inst->SetHSpeed(-inst->hspeed);
    if ((inst->y < 0.0f && inst->vspeed < 0.0f) || (inst->y > h && inst->vspeed > 0.0f)) inst->SetVSpeed(-inst->vspeed);
}

// Reports "game end" through show_debug_message.
void krl_TestFixture_SayGameEnd(DVObjectBase* self, DVObjectBase* other) { Say(self, other, "game end"); }
