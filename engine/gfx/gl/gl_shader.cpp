/*
 * Keeps a growing table of GLSL programs addressed by index. Each record holds copies of its
 * sources and attribute names; linking compiles them, reads back builtin, sampler and uniform
 * locations, and assigns sampler stages. A program is linked at creation or deferred until
 * GLShader_Ready first needs it, and GLShader_ReleaseAll and GLShader_RelinkAll drop and rebuild
 * the GL objects around a context change while indices stay valid. GLShader_Request records a wish
 * that GLShader_ApplyPending makes current, while uniform setters act on the program named by
 * GLShader_SetSetterTarget. GLShader_SelectForDraw binds the current program or picks a default
 * one, then uploads matrices, fog, alpha-test and light values, all through the file-wide Manager
 * m.
 */
#include "engine/gfx/gl/gl_shader.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/foundation/console.h"
#include "engine/foundation/matrix4.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/gl/gl_functions.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/vertex_format/vertex_format.h"
#include "engine/script/runtime_error.h"

namespace {

constexpr const char* kGlShaderMemorySource = "Files/Graphics_API/CommonOpenGL/ShaderManagerM";
// Size of the light array and of each per-kind upload array; light numbers wrap into this range.
constexpr int kLightCount = 8;
// Stack buffer size, in elements, used before falling back to a heap allocation when padding or
// converting uniform arrays.
constexpr int kScratchFloats = 256;

// Indexed by the SHADER_* builtin enumerators, so the order must match that enum; Link looks up
// each name and stores -1 when the program lacks it.
const char* const kBuiltinNames[SHADER_BUILTIN_COUNT] = {
    "kr_Matrices",          "kr_BaseTexture",          "kr_LightingEnabled",
    "kr_VS_FogEnabled",     "kr_FogStart",             "kr_RcpFogRange",
    "kr_PS_FogEnabled",     "kr_FogColour",            "kr_AlphaTestEnabled",
    "kr_AlphaRefValue",     "u_LightEnv.ambientcol",   "u_LightEnv.m_dirLights_dir",
    "u_LightEnv.m_dirLights_diffusecol", "u_LightEnv.m_pointLights_posrange",
    "u_LightEnv.m_pointLights_diffusecol",
};

struct Light {
    float colour[4];
    float position[4];
    float range;
    // Only changed while GL_IsGL2() is true; the upload and the recount both sort lights by this
    // value.
    int kind;  // 0 directional, 1 point
};

struct Manager {
    // Array of owned records; an index into it is the handle given to callers and stays valid
    // until GLShader_DeleteAll.
    GLShader** list = nullptr;
    int32_t count = 0;
    // Cache of the last program bound through Use, so repeated binds are skipped; it must be reset
    // whenever GL state is lost or the program is deleted.
    unsigned inUse = 0;  // GL program in use
    // current is the program made active by GLShader_ApplyPending, requested is the last
    // GLShader_Request, and pending says they differ and need applying.
    int32_t current = -1;
    int32_t requested = -1;
    // Program that the uniform setters and GLShader_UploadMatricesToCurrent act on, chosen
    // independently of current.
    int32_t setterTarget = -1;
    bool pending = false;
    Light lights[kLightCount] = {};
    float ambient[4] = {0, 0, 0, 1};
    // The packed colour as given, kept so GLLight_Ambient can return it unchanged; ambient holds
    // the same value as floats.
    uint32_t ambientColour = 0;
    // Bit i set means light i is enabled.
    uint32_t enabledMask = 0;
    // The larger of the enabled directional and point counts, kept by RecountLights.
    int lightCount = 0;
};

Manager m;

// Returns null for null input; otherwise a heap copy including the terminator, which the caller
// frees through MemoryManager.
char* Copy(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t n = std::strlen(text) + 1;
    auto* out = static_cast<char*>(MemoryManager::Alloc(n, kGlShaderMemorySource, __LINE__, false));
    std::memcpy(out, text, n);
    return out;
}

// Skips the GL call when program is already bound per the cache, so the cache must match the real
// GL binding.
void Use(unsigned program) {
    if (m.inUse == program) return;
    g_GL.UseProgram(program);
    m.inUse = program;
}

// The low byte becomes red, then green and blue; the top byte is ignored and alpha is always 1.
// For example 0x00FF8000 gives 0, about 0.502 and 1.
void ColourToFloats(uint32_t colour, float out[4]) {
    out[0] = static_cast<float>(colour & 0xFF) / 255.0f;
    out[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    out[3] = 1.0f;
}

// The log of a shader or program (1024 bytes when GL reports 1 or less).
char* InfoLog(unsigned object, bool program) {
    int length = 0;
    if (program)
        g_GL.GetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        g_GL.GetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // A reported length of 0 or 1 is replaced by 1024. One extra byte is allocated and set to
    // zero, so the log is terminated even if GL writes the full length.
    if (length <= 1) length = 1024;
    auto* log = static_cast<char*>(MemoryManager::Alloc(static_cast<uint64_t>(length) + 1, kGlShaderMemorySource, __LINE__, true));
    if (program)
        g_GL.GetProgramInfoLog(object, length, nullptr, log);
    else
        g_GL.GetShaderInfoLog(object, length, nullptr, log);
    log[length] = '\0';
    return log;
}

// Does nothing when errorText is null; otherwise frees any earlier message and replaces it, so
// only the latest error is kept.
void SetError(char** errorText, const char* text) {
    if (errorText == nullptr) return;
    if (*errorText != nullptr) MemoryManager::Free(*errorText);
    *errorText = Copy(text);
}

// Returns the GL shader name, or -1 when creation or compilation fails. On a compile failure the
// log and source go to the console, the log goes to errorText, and the shader object is deleted.
int32_t Compile(unsigned type, const char* source, char** errorText) {
    const unsigned shader = g_GL.CreateShader(type);
    if (shader == 0) {
        SetError(errorText, "Could not create GL shader object\n");
        return -1;
    }
    g_GL.ShaderSource(shader, 1, &source, nullptr);
    g_GL.CompileShader(shader);
    int ok = 0;
    g_GL.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != 0) return static_cast<int32_t>(shader);
    char* log = InfoLog(shader, false);
    MainConsole->Output("Error compiling shader:\n%s\n", log);
    MainConsole->Output("\n%s\n", source);
    DebugConsole->Output("Copying error %s\n", log);
    SetError(errorText, log);
    MemoryManager::Free(log);
    g_GL.DeleteShader(shader);
    return -1;
}

// Vector width of a uniform type; matrix types give their column size. Types not listed, including
// vec4 and mat4, give 4.
int Components(uint32_t type) {
    switch (type) {
        case GL_INT: case GL_FLOAT: case GL_BOOL: return 1;
        case GL_FLOAT_VEC2: case GL_INT_VEC2: case GL_BOOL_VEC2: case GL_FLOAT_MAT2: return 2;
        case GL_FLOAT_VEC3: case GL_INT_VEC3: case GL_BOOL_VEC3: case GL_FLOAT_MAT3: return 3;
        default: return 4;
    }
}

// Non-matrix types give 1, so components * rows is the float count of one element, for example 9
// for a mat3.
int Rows(uint32_t type) {
    switch (type) {
        case GL_FLOAT_MAT2: return 2;
        case GL_FLOAT_MAT3: return 3;
        case GL_FLOAT_MAT4: return 4;
        default: return 1;
    }
}

// Frees the sampler, uniform and attribute tables but not the sources or attribute names, so the
// record can be linked again.
void FreeTables(GLShader* s) {
    for (SamplerEntry& e : s->samplers) {
        if (e.name != nullptr) MemoryManager::Free(e.name);
        e = SamplerEntry{};
    }
    s->samplerCount = 0;
    for (int32_t i = 0; i < s->uniformCount; ++i)
        if (s->uniforms[i].name != nullptr) MemoryManager::Free(s->uniforms[i].name);
    if (s->uniforms != nullptr) MemoryManager::Free(s->uniforms);
    s->uniforms = nullptr;
    s->uniformCount = 0;
    if (s->attributes != nullptr) MemoryManager::Free(s->attributes);
    s->attributes = nullptr;
}

// The program is bound first because Uniform1i below sets each sampler's unit on the bound
// program; it is unbound at the end.
void ReadUniforms(GLShader* s) {
    const unsigned program = static_cast<unsigned>(s->program);
    Use(program);
    int active = 0;
    g_GL.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
    // A negative count is treated as zero; the allocation adds one byte so a program with no
    // uniforms still gets a buffer.
    if (active < 0) active = 0;
    struct Info {
        char name[128];
        int size;
        unsigned type;
    };
    auto* infos = static_cast<Info*>(
        MemoryManager::Alloc(static_cast<uint64_t>(active) * sizeof(Info) + 1, kGlShaderMemorySource, __LINE__, true));
    int samplers = 0, others = 0, base = -1;
    for (int i = 0; i < active; ++i) {
        int length = 0;
        g_GL.GetActiveUniform(program, static_cast<unsigned>(i), sizeof infos[i].name, &length, &infos[i].size,
                              &infos[i].type, infos[i].name);
        // Forces termination even when a name fills the buffer, so longer names are cut at 127
        // characters.
        infos[i].name[sizeof infos[i].name - 1] = '\0';
        if (infos[i].type == GL_SAMPLER_2D) {
            ++samplers;
            if (std::strcmp(infos[i].name, "kr_BaseTexture") == 0) base = i;
        } else if (infos[i].type != GL_SAMPLER_CUBE) {
            ++others;
        }
    }
    // kr_BaseTexture always gets stage 0 and the other 2D samplers take stages from 1 in the order
    // GL reports them; without it they start at 0. For samplers A, kr_BaseTexture, B the stages
    // are 1, 0, 2.
    int next = base >= 0 ? 1 : 0;
    for (int i = 0; i < active; ++i) {
        if (infos[i].type != GL_SAMPLER_2D) continue;
        const int stage = i == base ? 0 : next++;
        // Samplers whose stage would be kShaderMaxSamplers or more are skipped entirely.
        if (stage >= kShaderMaxSamplers) continue;
        SamplerEntry& e = s->samplers[stage];
        e.name = Copy(infos[i].name);
        e.location = g_GL.GetUniformLocation(program, infos[i].name);
        e.stage = stage;
        if (e.location >= 0) g_GL.Uniform1i(e.location, stage);
        // samplerCount is one past the highest stage filled, so a program with only non-base
        // samplers still counts from 0.
        if (stage + 1 > s->samplerCount) s->samplerCount = stage + 1;
    }
    s->uniforms = static_cast<UniformEntry*>(
        MemoryManager::Alloc(static_cast<uint64_t>(others) * sizeof(UniformEntry) + 1, kGlShaderMemorySource, __LINE__, true));
    for (int i = 0; i < active; ++i) {
        if (infos[i].type == GL_SAMPLER_2D || infos[i].type == GL_SAMPLER_CUBE) continue;
        // The handle a setter takes is this row's position, not the GL location.
        UniformEntry& u = s->uniforms[s->uniformCount++];
        u.name = Copy(infos[i].name);
        u.location = g_GL.GetUniformLocation(program, infos[i].name);
        u.type = infos[i].type;
        u.components = Components(u.type);
        u.rows = Rows(u.type);
        u.size = u.components * u.rows;
        // A reported array size of 0 or less is treated as 1, so TooLarge always has a positive
        // limit.
        u.arraySize = infos[i].size > 0 ? infos[i].size : 1;
    }
    MemoryManager::Free(infos);
    Use(0);
}

// Usage codes: 1 for in_Position, 3 for in_Normal, 2 for in_Colour or in_Color with no suffix or a
// decimal suffix from 0 to 16, and 4 for anything else. For example in_Colour2 gives 2 and
// in_Colour17 gives 4.
int32_t AttributeUsage(const char* name) {
    if (std::strcmp(name, "in_Position") == 0) return 1;
    if (std::strcmp(name, "in_Normal") == 0) return 3;
    for (const char* stem : {"in_Colour", "in_Color"}) {
        const size_t n = std::strlen(stem);
        if (std::strncmp(name, stem, n) != 0) continue;
        const char* rest = name + n;
        if (*rest == '\0') return 2;
        char* end = nullptr;
        const long k = std::strtol(rest, &end, 10);
        if (end != rest && *end == '\0' && k >= 0 && k <= 16) return 2;
    }
    return 4;
}

void BindAttributes(GLShader* s) {
    if (s->attributeCount <= 0) return;
    s->attributes = static_cast<ShaderAttribute*>(MemoryManager::Alloc(
        static_cast<uint64_t>(s->attributeCount) * sizeof(ShaderAttribute), kGlShaderMemorySource, __LINE__, true));
    // Indexed by usage code 1 to 4, so each usage numbers its own attributes from 0 in declaration
    // order.
    int32_t counts[5] = {};
    for (int32_t i = 0; i < s->attributeCount; ++i) {
        // A null name is looked up as an empty string and falls to usage 4.
        const char* name = s->attributeNames[i] != nullptr ? s->attributeNames[i] : "";
        ShaderAttribute& a = s->attributes[i];
        a.location = g_GL.GetAttribLocation(static_cast<unsigned>(s->program), name);
        a.usage = AttributeUsage(name);
        a.usageIndex = counts[a.usage]++;
    }
}

// Compiles and links s from its kept sources and attribute names.
bool Link(GLShader* s, char** errorText, int32_t* failedStage) {
    s->vertexShader = Compile(GL_VERTEX_SHADER, s->vertexSource, errorText);
    if (s->vertexShader < 0) {
        if (failedStage != nullptr) *failedStage = 0;
        return false;
    }
    s->fragmentShader = Compile(GL_FRAGMENT_SHADER, s->fragmentSource, errorText);
    if (s->fragmentShader < 0) {
        if (failedStage != nullptr) *failedStage = 1;
        return false;
    }
    const unsigned program = g_GL.CreateProgram();
    if (program == 0) {
        SetError(errorText, "Could not create GL program object\n");
        if (failedStage != nullptr) *failedStage = 0;
        return false;
    }
    // Stored before linking so a link failure still leaves the program name for the caller's
    // cleanup to delete.
    s->program = static_cast<int32_t>(program);
    g_GL.AttachShader(program, static_cast<unsigned>(s->vertexShader));
    g_GL.AttachShader(program, static_cast<unsigned>(s->fragmentShader));
    g_GL.LinkProgram(program);
    int ok = 0;
    g_GL.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char* log = InfoLog(program, true);
        MainConsole->Output("Error linking program:\n%s\n", log);
        DebugConsole->Output("Copying error %s\n", log);
        SetError(errorText, log);
        MemoryManager::Free(log);
        if (failedStage != nullptr) *failedStage = 0;
        return false;
    }
    // Each location is -1 when the program has no such attribute.
    s->positionLocation = g_GL.GetAttribLocation(program, "in_Position");
    s->normalLocation = g_GL.GetAttribLocation(program, "in_Normal");
    s->texCoordLocation = g_GL.GetAttribLocation(program, "in_TextureCoord");
    s->colourLocation = g_GL.GetAttribLocation(program, "in_Colour");
    for (int i = 0; i < SHADER_BUILTIN_COUNT; ++i) s->builtins[i] = g_GL.GetUniformLocation(program, kBuiltinNames[i]);
    ReadUniforms(s);
    BindAttributes(s);
    // -1 matches no change count, so the first draw with this program always uploads matrices.
    s->matrixSerial = -1;
    return true;
}

