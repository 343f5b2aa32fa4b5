// The gpu_* builtins: scripts' direct access to the render and sampler
// states the graphics layer caches. Setters only request values; the cache
// hands them to GL before the next batch draws. Refusals go through the
// non-fatal error report and change nothing.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_mutex.h"
#include "engine/draw/draw_builtins.h"
#include "engine/foundation/console.h"
#include "engine/gfx/colour_alpha.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/result_array.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"

namespace {

using RS = RenderStateCache;

// Blend factors (bm_zero ... bm_src_alpha_sat) and modes.
enum : int32_t { kBlendZero = 1, kBlendOne = 2, kBlendSrcColour = 3, kBlendInvSrcColour = 4, kBlendSrcAlpha = 5,
                 // Blend factor codes written into the blend render states; the setters and
                 // gpu_get_blendmode compare against these numbers.
                 kBlendInvSrcAlpha = 6 };
// Mode numbers scripts pass to gpu_set_blendmode and get back from gpu_get_blendmode; each maps to
// one source and destination factor pair.
enum : int32_t { kModeNormal = 0, kModeAdd = 1, kModeMax = 2, kModeSubtract = 3 };

// Builds "name() - suffix" and reports it as a non-fatal error; for example, "gpu_set_zfunc" with
// kSingle gives "gpu_set_zfunc() - should be passed a single parameter".
void Refuse(const char* name, const char* suffix) {
    const std::string text = std::string(name) + "() - " + suffix;
    Error_Report(text.c_str(), false);
}

// Float states such as fog start or mip bias live in int32 slots as their raw bit pattern, so the
// pattern goes in and comes out unchanged.
int32_t FloatBits(float f) { return std::bit_cast<int32_t>(f); }
float BitsFloat(int32_t bits) { return std::bit_cast<float>(bits); }
// Returns a state to scripts as unsigned, so a slot holding -1 reads as 4294967295 rather than a
// negative number.
double Unsigned(int32_t value) { return static_cast<double>(static_cast<uint32_t>(value)); }

// The arguments of a setter that takes `count` values or one array in their
// place: the values to read, or null after the refusal. minimum and exact
// say how long the array's first row must be.
ScriptValue* SetterValues(ScriptValue* args, int argc, int count, bool exact, const char* name,
                          const char* countSuffix, const char* arraySuffix) {
    // Separate arguments are read where they lie, as values 0..count-1 of args.
    if (argc == count) return args;
    // A lone array replaces the separate values. A null array, or one with no rows, has length 0
    // and is refused, since every caller asks for at least two values.
    if (argc == 1 && args[0].is(ValueKind::Array)) {
        const RefArray* a = args[0].arr;
        const int32_t length = a != nullptr && a->rowCount > 0 && a->rows != nullptr ? a->rows[0].length : 0;
        // gpu_set_blendmode_ext passes exact = false, so an array of 3 accepts its first 2 values;
        // the four-value setters need exactly 4.
        if (exact ? length == count : length >= count) return a->rows[0].values;
        Refuse(name, arraySuffix);
        return nullptr;
    }
    Refuse(name, countSuffix);
    return nullptr;
}

// All five blend states are written every time, so a combined-mode call turns separate alpha
// blending off again after gpu_set_blendmode_ext_sepalpha.
void SetBlendFactors(int32_t src, int32_t dest, int32_t srcAlpha, int32_t destAlpha, bool separate) {
    RS::SetState(RS_SRCBLEND, src);
    RS::SetState(RS_DESTBLEND, dest);
    RS::SetState(RS_SRCBLENDALPHA, srcAlpha);
    RS::SetState(RS_DESTBLENDALPHA, destAlpha);
    RS::SetState(RS_SEPARATEALPHABLEND, separate ? 1 : 0);
}

// ---- single render states -------------------------------------------------------

constexpr const char* kTrueFalse = "wrong number of parameters (takes a single true\\false parameter)";
constexpr const char* kSingle = "should be passed a single parameter";
constexpr const char* kNoArguments = "shouldn't take any arguments";

// Integer passes the argument's int value; Bool turns the argument's truth into 1 or 0; Flag and
// Unsigned describe how getters return a state.
enum class Form { Integer, Bool, Flag, Unsigned };

// One row per single-state setter: the registered name, the render state it writes, how the
// argument is read, and the message for a wrong count.
struct RenderSetter {
    const char* name;
    int state;
    Form form;
    const char* suffix;
};

// Row order is the template index I: RegisterRenderSetters instantiates F_SetRenderState<I> for
// each row, so reordering rows changes nothing else.
constexpr RenderSetter kRenderSetters[] = {
    {"gpu_set_blendenable", RS_ALPHABLEND, Form::Integer, kTrueFalse},
    {"gpu_set_ztestenable", RS_ZTESTENABLE, Form::Integer, kTrueFalse},
    {"gpu_set_zfunc", RS_ZFUNC, Form::Integer, kSingle},
    {"gpu_set_zwriteenable", RS_ZWRITEENABLE, Form::Bool, kTrueFalse},
    {"gpu_set_cullmode", RS_CULLMODE, Form::Integer, kSingle},
    {"gpu_set_alphatestenable", RS_ALPHATESTENABLE, Form::Bool, kTrueFalse},
    {"gpu_set_alphatestref", RS_ALPHAREF, Form::Integer,
     "wrong number of parameters (takes a single alpha value (0-255) parameter)"},
    {"gpu_set_alphatestfunc", RS_ALPHAFUNC, Form::Integer, kSingle},
};

// One builtin per kRenderSetters row, chosen at compile time, so the row is found without a lookup
// at call time.
template <int I>
BUILTIN_FUNCTION(F_SetRenderState) {
    const RenderSetter& s = kRenderSetters[I];
    // Returns -1 whether or not the call is refused.
    result.setReal(-1);
    if (argc != 1) {
        Refuse(s.name, s.suffix);
        return;
    }
    // For example, gpu_set_zwriteenable(5) stores 1 because its form is Bool, while
    // gpu_set_zfunc(5) stores 5.
    RS::SetState(s.state, s.form == Form::Bool ? (DVGB(args, 0) ? 1 : 0) : DVGI32(args, 0));
}

// One row per single-state getter: the registered name, the state it reads, and Flag or Unsigned
// for the result.
struct RenderGetter {
    const char* name;
    int state;
    Form form;  // Flag: 1 when the state is not 0
};

constexpr RenderGetter kRenderGetters[] = {
    {"gpu_get_blendenable", RS_ALPHABLEND, Form::Flag},
    {"gpu_get_ztestenable", RS_ZTESTENABLE, Form::Flag},
    {"gpu_get_zfunc", RS_ZFUNC, Form::Unsigned},
    {"gpu_get_zwriteenable", RS_ZWRITEENABLE, Form::Flag},
    {"gpu_get_cullmode", RS_CULLMODE, Form::Unsigned},
    {"gpu_get_blendmode_src", RS_SRCBLEND, Form::Unsigned},
    {"gpu_get_blendmode_dest", RS_DESTBLEND, Form::Unsigned},
    {"gpu_get_blendmode_srcalpha", RS_SRCBLENDALPHA, Form::Unsigned},
    {"gpu_get_blendmode_destalpha", RS_DESTBLENDALPHA, Form::Unsigned},
    {"gpu_get_alphatestenable", RS_ALPHATESTENABLE, Form::Flag},
    {"gpu_get_alphatestref", RS_ALPHAREF, Form::Unsigned},
    {"gpu_get_alphatestfunc", RS_ALPHAFUNC, Form::Unsigned},
};

template <int I>
BUILTIN_FUNCTION(F_GetRenderState) {
    const RenderGetter& g = kRenderGetters[I];
    // A refused getter returns 0.
    result.setReal(0);
    if (argc != 0) {
        Refuse(g.name, kNoArguments);
        return;
    }
    const int32_t value = RS::GetState(g.state);
    // With Flag any nonzero state reads 1, so a stored 2 returns 1.0; other states go through
    // Unsigned.
    result.setReal(g.form == Form::Flag ? (value != 0 ? 1.0 : 0.0) : Unsigned(value));
}

// ---- state groups -----------------------------------------------------------

constexpr const char* kFourValues = "invalid array (must be 4 values)";

// Takes (enable, colour, start, end) or one array of exactly those 4 values.
BUILTIN_FUNCTION(F_GpuSetFog) {
    result.setReal(-1);
    ScriptValue* v = SetterValues(args, argc, 4, true, "gpu_set_fog",
                                  "wrong number of parameters (parameters are (enable, color, start, end))", kFourValues);
    if (v == nullptr) return;
    const int32_t enable = DVGI32(v, 0);
    RS::SetState(RS_FOGENABLE, enable);
    // Turning fog off writes only the enable state; the colour, start and end already cached stay
    // as they were.
    if (enable == 0) return;
    // The script colour is combined with an alpha of 255 before it is stored.
    RS::SetState(RS_FOGCOLOR, static_cast<int32_t>(Colour_WithAlpha(static_cast<uint32_t>(DVGI32(v, 1)), 255)));
    RS::SetState(RS_FOGSTART, FloatBits(DVGF(v, 2)));
    RS::SetState(RS_FOGEND, FloatBits(DVGF(v, 3)));
}

// Checks no argument count; always returns an array of 4: the enable flag as 0 or 1, the colour as
// unsigned, then start and end as reals decoded from their bits.
BUILTIN_FUNCTION(F_GetFog) {
    ScriptValue_MakeRealArray(&result, 4, RS::GetState(RS_FOGENABLE) != 0 ? 1.0 : 0.0,
                              Unsigned(RS::GetState(RS_FOGCOLOR)),
                              static_cast<double>(BitsFloat(RS::GetState(RS_FOGSTART))),
                              static_cast<double>(BitsFloat(RS::GetState(RS_FOGEND))));
}

// Writes the same factors for colour and alpha and leaves separate alpha blending off. Any number
// other than add, max or subtract gets the normal pair.
BUILTIN_FUNCTION(F_SetBlendMode) {
    result.setReal(-1);
    if (argc != 1) {
        Refuse("gpu_set_blendmode", kSingle);
        return;
    }
    switch (DVGI32(args, 0)) {
        case kModeSubtract:
            SetBlendFactors(kBlendZero, kBlendInvSrcColour, kBlendZero, kBlendInvSrcColour, false);
            break;
        case kModeMax:
            SetBlendFactors(kBlendSrcAlpha, kBlendInvSrcColour, kBlendSrcAlpha, kBlendInvSrcColour, false);
            break;
        case kModeAdd:
            SetBlendFactors(kBlendSrcAlpha, kBlendOne, kBlendSrcAlpha, kBlendOne, false);
            break;
        default:
            SetBlendFactors(kBlendSrcAlpha, kBlendInvSrcAlpha, kBlendSrcAlpha, kBlendInvSrcAlpha, false);
            break;
    }
}

BUILTIN_FUNCTION(F_GetBlendMode) {
    result.setReal(-1);
    if (argc != 0) {
        Refuse("gpu_get_blendmode", kNoArguments);
        return;
    }
    const int32_t src = RS::GetState(RS_SRCBLEND), dest = RS::GetState(RS_DESTBLEND);
    // A mode exists only when the alpha factors repeat the colour factors. After
    // gpu_set_blendmode_ext_sepalpha with different pairs, this returns -1.
    if (src != RS::GetState(RS_SRCBLENDALPHA) || dest != RS::GetState(RS_DESTBLENDALPHA)) return;
    struct Pair {
        int32_t src, dest, mode;
    };
    constexpr Pair kModes[] = {{kBlendZero, kBlendInvSrcColour, kModeSubtract},
                               {kBlendSrcAlpha, kBlendOne, kModeAdd},
                               {kBlendSrcAlpha, kBlendInvSrcColour, kModeMax},
                               {kBlendSrcAlpha, kBlendInvSrcAlpha, kModeNormal}};
    // The pairs are all different, so at most one matches. A pair set through
    // gpu_set_blendmode_ext that matches none leaves -1.
    for (const Pair& p : kModes)
        if (p.src == src && p.dest == dest) result.setReal(p.mode);
}

// Takes (src, dest) or an array of at least 2 values. The same two factors are also written for
// alpha.
BUILTIN_FUNCTION(F_SetBlendModeExt) {
    result.setReal(-1);
    ScriptValue* v = SetterValues(args, argc, 2, false, "gpu_set_blendmode_ext", "should be passed two parameters",
                                  "invalid array (must be 2 values)");
    if (v == nullptr) return;
    const int32_t src = DVGI32(v, 0), dest = DVGI32(v, 1);
    SetBlendFactors(src, dest, src, dest, false);
}

// Takes four factors or an array of exactly 4, and turns separate alpha blending on.
BUILTIN_FUNCTION(F_SetBlendModeExtSepAlpha) {
    result.setReal(-1);
    ScriptValue* v = SetterValues(args, argc, 4, true, "gpu_set_blendmode_ext_sepalpha",
                                  "should be passed four parameters", kFourValues);
    if (v == nullptr) return;
    SetBlendFactors(DVGI32(v, 0), DVGI32(v, 1), DVGI32(v, 2), DVGI32(v, 3), true);
}

// Returns [src, dest] from the colour factors only; the alpha factors are not read.
BUILTIN_FUNCTION(F_GetBlendModeExt) {
    result.setReal(-1);
    if (argc != 0) {
        Refuse("gpu_get_blendmode_ext", kNoArguments);
        return;
    }
    ScriptValue_MakeRealArray(&result, 2, Unsigned(RS::GetState(RS_SRCBLEND)), Unsigned(RS::GetState(RS_DESTBLEND)));
}

BUILTIN_FUNCTION(F_GetBlendModeExtSepAlpha) {
    result.setReal(-1);
    if (argc != 0) {
        Refuse("gpu_get_blendmode_ext_sepalpha", kNoArguments);
        return;
    }
    ScriptValue_MakeRealArray(&result, 4, Unsigned(RS::GetState(RS_SRCBLEND)), Unsigned(RS::GetState(RS_DESTBLEND)),
                              Unsigned(RS::GetState(RS_SRCBLENDALPHA)), Unsigned(RS::GetState(RS_DESTBLENDALPHA)));
}

// British only picks the name used in refusal messages; both spellings write the same state.
template <bool British>
BUILTIN_FUNCTION(F_SetColourWriteEnable) {
    result.setReal(-1);
    ScriptValue* v = SetterValues(args, argc, 4, true, British ? "gpu_set_colourwriteenable" : "gpu_set_colorwriteenable",
                                  "should be passed four parameters", kFourValues);
    if (v == nullptr) return;
    // Arguments red, green, blue and alpha become bits 0..3 when nonzero; for example (1, 0, 1, 1)
    // gives 1 | 4 | 8 = 13.
    int32_t mask = 0;
    for (int i = 0; i < 4; ++i)
        if (DVGI32(v, i) != 0) mask |= 1 << i;
    RS::SetState(RS_COLORWRITEENABLE, mask);
}

// Decodes the mask bit by bit into [r, g, b, a] of 0 or 1, so 13 gives [1, 0, 1, 1]. Refusing
// returns 0.
BUILTIN_FUNCTION(F_GetColourWriteEnable) {
    result.setReal(0);
    if (argc != 0) {
        Refuse("gpu_get_colorwriteenable_r", kNoArguments);
        return;
    }
    const int32_t mask = RS::GetState(RS_COLORWRITEENABLE);
    ScriptValue_MakeRealArray(&result, 4, (mask & 1) != 0 ? 1.0 : 0.0, (mask & 2) != 0 ? 1.0 : 0.0,
                              (mask & 4) != 0 ? 1.0 : 0.0, (mask & 8) != 0 ? 1.0 : 0.0);
}

// ---- sampler states ------------------------------------------------------------

enum class SamplerForm { Linear, Repeat, Integer, Float, Anisotropy };

// Describes one sampler setting. It drives four builtins per spelling: plain and _ext setters and
// getters.
struct SamplerFamily {
    const char* setNames[2];     // registered spellings (the second may be null)
    const char* messageName;     // "texfilter" ...: the name in messages after gpu_set_ / gpu_get_
    // The sampler state that getters read and that the Integer, Float and Anisotropy forms write.
    int setting;
    SamplerForm form;
    const char* extWord;         // the value's word in the _ext count message
    // What both getters return when refused; the _ext getter also returns it for a stage out of
    // range.
    double getDefault;
    const char* getSuffix;       // plain getter, wrong count
    const char* getExtSuffix;    // _ext getter, wrong count
};

constexpr const char* kNoParameters = "shouldn't take any parameters";
constexpr const char* kStageWrongNumber = "wrong number of arguments - should take stage index";
constexpr const char* kStageIncorrect = "incorrect number of parameters, should take stage index";
constexpr const char* kStageOnly = "should take stage index";

constexpr SamplerFamily kSamplerFamilies[] = {
    {{"texfilter", "tex_filter"}, "texfilter", SS_MAGFILTER, SamplerForm::Linear, "linear", 0, kNoArguments,
     kStageWrongNumber},
    {{"texrepeat", "tex_repeat"}, "texrepeat", SS_ADDRESSU, SamplerForm::Repeat, "repeat", 0, kNoArguments,
     kStageWrongNumber},
    {{"tex_mip_filter", nullptr}, "texmipfilter", SS_MIPFILTER, SamplerForm::Integer, "filter", -1, kNoArguments,
     kStageIncorrect},
    {{"tex_mip_bias", nullptr}, "texmipbias", SS_MIPBIAS, SamplerForm::Float, "bias", -1, kNoParameters,
     kStageIncorrect},
    {{"tex_min_mip", nullptr}, "texminmip", SS_MINMIP, SamplerForm::Float, "minmip", -1, kNoParameters,
     kStageIncorrect},
    {{"tex_max_mip", nullptr}, "texmaxmip", SS_MAXMIP, SamplerForm::Float, "maxmip", -1, kNoParameters, kStageOnly},
    {{"tex_max_aniso", nullptr}, "texmaxaniso", SS_MAXANISO, SamplerForm::Anisotropy, "maxaniso", -1, kNoParameters,
     kStageOnly},
    {{"tex_mip_enable", nullptr}, "texmipenable", SS_MIPENABLE, SamplerForm::Integer, "mipenable", -1, kNoParameters,
     kStageOnly},
};

// For example, the mip bias family with "set" and ext gives "gpu_set_texmipbias_ext". It builds
// from messageName, not the registered spelling gpu_set_tex_mip_bias_ext.
std::string FamilyName(const SamplerFamily& f, const char* verb, bool ext) {
    return std::string("gpu_") + verb + "_" + f.messageName + (ext ? "_ext" : "");
}

// Reads the value argument of a sampler setter and sets it on stages
// first..last; the anisotropy range is checked before anything else.
void SetSampler(const SamplerFamily& f, ScriptValue* value, int first, int last, bool checkStage) {
    // Each form reads its value before it checks the stage, so a bad stage still reads the
    // argument and then writes nothing.
    switch (f.form) {
        case SamplerForm::Linear: {
            // Linear writes 1 or 0 into both the mag and min filter states of every stage in
            // range.
            const int32_t on = DVGB(value, 0) ? 1 : 0;
            if (checkStage && (first < 0 || first > 7)) return;
            for (int stage = first; stage <= last; ++stage) {
                RS::SetSamplerState(stage, SS_MAGFILTER, on);
                RS::SetSamplerState(stage, SS_MINFILTER, on);
            }
            return;
        }
        case SamplerForm::Repeat: {
            // Repeat stores its truth inverted: true (repeat) writes 0 and false writes 1, into
            // both the U and V address states.
            const int32_t clamp = DVGB(value, 0) ? 0 : 1;
            if (checkStage && (first < 0 || first > 7)) return;
            for (int stage = first; stage <= last; ++stage) {
                RS::SetSamplerState(stage, SS_ADDRESSU, clamp);
                RS::SetSamplerState(stage, SS_ADDRESSV, clamp);
            }
            return;
        }
        case SamplerForm::Anisotropy:
        case SamplerForm::Integer:
        case SamplerForm::Float: {
            const int32_t v = f.form == SamplerForm::Float ? FloatBits(DVGF(value, 0)) : DVGI32(value, 0);
            // gpu_set_tex_max_aniso accepts only 1..16. This message goes to the console, not the
            // error report, and no stage changes.
            if (f.form == SamplerForm::Anisotropy && (v < 1 || v > 16)) {
                MainConsole->Output("gpu_set_tex_max_aniso() - value must be between 1 and 16");
                return;
            }
            // checkStage is false only for the plain setter, whose range always covers every
            // stage.
            if (checkStage && (first < 0 || first > 7)) return;
            for (int stage = first; stage <= last; ++stage) RS::SetSamplerState(stage, f.setting, v);
            return;
        }
    }
}

template <int I>
BUILTIN_FUNCTION(F_SetSampler) {
    const SamplerFamily& f = kSamplerFamilies[I];
    result.setReal(-1);
    if (argc != 1) {
        Refuse(FamilyName(f, "set", false).c_str(), kSingle);
        return;
    }
    // The plain setter writes the value into every sampler stage, from 0 to kSamplerStageCount -
    // 1.
    SetSampler(f, args, 0, kSamplerStageCount - 1, false);
}

template <int I>
BUILTIN_FUNCTION(F_SetSamplerExt) {
    const SamplerFamily& f = kSamplerFamilies[I];
    result.setReal(-1);
    if (argc != 2) {
        // For example, the texfilter family gives "incorrect number of parameters, should be
        // (stage,linear)".
        const std::string suffix = std::string("incorrect number of parameters, should be (stage,") + f.extWord + ")";
        Refuse(FamilyName(f, "set", true).c_str(), suffix.c_str());
        return;
    }
    // Compared unsigned: a negative stage is out of range too.
    const int32_t stage = DVGI32(args, 0);
    // args + 1 makes the value the second argument; the stage range is the single stage given.
    SetSampler(f, args + 1, stage, stage, true);
}

// Returns the value the way scripts set it. Linear gives 1 only for a mag filter of 1. Repeat
// turns a stored 0 back into 1, because the setter stored repeat inverted.
double SamplerValue(const SamplerFamily& f, int stage) {
    const int32_t v = RS::GetSamplerState(stage, f.setting);
    switch (f.form) {
        case SamplerForm::Linear:
            return v == 1 ? 1.0 : 0.0;
        case SamplerForm::Repeat:
            return v == 0 ? 1.0 : 0.0;
        case SamplerForm::Float:
            return static_cast<double>(BitsFloat(v));
        default:
            return Unsigned(v);
    }
}

template <int I>
BUILTIN_FUNCTION(F_GetSampler) {
    const SamplerFamily& f = kSamplerFamilies[I];
    result.setReal(f.getDefault);
    if (argc != 0) {
        Refuse(FamilyName(f, "get", false).c_str(), f.getSuffix);
        return;
    }
    // The plain getter reads stage 0 only, even though the plain setter wrote every stage.
    result.setReal(SamplerValue(f, 0));
}

template <int I>
BUILTIN_FUNCTION(F_GetSamplerExt) {
    const SamplerFamily& f = kSamplerFamilies[I];
    result.setReal(f.getDefault);
    if (argc != 1) {
        Refuse(FamilyName(f, "get", true).c_str(), f.getExtSuffix);
        return;
    }
    // The cast turns a negative stage into a huge number, so -1 becomes 4294967295, fails the
    // check and leaves getDefault as the result.
    const uint32_t stage = static_cast<uint32_t>(DVGI32(args, 0));
    if (stage >= static_cast<uint32_t>(kSamplerStageCount)) return;
    result.setReal(SamplerValue(f, static_cast<int>(stage)));
}

// ---- stack and map ------------------------------------------------------------

struct StateKey {
    // A key used both for gpu_get_state's map and for gpu_set_state's lookup.
    const char* key;
    int index;
    // True when the slot holds a float's bit pattern, so the map value is decoded as a real rather
    // than as unsigned.
    bool real;
};

// Render states appear under these exact keys. ApplyMapEntry compares whole strings against them,
// so a key with extra characters matches none.
constexpr StateKey kRenderKeys[] = {
    {"blendenable", RS_ALPHABLEND, false},        {"ztestenable", RS_ZTESTENABLE, false},
    {"zfunc", RS_ZFUNC, false},                   {"zwriteenable", RS_ZWRITEENABLE, false},
    {"fogenable", RS_FOGENABLE, false},           {"fogcolor", RS_FOGCOLOR, false},
    {"fogstart", RS_FOGSTART, true},              {"fogend", RS_FOGEND, true},
    {"cullmode", RS_CULLMODE, false},             {"srcblend", RS_SRCBLEND, false},
    {"destblend", RS_DESTBLEND, false},           {"srcblendalpha", RS_SRCBLENDALPHA, false},
    {"destblendalpha", RS_DESTBLENDALPHA, false}, {"sepalphaenable", RS_SEPARATEALPHABLEND, false},
    {"colorwriteenable", RS_COLORWRITEENABLE, false}, {"alphatestenable", RS_ALPHATESTENABLE, false},
    {"alphatestref", RS_ALPHAREF, false},         {"alphatestfunc", RS_ALPHAFUNC, false},
};

// Each sampler key appears once per stage with the stage number added, e.g. "addressv3";
// ApplyMapEntry matches these as prefixes.
constexpr StateKey kSamplerKeys[] = {
    {"magfilter", SS_MAGFILTER, false}, {"minfilter", SS_MINFILTER, false}, {"mipfilter", SS_MIPFILTER, false},
    {"addressu", SS_ADDRESSU, false},   {"addressv", SS_ADDRESSV, false},   {"mipmip", SS_MINMIP, true},
    {"maxmip", SS_MAXMIP, true},        {"mipbias", SS_MIPBIAS, true},      {"maxaniso", SS_MAXANISO, false},
    {"mipenable", SS_MIPENABLE, false},
};

double MapValue(int32_t bits, bool real) { return real ? static_cast<double>(BitsFloat(bits)) : Unsigned(bits); }

int32_t ReadMapValue(ScriptValue* value, bool real) { return real ? FloatBits(DVGF(value, 0)) : DVGI32(value, 0); }

// The stage number after a sampler prefix: its leading decimal digits, 0
// when there are none; -1 when it is too large for a stage.
int StageSuffix(const char* text) {
    // For example, "3" gives 3; "12" with fewer than 12 stages gives -1 as soon as 12 is reached;
    // "" gives 0, so a bare "addressu" means stage 0; text after the digits is ignored.
    int stage = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        stage = stage * 10 + (*text - '0');
        if (stage >= kSamplerStageCount) return -1;
    }
    return stage;
}

