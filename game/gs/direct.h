// The builtins compiled game code calls through their direct entries: the
// engine routine with native arguments, converted as the builtin converts
// them (a missing sprite, for instance, is the direct entry's fatal "Unable
// to render sprite %d"). A builtin listed here is always called through its
// wrapper, never by index: the identity lists refuse it in builtins.def. The
// call observer sees these calls under the builtin's name.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/gs/frame.h"

namespace gs {

// The builtins with a direct entry, by name (both spellings where the
// engine registers two).
inline constexpr std::string_view kDirectBuiltins[] = {
    "abs",         "sign",          "cos",           "degtorad",         "min",
    "max",         "choose",        "draw_self",     "draw_sprite",      "draw_sprite_ext",
    "draw_sprite_part", "make_colour_rgb", "make_color_rgb", "draw_set_colour", "draw_set_color",
    "draw_set_alpha", "draw_rectangle", "surface_set_target", "surface_reset_target", "shader_set",
    "shader_reset", "shader_set_uniform_f",
};

constexpr bool HasDirectEntry(std::string_view name) {
    for (std::string_view d : kDirectBuiltins)
        if (d == name) return true;
    return false;
}

namespace detail {
// Notifies the observer and sets the line; the array holds bitwise copies.
void DirectCall(const At<Frame&>& f, const char* name, int32_t argc, const ScriptValue* const* args);
Val SelectCall(const At<Frame&>& f, const char* name, int32_t which, int32_t argc, const ScriptValue* const* args);
void UniformCall(const At<Frame&>& f, int32_t argc, const ScriptValue* const* args);
template <typename... V>
Val Select(const At<Frame&>& f, const char* name, int32_t which, const V&... values) {
    const ScriptValue* args[] = {values.raw()..., nullptr};
    return SelectCall(f, name, which, static_cast<int32_t>(sizeof...(values)), args);
}
template <typename... V>
void Uniform(const At<Frame&>& f, const V&... values) {
    const ScriptValue* args[] = {values.raw()..., nullptr};
    UniformCall(f, static_cast<int32_t>(sizeof...(values)), args);
}
}  // namespace detail

// Math.
Real abs(At<Frame&> f, const Val& x);
Real sign(At<Frame&> f, const Val& x);
Real cos(At<Frame&> f, const Val& radians);
Real degtorad(At<Frame&> f, const Val& degrees);
// The argument with the smallest / largest real value, or a random one: a
// copy of that argument.
template <typename... A>
Val min(At<Frame&> f, const A&... values) {
    return detail::Select(f, "min", 0, detail::AsVal(values)...);
}
template <typename... A>
Val max(At<Frame&> f, const A&... values) {
    return detail::Select(f, "max", 1, detail::AsVal(values)...);
}
template <typename... A>
Val choose(At<Frame&> f, const A&... values) {
    return detail::Select(f, "choose", 2, detail::AsVal(values)...);
}

// Colours and drawing state.
Real make_colour_rgb(At<Frame&> f, const Val& red, const Val& green, const Val& blue);
void draw_set_colour(At<Frame&> f, const Val& colour);
void draw_set_alpha(At<Frame&> f, const Val& alpha);

// Sprites: the calling instance is the entry's first argument (a negative
// subimage takes its image index without the fraction).
void draw_self(At<Frame&> f);
void draw_sprite(At<Frame&> f, const Val& sprite, const Val& subimg, const Val& x, const Val& y);
void draw_sprite_ext(At<Frame&> f, const Val& sprite, const Val& subimg, const Val& x, const Val& y,
                     const Val& xscale, const Val& yscale, const Val& angle, const Val& colour, const Val& alpha);
void draw_sprite_part(At<Frame&> f, const Val& sprite, const Val& subimg, const Val& left, const Val& top,
                      const Val& width, const Val& height, const Val& x, const Val& y);
// Primitives: single-precision corners, outline as a truth value.
void draw_rectangle(At<Frame&> f, const Val& x1, const Val& y1, const Val& x2, const Val& y2, const Val& outline);

// Surfaces and shaders.
Val surface_set_target(At<Frame&> f, const Val& surface);
Val surface_reset_target(At<Frame&> f);
void shader_set(At<Frame&> f, const Val& shader);
void shader_reset(At<Frame&> f);
template <typename... A>
void shader_set_uniform_f(At<Frame&> f, const Val& handle, const A&... values) {
    detail::Uniform(f, handle, detail::AsVal(values)...);
}

}  // namespace gs