// Deletes the GL objects of s (the record and its sources stay).
void ReleaseNames(GLShader* s) {
    // GL objects are deleted only while a table is installed; otherwise the names are just
    // forgotten.
    if (GL_HasFunctions()) {
        if (s->program >= 0) g_GL.DeleteProgram(static_cast<unsigned>(s->program));
        if (s->vertexShader >= 0) g_GL.DeleteShader(static_cast<unsigned>(s->vertexShader));
        if (s->fragmentShader >= 0) g_GL.DeleteShader(static_cast<unsigned>(s->fragmentShader));
    }
    // Clears the bind cache when it names this program, so a later Use with a recycled name is not
    // skipped.
    if (m.inUse != 0 && static_cast<int32_t>(m.inUse) == s->program) m.inUse = 0;
    s->program = s->vertexShader = s->fragmentShader = -1;
    FreeTables(s);
}

void FreeRecord(GLShader* s) {
    ReleaseNames(s);
    if (s->vertexSource != nullptr) MemoryManager::Free(s->vertexSource);
    if (s->fragmentSource != nullptr) MemoryManager::Free(s->fragmentSource);
    for (int32_t i = 0; i < s->attributeCount; ++i)
        if (s->attributeNames[i] != nullptr) MemoryManager::Free(s->attributeNames[i]);
    if (s->attributeNames != nullptr) MemoryManager::Free(s->attributeNames);
    delete s;
}

