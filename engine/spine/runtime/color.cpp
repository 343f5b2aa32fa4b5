/*
 * Keeps a colour's four float channels in 0..1. Setting from floats and adding both clamp
 * afterwards; copying from another colour does not.
 */
#include "engine/spine/runtime/color.h"

#include "engine/spine/runtime/extension.h"

Color* Color_Create() { return SPINE_MALLOC(Color, 1); }

void Color_Dispose(Color* color) {
    if (color) SPINE_FREE(color);
}

void Color_SetFromFloats(Color* color, float r, float g, float b, float a) {
    color->r = r;
    color->g = g;
    color->b = b;
    color->a = a;
    Color_Clamp(color);
}

void Color_SetFromColor(Color* color, const Color* other) {
    color->r = other->r;
    color->g = other->g;
    color->b = other->b;
    color->a = other->a;
}

void Color_AddFloats(Color* color, float r, float g, float b, float a) {
    color->r += r;
    color->g += g;
    color->b += b;
    color->a += a;
    // Clamping after the sum means 0.8 plus 0.5 gives 1, not 1.3.
    Color_Clamp(color);
}

void Color_AddColor(Color* color, const Color* other) {
    // The other colour's channels go through the same clamped addition.
    Color_AddFloats(color, other->r, other->g, other->b, other->a);
}

namespace {

float Clamp01(float v) {
    // A NaN channel fails both tests and passes through unchanged.
    if (v < 0) return 0;
    if (v > 1) return 1;
    return v;
}

}  // namespace

void Color_Clamp(Color* color) {
    color->r = Clamp01(color->r);
    color->g = Clamp01(color->g);
    color->b = Clamp01(color->b);
    color->a = Clamp01(color->a);
}