// Push and pop check no arguments and set no result.
BUILTIN_FUNCTION(F_PushState) { RS::Push(); }
BUILTIN_FUNCTION(F_PopState) { RS::Pop(); }

BUILTIN_FUNCTION(F_GetState) {
    // The lock covers building and registering the map in the shared ds_map table.
    DsMutexGuard lock;
    auto* map = new CDS_Map();
    // Every render key goes in first, then every sampler key once for each stage.
    for (const StateKey& k : kRenderKeys) map->AddByName(k.key, nullptr, MapValue(RS::GetState(k.index), k.real));
    char key[32];
    for (const StateKey& k : kSamplerKeys) {
        for (int stage = 0; stage < kSamplerStageCount; ++stage) {
            // Key, e.g. "magfilter0", "magfilter1"...; snprintf cuts it at 31 characters.
            std::snprintf(key, sizeof key, "%s%d", k.key, stage);
            map->AddByName(key, nullptr, MapValue(RS::GetSamplerState(stage, k.index), k.real));
        }
    }
    // Returns the new map's index; the script then owns that map through the table.
    result.setReal(DsMap_AllocIndex(map));
}

// Keys that are not strings, or have no text, are skipped. So are keys that match nothing.
void ApplyMapEntry(MapEntry* entry) {
    if (!entry->key.is(ValueKind::String) || entry->key.str == nullptr || entry->key.str->text == nullptr) return;
    const char* key = entry->key.str->text;
    // Render keys are tried first and must match the whole key.
    for (const StateKey& k : kRenderKeys) {
        if (std::strcmp(key, k.key) == 0) {
            RS::SetState(k.index, ReadMapValue(&entry->value, k.real));
            return;
        }
    }
    for (const StateKey& k : kSamplerKeys) {
        const size_t length = std::strlen(k.key);
        // The first sampler key that prefixes the text decides. A bad stage suffix then drops the
        // entry instead of trying later keys.
        if (std::strncmp(key, k.key, length) != 0) continue;
        const int stage = StageSuffix(key + length);
        if (stage >= 0) RS::SetSamplerState(stage, k.index, ReadMapValue(&entry->value, k.real));
        return;
    }
}