// Null when no program was applied or the applied one has no linked GL program.
GLShader* CurrentProgram() {
    GLShader* s = GLShader_Get(m.current);
    return s != nullptr && s->program >= 0 ? s : nullptr;
}

// The current program and the uniform row of a handle, made ready to set.
const UniformEntry* SetterTarget(int32_t handle) {
    if (!GL_IsGL2() || !GL_HasFunctions()) return nullptr;
    GLShader* s = GLShader_Get(m.setterTarget);
    if (s != nullptr && s->program < 0) s = nullptr;
    if (s == nullptr || handle < 0 || handle >= s->uniformCount) return nullptr;
    Use(static_cast<unsigned>(s->program));
    return &s->uniforms[handle];
}

void UploadMatrices(GLShader* s) {
    if (s->builtins[SHADER_MATRICES] < 0) return;
    // All MATRIX_COUNT matrices go up as one array uniform, 16 floats each.
    float values[16 * MATRIX_COUNT];
    for (int i = 0; i < MATRIX_COUNT; ++i) {
        Matrix4 matrix;
        Graphics_GetMatrix(i, matrix);
        std::memcpy(values + 16 * i, matrix.m, sizeof matrix.m);
    }
    // Only builtIn programs get the guard-band scale. Scaling the first two floats of each column
    // scales rows 0 and 1 of the projection and world-view-projection matrices.
    if (s->builtIn) {
        // Clip x and y narrowed to the guard band's viewport (row 0 and row 1
        // of the column-major matrices).
        float sx, sy;
        GL_GuardScale(&sx, &sy);
        for (const int which : {MATRIX_PROJECTION, MATRIX_WORLD_VIEW_PROJECTION}) {
            float* m = values + 16 * which;
            for (int column = 0; column < 4; ++column) {
                m[4 * column] *= sx;
                m[4 * column + 1] *= sy;
            }
        }
    }
    g_GL.UniformMatrix4fv(s->builtins[SHADER_MATRICES], MATRIX_COUNT, GL_FALSE, values);
    // Records the change count uploaded, so SelectForDraw can skip the upload until matrices
    // change again.
    s->matrixSerial = static_cast<int32_t>(GL_MatrixChangeCount());
}

