// Programs made straight on the device for tests that draw through a shader
// of their own: compiled and linked from two sources (no SHDR chunk).
#pragma once

#include <cstdint>

#include "engine/gfx/gl/gl_shader.h"

// The device's index of a program built from the two sources, or -1 when
// it does not compile or link.
inline int32_t DeviceProgram_Create(const char* vertexSource, const char* fragmentSource) {
    return GLShader_Create(vertexSource, fragmentSource, nullptr, nullptr, 0, nullptr);
}

// The GL name of a program the device made (0 for none).
inline unsigned DeviceProgram_GLName(int32_t program) {
    const GLShader* shader = GLShader_Get(program);
    return shader != nullptr ? static_cast<unsigned>(shader->program) : 0u;
}
