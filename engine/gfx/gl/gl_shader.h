// The GL side of shaders: compiling and linking GLSL 1.20 programs and
// reading their uniform and sampler tables, the built-in uniforms and
// attributes that tie a program to the device (the kr_ uniforms, u_LightEnv
// and the in_ attributes), the choice of program for each draw, the lights,
// and the uniform setters behind the shader builtins. A program's index in
// the program list is its handle.
#pragma once

#include <cstdint>

#include "engine/gfx/render_state.h"
#include "engine/gfx/shader_uniforms.h"

struct SamplerEntry {
    char* name;
    int32_t location;
    int32_t stage;
};

struct UniformEntry {
    char* name;
    int32_t location;
    uint32_t type;
    int32_t components;
    int32_t rows;
    int32_t size;  // components x rows
    int32_t arraySize;
};

struct ShaderAttribute {
    int32_t location;
    int32_t usage;  // 1 position, 2 colour, 3 normal, 4 texture coordinate
    int32_t usageIndex;
};

// Built-in uniforms, in the order their locations are kept.
enum ShaderBuiltinUniform : int {
    SHADER_MATRICES,
    SHADER_BASE_TEXTURE,
    SHADER_LIGHTING_ENABLED,
    SHADER_VS_FOG_ENABLED,
    SHADER_FOG_START,
    SHADER_RCP_FOG_RANGE,
    SHADER_PS_FOG_ENABLED,
    SHADER_FOG_COLOUR,
    SHADER_ALPHA_TEST_ENABLED,
    SHADER_ALPHA_REF_VALUE,
    SHADER_AMBIENT_COLOUR,
    SHADER_DIR_LIGHTS_DIR,
    SHADER_DIR_LIGHTS_COLOUR,
    SHADER_POINT_LIGHTS_POSRANGE,
    SHADER_POINT_LIGHTS_COLOUR,
    SHADER_BUILTIN_COUNT,
};

constexpr int kShaderMaxSamplers = 8;

struct GLShader {
    int32_t vertexShader = -1;
    int32_t fragmentShader = -1;
    int32_t program = -1;
    char* vertexSource = nullptr;
    char* fragmentSource = nullptr;
    SamplerEntry samplers[kShaderMaxSamplers] = {};
    int32_t samplerCount = 0;
    int32_t positionLocation = -1, normalLocation = -1, texCoordLocation = -1, colourLocation = -1;
    char** attributeNames = nullptr;  // owned copies, kept for relinking
    ShaderAttribute* attributes = nullptr;
    int32_t attributeCount = 0;
    int32_t builtins[SHADER_BUILTIN_COUNT] = {};
    UniformEntry* uniforms = nullptr;
    int32_t uniformCount = 0;
    int32_t matrixSerial = -1;
    bool builtIn = false;  // one of the device's default programs
    // Sources kept, not compiled yet: GLShader_Ready compiles and links it
    // at its first use.
    bool deferred = false;
};

// Compiles and links a program from the two sources (attribute names may be
// null); answers its index or -1. errorText (when given) receives a
// memory-manager copy of the GL log on failure, failedStage 0 (vertex or
// link) or 1 (fragment).
int32_t GLShader_Create(const char* vertexSource, const char* fragmentSource, char** errorText,
                        int32_t* failedStage, int32_t attributeCount, const char* const* attributeNames);
GLShader* GLShader_Get(int32_t index);
int32_t GLShader_Count();
// Enters a program whose compile and link wait for its first use (the
// device's default programs: a frame uses few of them); answers its index,
// or -1 as GLShader_Create does for empty sources or no GL.
int32_t GLShader_CreateDeferred(const char* vertexSource, const char* fragmentSource);
// The program at index, compiled and linked first when it was deferred;
// null when there is none or it does not link (it is then not tried again).
GLShader* GLShader_Ready(int32_t index);

// Program changes take effect at the next batch flush.
void GLShader_Request(int32_t index);
void GLShader_ApplyPending();
bool GLShader_ChangePending();
// Chooses the program for one draw of a stride (16, 24, 36) or vertex-format
// id, puts it in use and uploads the built-in uniforms it needs; null when
// there is none (nothing is then drawn).
GLShader* GLShader_SelectForDraw(int32_t strideOrFormat);
// The five device matrices to the current user program's kr_Matrices.
void GLShader_UploadMatricesToCurrent();

// Device life.
void DefaultShaders_Build();
void DefaultShaders_Forget();
void GLShader_RelinkAll();
void GLShader_ReleaseAll();
void GLShader_DeleteAll();
// The default program of a variant (0 textured, 1 textured with normals,
// 2 lit, 3 colour-only); -1 until built.
int32_t DefaultShader_Index(int family, int variant);
// That default program, linked first when this is its first use; null when
// it is not built or does not link.
GLShader* DefaultShader_Program(int family, int variant);
// Assembles a default program text: prefix, the variant's defines, the
// common header, the body. A new memory-manager block.
char* ShaderSource_Assemble(int variant, const char* prefix, const char* header, const char* body,
                            bool lightsAllowed);