void UploadFog(const GLShader* s) {
    const GLAppliedStates& a = GL_AppliedStates();
    const int32_t* b = s->builtins;
    if (b[SHADER_VS_FOG_ENABLED] >= 0) g_GL.Uniform1i(b[SHADER_VS_FOG_ENABLED], 1);
    if (b[SHADER_PS_FOG_ENABLED] >= 0) g_GL.Uniform1i(b[SHADER_PS_FOG_ENABLED], 1);
    if (b[SHADER_FOG_START] >= 0) g_GL.Uniform1f(b[SHADER_FOG_START], a.fogStart);
    const float range = a.fogEnd - a.fogStart;
    // Falls back to 1 when the end is not beyond the start. For example start 100 and end 300 give
    // 1/200 = 0.005.
    if (b[SHADER_RCP_FOG_RANGE] >= 0) g_GL.Uniform1f(b[SHADER_RCP_FOG_RANGE], range > 0.0f ? 1.0f / range : 1.0f);
    if (b[SHADER_FOG_COLOUR] >= 0)
        g_GL.Uniform4f(b[SHADER_FOG_COLOUR], a.fogColour[0], a.fogColour[1], a.fogColour[2], 1.0f);
}

// u is the slot count for each kind. Enabled lights fill slots in index order by kind, and any
// beyond u of a kind are dropped.
void UploadLights(const GLShader* s, int u) {
    float dirPos[kLightCount * 4], dirColour[kLightCount * 4], pointPos[kLightCount * 4], pointColour[kLightCount * 4];
    int dirs = 0, points = 0;
    for (int i = 0; i < kLightCount; ++i) {
        if ((m.enabledMask & (1u << i)) == 0) continue;
        const Light& l = m.lights[i];
        const bool point = l.kind == 1;
        int& n = point ? points : dirs;
        if (n >= u) continue;
        float* pos = (point ? pointPos : dirPos) + 4 * n;
        float* col = (point ? pointColour : dirColour) + 4 * n;
        pos[0] = l.position[0];
        pos[1] = l.position[1];
        pos[2] = l.position[2];
        pos[3] = l.range;
        std::memcpy(col, l.colour, sizeof l.colour);
        ++n;
    }
    // Unused slots get this position and a zero colour, so they add no light.
    static const float kSparePos[4] = {0, 1, 0, 1};
    for (; dirs < u; ++dirs) {
        std::memcpy(dirPos + 4 * dirs, kSparePos, sizeof kSparePos);
        std::memset(dirColour + 4 * dirs, 0, 4 * sizeof(float));
    }
    for (; points < u; ++points) {
        std::memcpy(pointPos + 4 * points, kSparePos, sizeof kSparePos);
        std::memset(pointColour + 4 * points, 0, 4 * sizeof(float));
    }
    const int32_t* b = s->builtins;
    if (b[SHADER_AMBIENT_COLOUR] >= 0) g_GL.Uniform4fv(b[SHADER_AMBIENT_COLOUR], 1, m.ambient);
    if (b[SHADER_DIR_LIGHTS_DIR] >= 0) g_GL.Uniform4fv(b[SHADER_DIR_LIGHTS_DIR], u, dirPos);
    if (b[SHADER_DIR_LIGHTS_COLOUR] >= 0) g_GL.Uniform4fv(b[SHADER_DIR_LIGHTS_COLOUR], u, dirColour);
    if (b[SHADER_POINT_LIGHTS_POSRANGE] >= 0) g_GL.Uniform4fv(b[SHADER_POINT_LIGHTS_POSRANGE], u, pointPos);
    if (b[SHADER_POINT_LIGHTS_COLOUR] >= 0) g_GL.Uniform4fv(b[SHADER_POINT_LIGHTS_COLOUR], u, pointColour);
}

