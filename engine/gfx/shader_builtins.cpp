// The shader builtins and the texture-stage builtins scripts use with
// shaders. Indices are checked against the loaded shaders; texture arguments
// against the pages and entries this layer issued.
#include <cstdio>

#include "engine/foundation/matrix4.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/gl/gl_shader.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/shader_resource.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "engine/script/value_number.h"

namespace {

constexpr const char* kShaderBuiltinsMemorySource = "Files/Shader/ShaderBuiltins";
constexpr int kScratch = 256;

// The shader named by argument 0, compiled first when it still waited for
// its first use; null after "Illegal shader handle".
Shader* ShaderArgument(ScriptValue* args) {
    Shader* shader = Shader_Get(DVGI32(args, 0));
    if (shader == nullptr) Error_Report("Illegal shader handle", false);
    return Shader_Compile(shader);
}

// Flushes the batch before a uniform changes and applies any pending shader change first, so the
// uniform calls act on the shader the script last set.
void ApplyPendingFirst() {
    Batch_Flush();
    if (Shader_ChangePending()) Shader_Apply();
}

// The first row of an array argument: its values and their count; false
// (with "Illegal argument type") for anything that is not an array.
bool ArrayArgument(ScriptValue* v, ScriptValue** values, int32_t* count) {
    // The value must be of array kind with a non-null array pointer; anything else is reported as
    // a runtime error.
    if (!v->is(ValueKind::Array) || v->arr == nullptr) {
        Error_Runtime("Illegal argument type");
        return false;
    }
    const RefArray* a = v->arr;
    *count = a->rowCount > 0 && a->rows != nullptr ? a->rows[0].length : 0;
    *values = *count > 0 ? a->rows[0].values : nullptr;
    return true;
}

// A scratch block of n elements: the stack one when it is large enough.
template <typename T>
T* Scratch(T* stack, int64_t n) {
    // Up to 256 elements use the caller's stack array; beyond that the block comes from
    // MemoryManager, and Release frees it.
    if (n <= kScratch) return stack;
    return static_cast<T*>(MemoryManager::Alloc(static_cast<uint64_t>(n) * sizeof(T), kShaderBuiltinsMemorySource, __LINE__, true));
}

template <typename T>
void Release(T* block, T* stack) {
    // Frees only heap blocks, told apart by comparing with the stack array.
    if (block != stack) MemoryManager::Free(block);
}

BUILTIN_FUNCTION(F_ShaderSet) { Shader_Set(DVGI32(args, 0)); }

BUILTIN_FUNCTION(F_ShaderReset) { Shader_Reset(); }

BUILTIN_FUNCTION(F_ShaderCurrent) {
    const Shader* requested = Shader_Requested();
    // -1 when no shader is requested.
    result.setReal(requested != nullptr ? requested->index : -1);
}

BUILTIN_FUNCTION(F_ShaderGetName) {
    const int32_t index = DVGI32(args, 0);
    const Shader* shader = Shader_Get(index);
    if (shader == nullptr) {
        Error_Runtime("Illegal shader index %d", index);
        return;
    }
    // A shader with no name yields an empty string rather than failing.
    ScriptValue_SetString(&result, shader->name != nullptr ? shader->name : "");
}

BUILTIN_FUNCTION(F_ShaderIsCompiled) {
    // True only when compiling left no error text; the result is not set for an illegal handle.
    if (const Shader* shader = ShaderArgument(args)) result.setBool(shader->errorText == nullptr);
}

BUILTIN_FUNCTION(F_ShaderGetUniform) {
    result.setReal(-1);
    // -1 stays when the handle is illegal.
    if (const Shader* shader = ShaderArgument(args)) result.setReal(GLShader_GetUniform(shader->program, DVGS(args, 1)));
}

BUILTIN_FUNCTION(F_ShaderGetSamplerIndex) {
    result.setReal(-1);
    if (const Shader* shader = ShaderArgument(args))
        result.setReal(GLShader_GetSamplerIndex(shader->program, DVGS(args, 1)));
}

BUILTIN_FUNCTION(F_ShaderSetUniformI) {
    ApplyPendingFirst();
    if (argc < 1) return;
    int32_t values[4] = {};
    // Argument 0 is the uniform and up to four values follow: 7 arguments pass 4 values and ignore
    // the rest, while 1 argument passes none.
    const int count = argc - 1 > 4 ? 4 : argc - 1;
    for (int i = 0; i < count; ++i) values[i] = Real_TruncToInt32(DVGR(args, i + 1));
    GLShader_SetUniformI(DVGI32(args, 0), count, values);
}

BUILTIN_FUNCTION(F_ShaderSetUniformF) {
    ApplyPendingFirst();
    if (argc < 1) return;
    float values[4] = {};
    const int count = argc - 1 > 4 ? 4 : argc - 1;
    for (int i = 0; i < count; ++i) values[i] = static_cast<float>(DVGR(args, i + 1));
    GLShader_SetUniformF(DVGI32(args, 0), count, values);
}

BUILTIN_FUNCTION(F_ShaderSetUniformIArray) {
    ApplyPendingFirst();
    ScriptValue* elements = nullptr;
    int32_t count = 0;
    if (!ArrayArgument(&args[1], &elements, &count)) return;
    // Empty arrays are refused, so the GL call never gets a count of 0.
    if (count <= 0) {
        Error_Runtime("Illegal array count");
        return;
    }
    int32_t stack[kScratch];
    int32_t* values = Scratch(stack, count);
    for (int32_t i = 0; i < count; ++i) values[i] = Real_TruncToInt32(DVGR(elements, i));
    GLShader_SetUniformIArray(DVGI32(args, 0), count, values);
    Release(values, stack);
}

BUILTIN_FUNCTION(F_ShaderSetUniformFArray) {
    ApplyPendingFirst();
    ScriptValue* elements = nullptr;
    int32_t count = 0;
    if (!ArrayArgument(&args[1], &elements, &count)) return;
    if (count <= 0) {
        Error_Runtime("Illegal array count");
        return;
    }
    // Four zero floats follow the elements.
    float stack[kScratch];
    // The four extra places hold the zero floats: a count of 252 still uses the 256-entry stack
    // array, while 253 goes to the heap.
    float* values = Scratch(stack, static_cast<int64_t>(count) + 4);
    for (int32_t i = 0; i < count; ++i) values[i] = static_cast<float>(DVGR(elements, i));
    for (int i = 0; i < 4; ++i) values[count + i] = 0.0f;
    GLShader_SetUniformFArray(DVGI32(args, 0), count, values);
    Release(values, stack);
}

BUILTIN_FUNCTION(F_ShaderSetUniformMatrix) {
    ApplyPendingFirst();
    Matrix4 world;
    Graphics_GetMatrix(MATRIX_WORLD, world);
    // Arguments past the uniform are ignored; the current world matrix is sent as one matrix.
    GLShader_SetUniformMatrix(DVGI32(args, 0), 1, world.m);
}

BUILTIN_FUNCTION(F_ShaderSetUniformMatrixArray) {
    ApplyPendingFirst();
    ScriptValue* elements = nullptr;
    int32_t count = 0;
    if (!ArrayArgument(&args[1], &elements, &count)) return;
    if (count < 16) {
        Error_Runtime("Illegal array count");
        return;
    }
    // Whole matrices only: 35 elements give 32 values, which is two matrices, and the last three
    // are dropped.
    const int32_t used = count - count % 16;
    float stack[kScratch];
    // Up to 16 matrices fit in the stack array.
    float* values = Scratch(stack, used);
    for (int32_t i = 0; i < used; ++i) values[i] = static_cast<float>(DVGR(elements, i));
    GLShader_SetUniformMatrix(DVGI32(args, 0), used / 16, values);
    Release(values, stack);
}

BUILTIN_FUNCTION(F_ShadersAreSupported) { result.setBool(GL_IsGL2()); }

BUILTIN_FUNCTION(F_TextureSetStage) {
    Batch_Flush();
    const int32_t stage = DVGI32(args, 0);
    const int64_t value = DVGPtrOrInt(args, 1);
    // There are three outcomes. A page binds its texture. An issued entry with no page in use
    // returns and leaves the stage bound as it was. Any other value reaches GLTexture_Bind with
    // null.
    const int32_t page = Texture_ResolveArgument(value);
    GLTexture* texture = nullptr;
    if (page >= 0) {
        texture = TexturePage_GetTexture(page);
    } else if (TexturePageEntry_IsIssued(reinterpret_cast<const void*>(static_cast<uintptr_t>(value)))) {
        return;  // an entry whose page is not in use binds nothing
    }
    GLTexture_Bind(stage, texture);
}

// Returns 1 / side of the texture named by argument 0, so a 256-wide texture gives 0.00390625. The
// result is 1.0 when the argument resolves to no texture or the side is not above 0.
double TexelSize(ScriptValue* args, bool width) {
    const GLTexture* t = TexturePage_GetTexture(Texture_ResolveArgument(DVGPtrOrInt(args, 0)));
    if (t == nullptr) return 1.0;
    const int32_t side = width ? t->width : t->height;
    return side > 0 ? 1.0 / side : 1.0;
}

BUILTIN_FUNCTION(F_TextureGetTexelWidth) { result.setReal(TexelSize(args, true)); }
BUILTIN_FUNCTION(F_TextureGetTexelHeight) { result.setReal(TexelSize(args, false)); }

}  // namespace

