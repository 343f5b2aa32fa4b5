#include "game/gs/direct.h"

#include <cstring>

#include "engine/builtins/math_builtins.h"
#include "engine/draw/draw_builtins.h"
#include "engine/draw/draw_state_builtins.h"
#include "engine/draw/primitive_2d.h"
#include "engine/draw/sprite_draw_builtins.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/shader_resource.h"
#include "engine/gfx/surface.h"
#include "engine/instance/instance.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"

namespace gs {

namespace {

// The arguments of one direct call as the builtin would see them: bitwise
// copies in one array (the values stay the caller's), the builtin's name
// current for the getters' messages while the entry converts and runs.
template <int N>
class Args {
public:
    // Built first in every wrapper, so the line is set and the observer notified before any
    // conversion can raise an error.
    template <typename... V>
    Args(const At<Frame&>& f, const char* name, const V&... values) : saved_(Function_CurrentBuiltinName()) {
        static_assert(sizeof...(values) == N);
        // The trailing nullptr keeps the array non-empty when N is 0; the observer receives these
        // pointers to the caller's values, not the copies.
        const ScriptValue* pointers[] = {values.raw()..., nullptr};
        for (int i = 0; i < N; ++i) std::memcpy(&values_[i], pointers[i], sizeof(ScriptValue));
        // Reporting happens before the name switch, so DirectCall runs under the previous current
        // name.
        detail::DirectCall(f, name, N, pointers);
        Function_SetCurrentBuiltinName(name);
    }
    // Restores the name that was current before construction, so nested or later builtin calls
    // report their own names.
    ~Args() { Function_SetCurrentBuiltinName(saved_); }
    // Copying is deleted because each copy's destructor would restore the saved name again.
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;