void RecountLights() {
    int dirs = 0, points = 0;
    for (int i = 0; i < kLightCount; ++i) {
        if ((m.enabledMask & (1u << i)) == 0) continue;
        if (m.lights[i].kind == 1)
            ++points;
        else
            ++dirs;
    }
    // Uses the larger count because SelectForDraw sizes both the directional and point uploads
    // from one number.
    m.lightCount = dirs > points ? dirs : points;
}

// Returns a bit mask of vertex usages: 1 position, 2 colour, 4 texture coordinate and 8 normal. A
// registered format id sums its elements, with 0 for an unknown id; a plain stride of 16 gives 3,
// 24 gives 7, and any other gives 15.
int UsageMask(int32_t strideOrFormat) {
    if ((strideOrFormat & kVertexFormatIdBit) != 0) {
        const VertexFormat* f = VertexFormat_Find(strideOrFormat);
        int mask = 0;
        for (int i = 0; f != nullptr && i < f->elementCount; ++i) {
            switch (f->elements[i].usage) {
                case VERTEX_USAGE_POSITION: mask |= 1; break;
                case VERTEX_USAGE_COLOUR: mask |= 2; break;
                case VERTEX_USAGE_NORMAL: mask |= 8; break;
                case VERTEX_USAGE_TEXCOORD: mask |= 4; break;
                default: break;
            }
        }
        return mask;
    }
    if (strideOrFormat == 16) return 3;
    if (strideOrFormat == 24) return 7;
    return 15;
}

// Uploads elements of a float or integer array, never reading past count
// values: a last, partial element is completed with zeros.
template <typename T, typename Upload>
void UploadElements(int32_t count, int32_t components, const T* values, Upload upload) {
    // Rounds up to whole elements. For example count 5 with 4 components gives 2 elements and 8
    // padded values: 5 are copied and 3 zeroed.
    const int32_t elements = (count + components - 1) / components;
    const int32_t padded = elements * components;
    if (padded == count) {
        upload(elements, values);
        return;
    }
    T stack[kScratchFloats];
    T* scratch = padded <= kScratchFloats
                     ? stack
                     : static_cast<T*>(MemoryManager::Alloc(static_cast<uint64_t>(padded) * sizeof(T), kGlShaderMemorySource,
                                                            __LINE__, false));
    std::memcpy(scratch, values, static_cast<size_t>(count) * sizeof(T));
    std::memset(scratch + count, 0, static_cast<size_t>(padded - count) * sizeof(T));
    upload(elements, scratch);
    if (scratch != stack) MemoryManager::Free(scratch);
}

// Appends s to the program table; answers its index.
int32_t EnterProgram(GLShader* s) {
    // Grows the table by one per program. Programs are never removed singly, so an index stays
    // valid until GLShader_DeleteAll.
    m.list = static_cast<GLShader**>(MemoryManager::ReAlloc(
        m.list, static_cast<uint64_t>(m.count + 1) * sizeof(GLShader*), kGlShaderMemorySource, __LINE__));
    m.list[m.count] = s;
    return m.count++;
}

}  // namespace

// ---- programs ---------------------------------------------------------------

namespace {

// A fresh program record holding copies of both sources, its builtin
// locations unknown; null when a source is missing or there is no GL.
GLShader* NewProgramRecord(const char* vertexSource, const char* fragmentSource) {
    // Empty strings count as missing, and no record is made without a GL table.
    if (vertexSource == nullptr || fragmentSource == nullptr || vertexSource[0] == '\0' || fragmentSource[0] == '\0')
        return nullptr;
    if (!GL_HasFunctions()) return nullptr;
    auto* s = new GLShader();
    s->vertexSource = Copy(vertexSource);
    s->fragmentSource = Copy(fragmentSource);
    // Builtins start at -1, so every upload skips them until Link fills them in.
    for (int32_t& b : s->builtins) b = -1;
    return s;
}

}  // namespace

int32_t GLShader_Create(const char* vertexSource, const char* fragmentSource, char** errorText, int32_t* failedStage,
                        int32_t attributeCount, const char* const* attributeNames) {
    GLShader* s = NewProgramRecord(vertexSource, fragmentSource);
    if (s == nullptr) return -1;
    // The names are copied before Link because BindAttributes looks them up from the record. A
    // negative count, or null names, leaves the record with none.
    if (attributeCount > 0 && attributeNames != nullptr) {
        s->attributeCount = attributeCount;
        s->attributeNames = static_cast<char**>(MemoryManager::Alloc(
            static_cast<uint64_t>(attributeCount) * sizeof(char*), kGlShaderMemorySource, __LINE__, true));
        for (int32_t i = 0; i < attributeCount; ++i) s->attributeNames[i] = Copy(attributeNames[i]);
    }
    // On failure the record is freed and no index is used, so -1 is the only sign of failure.
    if (!Link(s, errorText, failedStage)) {
        FreeRecord(s);
        return -1;
    }
    return EnterProgram(s);
}