// Runs the shader_set_uniform_f builtin from native code with a throwaway result; argument 0 is
// the uniform and the rest are its values.
void Shader_SetUniformF(int argc, ScriptValue* arguments) {
    ScriptValue ignored;
    ignored.setUndefined();
    F_ShaderSetUniformF(ignored, nullptr, nullptr, argc, arguments);
}

void InitShaderFunctions() {
    Function_Register("shader_set", F_ShaderSet, 1);
    Function_Register("shader_reset", F_ShaderReset, 1);
    Function_Register("shader_current", F_ShaderCurrent, 0);
    Function_Register("shader_get_name", F_ShaderGetName, 1);
    Function_Register("shader_is_compiled", F_ShaderIsCompiled, 1);
    Function_Register("shader_get_uniform", F_ShaderGetUniform, 2);
    Function_Register("shader_get_sampler_index", F_ShaderGetSamplerIndex, 2);
    Function_Register("shader_set_uniform_i", F_ShaderSetUniformI, -1);
    Function_Register("shader_set_uniform_f", F_ShaderSetUniformF, -1);
    Function_Register("shader_set_uniform_i_array", F_ShaderSetUniformIArray, 2);
    Function_Register("shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2);
    Function_Register("shader_set_uniform_matrix", F_ShaderSetUniformMatrix, 1);
    Function_Register("shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, 2);
    Function_Register("shaders_are_supported", F_ShadersAreSupported, 0);
    Function_Register("texture_set_stage", F_TextureSetStage, 2);
    Function_Register("texture_get_texel_width", F_TextureGetTexelWidth, 1);
    Function_Register("texture_get_texel_height", F_TextureGetTexelHeight, 1);
}