    // The getters convert element i of the copies the way the builtin itself converts: real,
    // float, 32-bit int or truth value.
    double R(int i) { return DVGR(values_, i); }
    float F(int i) { return DVGF(values_, i); }
    int32_t I(int i) { return DVGI32(values_, i); }
    bool B(int i) { return DVGB(values_, i); }

private:
    // C++ forbids zero-length arrays, so Args<0> still holds one unused slot.
    ScriptValue values_[N > 0 ? N : 1];
    const char* saved_;
};

// The result can be null, which draw_self checks; the sprite wrappers pass it on unchecked.
CInstance* SelfInstance(const At<Frame&>& f) { return Instance_FromObject(f.value.Self()); }

}  // namespace

namespace detail {

void DirectCall(const At<Frame&>& f, const char* name, int32_t argc, const ScriptValue* const* args) {
    f.value.SetLine(f.loc);
    if (g_CallObserver) g_CallObserver->OnBuiltinCall(name, argc, args);
}

// `which` picks the routine: 0 is min, 1 is max, anything else is choose; the routine writes the
// chosen argument into result.
Val SelectCall(const At<Frame&>& f, const char* name, int32_t which, int32_t argc, const ScriptValue* const* args) {
    DirectCall(f, name, argc, args);
    const char* saved = Function_SetCurrentBuiltinName(name);
    Val result;
    // The engine routines take non-const pointers; the values are the caller's own.
    ScriptValue** values = const_cast<ScriptValue**>(args);
    if (which == 0) Math_Min(result.raw(), argc, values);
    else if (which == 1) Math_Max(result.raw(), argc, values);
    else Math_Choose(result.raw(), argc, values);
    Function_SetCurrentBuiltinName(saved);
    return result;
}

void UniformCall(const At<Frame&>& f, int32_t argc, const ScriptValue* const* args) {
    DirectCall(f, "shader_set_uniform_f", argc, args);
    ScriptValue values[5];
    // Only the first five values are passed, the handle and up to four floats; with argc 7, n is 5
    // and the last two are dropped.
    const int32_t n = argc < 5 ? argc : 5;
    for (int32_t i = 0; i < n; ++i) std::memcpy(&values[i], args[i], sizeof(ScriptValue));
    const char* saved = Function_SetCurrentBuiltinName("shader_set_uniform_f");
    Shader_SetUniformF(n, values);
    Function_SetCurrentBuiltinName(saved);
}

}  // namespace detail

Real abs(At<Frame&> f, const Val& x) {
    Args<1> a(f, "abs", x);
    return Math_Abs(a.R(0));
}

Real sign(At<Frame&> f, const Val& x) {
    Args<1> a(f, "sign", x);
    return Math_Sign(a.R(0));
}

Real cos(At<Frame&> f, const Val& radians) {
    Args<1> a(f, "cos", radians);
    return Math_Cos(a.R(0));
}

Real degtorad(At<Frame&> f, const Val& degrees) {
    Args<1> a(f, "degtorad", degrees);
    return Math_DegToRad(a.R(0));
}

Real make_colour_rgb(At<Frame&> f, const Val& red, const Val& green, const Val& blue) {
    Args<3> a(f, "make_colour_rgb", red, green, blue);
    // The channels are converted to int32 before Colour_MakeRGB combines them.
    return Colour_MakeRGB(a.I(0), a.I(1), a.I(2));
}

void draw_set_colour(At<Frame&> f, const Val& colour) {
    Args<1> a(f, "draw_set_colour", colour);
    // The colour passes through int32 and is then reinterpreted as unsigned, so its bit pattern is
    // kept.
    Draw_SetColour(static_cast<uint32_t>(a.I(0)));
}

void draw_set_alpha(At<Frame&> f, const Val& alpha) {
    Args<1> a(f, "draw_set_alpha", alpha);
    Draw_SetAlpha(a.F(0));
}

void draw_self(At<Frame&> f) {
    Args<0> a(f, "draw_self");
    // Only an instance has a sprite of its own to draw.
    if (CInstance* self = SelfInstance(f)) Draw_Self(self);
}

void draw_sprite(At<Frame&> f, const Val& sprite, const Val& subimg, const Val& x, const Val& y) {
    Args<4> a(f, "draw_sprite", sprite, subimg, x, y);
    Draw_Sprite(SelfInstance(f), a.I(0), a.F(1), a.F(2), a.F(3));
}

void draw_sprite_ext(At<Frame&> f, const Val& sprite, const Val& subimg, const Val& x, const Val& y,
                     const Val& xscale, const Val& yscale, const Val& angle, const Val& colour, const Val& alpha) {
    Args<9> a(f, "draw_sprite_ext", sprite, subimg, x, y, xscale, yscale, angle, colour, alpha);
    Draw_SpriteExt(SelfInstance(f), a.I(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6),
                   static_cast<uint32_t>(a.I(7)), a.F(8));
}

void draw_sprite_part(At<Frame&> f, const Val& sprite, const Val& subimg, const Val& left, const Val& top,
                      const Val& width, const Val& height, const Val& x, const Val& y) {
    Args<8> a(f, "draw_sprite_part", sprite, subimg, left, top, width, height, x, y);
    Draw_SpritePart(SelfInstance(f), a.I(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7));
}

void draw_rectangle(At<Frame&> f, const Val& x1, const Val& y1, const Val& x2, const Val& y2, const Val& outline) {
    Args<5> a(f, "draw_rectangle", x1, y1, x2, y2, outline);
    // The outline flag moves to the front to match Draw_Rectangle's argument order.
    Draw_Rectangle(a.B(4), a.F(0), a.F(1), a.F(2), a.F(3));
}

Val surface_set_target(At<Frame&> f, const Val& surface) {
    Args<1> a(f, "surface_set_target", surface);
    return b(Surface_SetTarget(a.I(0)));
}

Val surface_reset_target(At<Frame&> f) {
    Args<0> a(f, "surface_reset_target");
    return b(Surface_ResetTarget());
}

void shader_set(At<Frame&> f, const Val& shader) {
    Args<1> a(f, "shader_set", shader);
    Shader_Set(a.I(0));
}

void shader_reset(At<Frame&> f) {
    Args<0> a(f, "shader_reset");
    Shader_Reset();
}

}  // namespace gs