// Only checks and copies the sources; compiling waits for the first GLShader_Ready on this index.
int32_t GLShader_CreateDeferred(const char* vertexSource, const char* fragmentSource) {
    GLShader* s = NewProgramRecord(vertexSource, fragmentSource);
    if (s == nullptr) return -1;
    s->deferred = true;
    return EnterProgram(s);
}

GLShader* GLShader_Get(int32_t index) { return index >= 0 && index < m.count ? m.list[index] : nullptr; }

GLShader* GLShader_Ready(int32_t index) {
    GLShader* s = GLShader_Get(index);
    if (s == nullptr) return nullptr;
    // deferred is cleared before linking, so a failed link is not retried on each call; the record
    // then stays unlinked and this returns null.
    if (s->deferred && s->program < 0 && GL_HasFunctions()) {
        s->deferred = false;
        if (!Link(s, nullptr, nullptr)) ReleaseNames(s);
    }
    return s->program >= 0 ? s : nullptr;
}
int32_t GLShader_Count() { return m.count; }

// Returns the row in the program's uniform table whose location matches, the handle the setters
// expect, or -1 when the name has no location or no matching row.
int32_t GLShader_GetUniform(int32_t index, const char* name) {
    GLShader* s = GLShader_Get(index);
    if (!GL_IsGL2() || !GL_HasFunctions() || s == nullptr || s->program < 0 || s->uniforms == nullptr ||
        name == nullptr)
        return -1;
    const int location = g_GL.GetUniformLocation(static_cast<unsigned>(s->program), name);
    if (location < 0) return -1;
    for (int32_t i = 0; i < s->uniformCount; ++i)
        if (s->uniforms[i].location == location) return i;
    return -1;
}

int32_t GLShader_GetSamplerIndex(int32_t index, const char* name) {
    GLShader* s = GLShader_Get(index);
    // Returns the sampler's stage, not its location or row, and -1 for an unknown name.
    if (!GL_IsGL2() || s == nullptr || s->program < 0 || name == nullptr) return -1;
    for (int32_t i = 0; i < s->samplerCount; ++i)
        if (s->samplers[i].name != nullptr && std::strcmp(s->samplers[i].name, name) == 0) return s->samplers[i].stage;
    return -1;
}

// ---- setters ----------------------------------------------------------------

bool GLShader_SetUniformI(int32_t handle, int32_t count, const int32_t values[4]) {
    // count is clamped to 1..components and missing values stay zero. For a vec3 uniform, count 4
    // becomes 3 and Uniform3iv sends one vector.
    const UniformEntry* u = SetterTarget(handle);
    if (u == nullptr) return false;
    if (count > u->components) count = u->components;
    if (count < 1) count = 1;
    int v[4] = {};
    for (int32_t i = 0; i < count; ++i) v[i] = values[i];
    switch (count) {
        case 1: g_GL.Uniform1iv(u->location, 1, v); break;
        case 2: g_GL.Uniform2iv(u->location, 1, v); break;
        case 3: g_GL.Uniform3iv(u->location, 1, v); break;
        default: g_GL.Uniform4iv(u->location, 1, v); break;
    }
    return true;
}

bool GLShader_SetUniformF(int32_t handle, int32_t count, const float values[4]) {
    const UniformEntry* u = SetterTarget(handle);
    if (u == nullptr) return false;
    if (count > u->components) count = u->components;
    if (count < 1) count = 1;
    float v[4] = {};
    for (int32_t i = 0; i < count; ++i) v[i] = values[i];
    switch (count) {
        case 1: g_GL.Uniform1fv(u->location, 1, v); break;
        case 2: g_GL.Uniform2fv(u->location, 1, v); break;
        case 3: g_GL.Uniform3fv(u->location, 1, v); break;
        default: g_GL.Uniform4fv(u->location, 1, v); break;
    }
    return true;
}

namespace {

void UploadFloatVectors(const UniformEntry* u, int32_t elements, const float* v) {
    switch (u->components) {
        case 1: g_GL.Uniform1fv(u->location, elements, v); break;
        case 2: g_GL.Uniform2fv(u->location, elements, v); break;
        case 3: g_GL.Uniform3fv(u->location, elements, v); break;
        default: g_GL.Uniform4fv(u->location, elements, v); break;
    }
}

void UploadMatrixArray(const UniformEntry* u, int32_t matrices, const float* v) {
    if (matrices <= 0) return;
    switch (u->rows) {
        case 2: g_GL.UniformMatrix2fv(u->location, matrices, GL_FALSE, v); break;
        case 3: g_GL.UniformMatrix3fv(u->location, matrices, GL_FALSE, v); break;
        default: g_GL.UniformMatrix4fv(u->location, matrices, GL_FALSE, v); break;
    }
}

// The limit is the floats of one element times the array size; a vec4[3] accepts up to 12 values.
bool TooLarge(const char* builtin, const UniformEntry* u, int32_t count) {
    if (static_cast<int64_t>(count) <= static_cast<int64_t>(u->size) * u->arraySize) return false;
    Error_Runtime("%s: Array too large for shader", builtin);
    return true;
}

}  // namespace