// Takes the index of a ds_map, such as one from gpu_get_state. Entries are applied in the map's
// own iteration order, and each entry is handled on its own, so a map may hold only some of the
// states.
BUILTIN_FUNCTION(F_SetState) {
    result.setReal(-1);
    if (argc != 1) {
        Error_Report("gpu_set_state() - wrong number of arguments - should take ds_map", false);
        return;
    }
    // The lock is held through the lookup and the whole iteration, so the map cannot change while
    // its entries are applied.
    DsMutexGuard lock;
    CDS_Map* map = DsMap_Table().Get(DVGI32(args, 0));
    if (map == nullptr) {
        Error_Report("gpu_set_state() - ds_map index is invalid", false);
        return;
    }
    map->ForEach([](MapEntry* entry) { ApplyMapEntry(entry); });
}

// A fold expression registers F_SetRenderState<I> under row I's name for every index in the
// sequence.
template <int... I>
void RegisterRenderSetters(std::integer_sequence<int, I...>) {
    (Function_Register(kRenderSetters[I].name, F_SetRenderState<I>, 1), ...);
}

template <int... I>
void RegisterRenderGetters(std::integer_sequence<int, I...>) {
    (Function_Register(kRenderGetters[I].name, F_GetRenderState<I>, 0), ...);
}

