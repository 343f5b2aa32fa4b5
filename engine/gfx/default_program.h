// The device's own GLSL 1.20 programs: one for coloured vertices and one for
// coloured, textured vertices, with the world-view-projection matrix, the
// base texture and the alpha test as uniforms. The batch selects one per draw.
#pragma once

// Attribute locations every default program binds.
constexpr int kAttributePosition = 0;
constexpr int kAttributeColour = 1;
constexpr int kAttributeTexCoord = 2;
constexpr int kAttributeNormal = 3;

// Compiles and links the programs; false (with the GL log on the console)
// when one does not build.
bool DefaultPrograms_Build();
void DefaultPrograms_Release();
// Makes the program for a layout current with its uniforms up to date.
// false when there is none (the draw is then skipped).
bool DefaultPrograms_Select(bool textured);