// Fails for an empty or oversized array. For matrix uniforms the ints are converted to floats,
// since the matrix calls take floats, and only whole matrices go up: a mat3 with count 20 sends 2
// matrices from 18 values.
bool GLShader_SetUniformIArray(int32_t handle, int32_t count, const int32_t* values) {
    const UniformEntry* u = SetterTarget(handle);
    if (u == nullptr || values == nullptr || count <= 0) return false;
    if (TooLarge("shader_set_uniform_i_array", u, count)) return false;
    if (u->rows >= 2) {
        const int32_t matrices = count / (u->components * u->rows);
        // Fewer values than one matrix uploads nothing but still reports success.
        if (matrices <= 0) return true;
        const int32_t n = matrices * u->components * u->rows;
        float stack[kScratchFloats];
        float* converted = n <= kScratchFloats ? stack
                                               : static_cast<float*>(MemoryManager::Alloc(
                                                     static_cast<uint64_t>(n) * sizeof(float), kGlShaderMemorySource, __LINE__, false));
        for (int32_t i = 0; i < n; ++i) converted[i] = static_cast<float>(values[i]);
        UploadMatrixArray(u, matrices, converted);
        if (converted != stack) MemoryManager::Free(converted);
        return true;
    }
    // Non-matrix uniforms go through UploadElements, so a partial last vector is zero-filled
    // rather than read past count.
    UploadElements(count, u->components, values, [u](int32_t elements, const int32_t* v) {
        switch (u->components) {
            case 1: g_GL.Uniform1iv(u->location, elements, v); break;
            case 2: g_GL.Uniform2iv(u->location, elements, v); break;
            case 3: g_GL.Uniform3iv(u->location, elements, v); break;
            default: g_GL.Uniform4iv(u->location, elements, v); break;
        }
    });
    return true;
}

bool GLShader_SetUniformFArray(int32_t handle, int32_t count, const float* values) {
    const UniformEntry* u = SetterTarget(handle);
    if (u == nullptr || values == nullptr || count <= 0) return false;
    if (TooLarge("shader_set_uniform_f_array", u, count)) return false;
    if (u->rows >= 2) {
        // Leftover values past the last whole matrix are ignored; fewer than one matrix uploads
        // nothing and still returns true.
        UploadMatrixArray(u, count / (u->components * u->rows), values);
        return true;
    }
    UploadElements(count, u->components, values,
                   [u](int32_t elements, const float* v) { UploadFloatVectors(u, elements, v); });
    return true;
}

bool GLShader_SetUniformMatrix(int32_t handle, int32_t matrixCount, const float* values) {
    const UniformEntry* u = SetterTarget(handle);
    // Accepts only entries with a component count of 4, mat4 among them, and always uploads as 4x4
    // matrices.
    if (u == nullptr || values == nullptr || u->components != 4 || matrixCount <= 0) return false;
    g_GL.UniformMatrix4fv(u->location, matrixCount, GL_FALSE, values);
    return true;
}

// ---- selection --------------------------------------------------------------

void GLShader_Request(int32_t index) {
    // Requesting the same index twice is a no-op. If current is 2, requesting 5 sets pending;
    // requesting 2 again clears it.
    if (index == m.requested) return;
    m.requested = index;
    m.pending = index != m.current;
}

bool GLShader_ChangePending() { return m.pending; }
int32_t GLShader_Current() { return m.current; }

void GLShader_ApplyPending() {
    if (!m.pending) return;
    m.pending = false;
    GLShader* s = GLShader_Get(m.requested);
    // A missing or unlinked program makes current -1, which sends SelectForDraw to the defaults. A
    // deferred program is not linked here.
    if (s != nullptr && s->program >= 0) {
        m.current = m.requested;
        if (GL_HasFunctions()) Use(static_cast<unsigned>(s->program));
    } else {
        m.current = -1;
    }
}

void GLShader_SetSetterTarget(int32_t index) { m.setterTarget = index; }

void GLShader_UploadMatricesToCurrent() {
    // Acts on the setter target, not the current program, and binds it before uploading.
    if (!GL_IsGL2() || !GL_HasFunctions()) return;
    GLShader* s = GLShader_Get(m.setterTarget);
    if (s == nullptr || s->program < 0 || s->builtins[SHADER_MATRICES] < 0) return;
    Use(static_cast<unsigned>(s->program));
    UploadMatrices(s);
}