// Registers four builtins for each non-null spelling, so texfilter's two spellings give eight
// names that share the same four functions.
template <int I>
void RegisterSamplerFamily() {
    const SamplerFamily& f = kSamplerFamilies[I];
    for (const char* spelling : f.setNames) {
        if (spelling == nullptr) continue;
        const std::string base = spelling;
        Function_Register(("gpu_set_" + base).c_str(), F_SetSampler<I>, 1);
        Function_Register(("gpu_set_" + base + "_ext").c_str(), F_SetSamplerExt<I>, 2);
        Function_Register(("gpu_get_" + base).c_str(), F_GetSampler<I>, 0);
        Function_Register(("gpu_get_" + base + "_ext").c_str(), F_GetSamplerExt<I>, 1);
    }
}

template <int... I>
void RegisterSamplerFamilies(std::integer_sequence<int, I...>) {
    (RegisterSamplerFamily<I>(), ...);
}

// These counts size the index sequences, so adding a table row registers its builtins with no
// other change.
constexpr int kRenderSetterCount = static_cast<int>(sizeof kRenderSetters / sizeof kRenderSetters[0]);
constexpr int kRenderGetterCount = static_cast<int>(sizeof kRenderGetters / sizeof kRenderGetters[0]);
constexpr int kSamplerFamilyCount = static_cast<int>(sizeof kSamplerFamilies / sizeof kSamplerFamilies[0]);

}  // namespace

