// The runtime's colour: four floats r, g, b, a, each meant to lie in 0..1
// (distinct from the engine's packed Colour).
#pragma once

struct Color {
    float r, g, b, a;
};

// An uninitialised colour record; Color_Dispose(null) is ignored.
Color* Color_Create();
void Color_Dispose(Color* color);
// Stores the four channels, then clamps.
void Color_SetFromFloats(Color* color, float r, float g, float b, float a);
// Copies the channels unclamped.
void Color_SetFromColor(Color* color, const Color* other);
// Adds channel by channel, then clamps.
void Color_AddFloats(Color* color, float r, float g, float b, float a);
void Color_AddColor(Color* color, const Color* other);
// Each channel below 0 becomes 0, above 1 becomes 1.
void Color_Clamp(Color* color);