GLShader* GLShader_SelectForDraw(int32_t strideOrFormat) {
    if (!GL_HasFunctions()) return nullptr;
    const int mask = UsageMask(strideOrFormat);
    const GLAppliedStates& a = GL_AppliedStates();
    GLShader* s = CurrentProgram();
    bool lit = false;
    int uploadCount = 0;
    // With no applied program a default is chosen from the usage mask and states. Lit programs
    // need all four usages and lighting on. Other masks than 15, 7 and 3 leave index -1, and
    // nothing is drawn.
    if (s == nullptr) {
        static const int kCode[9] = {0, 0, 1, 2, 2, 3, 3, 3, 3};
        static const int kUpload[9] = {1, 1, 2, 4, 4, 8, 8, 8, 8};
        // Bit 0 is fog and bit 1 alpha test. For example fog with 3 lights gives kCode 2, so
        // variant 1 | (2 << 2) = 9, and 4 light slots are uploaded.
        const int variant = (a.fog ? 1 : 0) | (a.alphaTest ? 2 : 0);
        int32_t index = -1;
        if (mask == 15 && a.lighting) {
            // The light count is clamped to 0..8 to stay inside the 9-entry tables.
            const int n = m.lightCount < 0 ? 0 : (m.lightCount > 8 ? 8 : m.lightCount);
            index = DefaultShader_Index(2, variant | (kCode[n] << 2));
            uploadCount = kUpload[n];
            lit = true;
        } else if (mask == 15) {
            index = DefaultShader_Index(1, variant);
        } else if (mask == 7) {
            index = DefaultShader_Index(0, variant);
        } else if (mask == 3) {
            index = DefaultShader_Index(3, variant);
        }
        // Links a deferred default on first use; a failed link yields null.
        s = GLShader_Ready(index);
        if (s == nullptr) return nullptr;
    }
    Use(static_cast<unsigned>(s->program));
    GL_UseGuardBand(s->builtIn);
    // Matrices are sent only when the change count differs from the one this program last
    // received.
    if (s->matrixSerial != static_cast<int32_t>(GL_MatrixChangeCount())) UploadMatrices(s);
    if (a.fog) UploadFog(s);
    if (a.alphaTest) {
        if (s->builtins[SHADER_ALPHA_TEST_ENABLED] >= 0) g_GL.Uniform1i(s->builtins[SHADER_ALPHA_TEST_ENABLED], 1);
        if (s->builtins[SHADER_ALPHA_REF_VALUE] >= 0)
            g_GL.Uniform1f(s->builtins[SHADER_ALPHA_REF_VALUE], static_cast<float>(a.alphaRef) / 255.0f);
    }
    // Lights are uploaded only for the lit default, never for an applied program.
    if (lit) UploadLights(s, uploadCount);
    return s;
}

// ---- lights -----------------------------------------------------------------

void GLLight_SetAmbient(uint32_t colour) {
    m.ambientColour = colour;
    ColourToFloats(colour, m.ambient);
}

void GLLight_DefineDirection(int n, uint32_t colour, float dx, float dy, float dz) {
    // Light numbers wrap into 0..7, negatives included: -1 gives ((-1 % 8) + 8) % 8 = 7.
    Light& l = m.lights[((n % kLightCount) + kLightCount) % kLightCount];
    ColourToFloats(colour, l.colour);
    l.position[0] = dx;
    l.position[1] = dy;
    l.position[2] = dz;
    l.position[3] = 0.0f;
    // Directional lights carry w = 0 and a range of 1000000, which becomes the fourth float of the
    // position upload.
    l.range = 1000000.0f;
    if (GL_IsGL2()) l.kind = 0;
    RecountLights();
}

void GLLight_DefinePoint(int n, uint32_t colour, float x, float y, float z, float range) {
    Light& l = m.lights[((n % kLightCount) + kLightCount) % kLightCount];
    ColourToFloats(colour, l.colour);
    l.position[0] = x;
    l.position[1] = y;
    l.position[2] = z;
    l.position[3] = 1.0f;
    // A range of 0 or less is replaced by 0.001.
    l.range = range > 0.0f ? range : 0.001f;
    if (GL_IsGL2()) l.kind = 1;
    RecountLights();
}

void GLLight_Enable(int n, bool on) {
    // Outside GL2 the mask never changes, so no light counts as enabled.
    if (!GL_IsGL2()) return;
    const uint32_t bit = 1u << (((n % kLightCount) + kLightCount) % kLightCount);
    if (on)
        m.enabledMask |= bit;
    else
        m.enabledMask &= ~bit;
    RecountLights();
}

uint32_t GLLight_Ambient() { return m.ambientColour; }
const float* GLLight_Position(int n) { return m.lights[((n % kLightCount) + kLightCount) % kLightCount].position; }
const float* GLLight_Colour(int n) { return m.lights[((n % kLightCount) + kLightCount) % kLightCount].colour; }
bool GLLight_IsEnabled(int n) { return (m.enabledMask & (1u << (((n % kLightCount) + kLightCount) % kLightCount))) != 0; }
int GLLight_Count() { return m.lightCount; }

// ---- device life ------------------------------------------------------------

void GLShader_RelinkAll() {
    if (!GL_HasFunctions()) return;
    for (int32_t i = 0; i < m.count; ++i) {
        GLShader* s = m.list[i];
        if (s->program >= 0) continue;
        // A default program waits again for its first use on the new context.
        if (s->builtIn || s->deferred) {
            s->deferred = true;
            continue;
        }
        if (!Link(s, nullptr, nullptr)) ReleaseNames(s);
    }
    // The new context has no program bound, so the cache is cleared before current is checked
    // again and bound.
    m.inUse = 0;
    const int32_t current = m.current;
    m.current = -1;
    GLShader* s = GLShader_Get(current);
    if (s != nullptr && s->program >= 0) {
        m.current = current;
        Use(static_cast<unsigned>(s->program));
    }
}

// Deletes only the GL objects; records, sources and indices stay, so GLShader_RelinkAll can
// rebuild them.
void GLShader_ReleaseAll() {
    if (GL_HasFunctions() && m.inUse != 0) g_GL.UseProgram(0);
    m.inUse = 0;
    for (int32_t i = 0; i < m.count; ++i) ReleaseNames(m.list[i]);
}

// Frees every record and resets the selection state, after which no earlier index names a program.
void GLShader_DeleteAll() {
    if (GL_HasFunctions() && m.inUse != 0) g_GL.UseProgram(0);
    m.inUse = 0;
    for (int32_t i = 0; i < m.count; ++i) FreeRecord(m.list[i]);
    if (m.list != nullptr) MemoryManager::Free(m.list);
    m.list = nullptr;
    m.count = 0;
    m.current = m.requested = m.setterTarget = -1;
    m.pending = false;
    DefaultShaders_Forget();
}