// Setters that accept either separate values or one array are registered with -1 and check their
// own argument count. The others give a fixed count but still check argc themselves.
void InitGpuStateFunctions() {
    RegisterRenderSetters(std::make_integer_sequence<int, kRenderSetterCount>{});
    Function_Register("gpu_set_fog", F_GpuSetFog, -1);
    Function_Register("gpu_set_blendmode", F_SetBlendMode, 1);
    Function_Register("gpu_set_blendmode_ext", F_SetBlendModeExt, -1);
    Function_Register("gpu_set_blendmode_ext_sepalpha", F_SetBlendModeExtSepAlpha, -1);
    Function_Register("gpu_set_colorwriteenable", F_SetColourWriteEnable<false>, -1);
    Function_Register("gpu_set_colourwriteenable", F_SetColourWriteEnable<true>, -1);
    RegisterRenderGetters(std::make_integer_sequence<int, kRenderGetterCount>{});
    Function_Register("gpu_get_fog", F_GetFog, 0);
    Function_Register("gpu_get_blendmode", F_GetBlendMode, 0);
    Function_Register("gpu_get_blendmode_ext", F_GetBlendModeExt, 0);
    Function_Register("gpu_get_blendmode_ext_sepalpha", F_GetBlendModeExtSepAlpha, 0);
    Function_Register("gpu_get_colorwriteenable", F_GetColourWriteEnable, 0);
    // Both spellings lead to the one getter, whose refusal message uses a single name.
    Function_Register("gpu_get_colourwriteenable", F_GetColourWriteEnable, 0);
    RegisterSamplerFamilies(std::make_integer_sequence<int, kSamplerFamilyCount>{});
    Function_Register("gpu_push_state", F_PushState, 0);
    Function_Register("gpu_pop_state", F_PopState, 0);
    Function_Register("gpu_get_state", F_GetState, 0);
    Function_Register("gpu_set_state", F_SetState, 1);
}
