// The uniforms of the device's programs as the engine sets them: a
// uniform's row and a sampler's stage by name, the setters behind the shader
// builtins and the program they write to, and which user program is current.
// A program's index in the device's program list is its handle.
#pragma once

#include <cstdint>

// The uniform-table row of the uniform of that name, or -1; the texture
// stage of the sampler of that name, or -1.
int32_t GLShader_GetUniform(int32_t index, const char* name);
int32_t GLShader_GetSamplerIndex(int32_t index, const char* name);

// The program the setters below write to: the current shader resource's
// (-1 none).
void GLShader_SetSetterTarget(int32_t index);
// Setters on that program, each false without a GL 2 device,
// without a current program or with a handle outside its uniform table.
bool GLShader_SetUniformI(int32_t handle, int32_t count, const int32_t values[4]);
bool GLShader_SetUniformF(int32_t handle, int32_t count, const float values[4]);
bool GLShader_SetUniformIArray(int32_t handle, int32_t count, const int32_t* values);
bool GLShader_SetUniformFArray(int32_t handle, int32_t count, const float* values);
bool GLShader_SetUniformMatrix(int32_t handle, int32_t matrixCount, const float* values);

// The current user program index, -1 for the default programs.
int32_t GLShader_Current();
