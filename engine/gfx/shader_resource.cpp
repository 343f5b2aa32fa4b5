/*
 * Reads the game file's shader chunk into a list of Shader records, compiles each GLSL pair only
 * when it is first used, and tracks which shader scripts asked for and which one the device draws
 * with. Shader_LoadChunk fills the list through ReadEntry and Shader_Load, which only marks a
 * shader for compiling. Shader_Compile runs when Shader_Apply first selects that shader.
 * Shader_Request, Shader_Set and Shader_Reset change the requested shader and set a pending flag.
 * Shader_Apply flushes the vertex batch, makes the request current and uploads the matrices,
 * ambient colour and eight lights. All of it lives in the single file-wide Selection, which
 * Shader_FreeAll clears.
 */
#include "engine/gfx/shader_resource.h"

#include <cstring>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/matrix4.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/gl/gl_functions.h"
#include "engine/gfx/gl/gl_shader.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/script/runtime_error.h"

namespace {

// Source tag passed with each allocation made in this file.
constexpr const char* kShaderResourceMemorySource = "Files/Shader/Shader";
// Light slots uploaded on each apply; each takes four floats, so every light array holds 32.
constexpr int kLights = 8;

struct Selection {
    // Indexed by shader index, so a Shader's index always equals its position here.
    std::vector<Shader*> list;  // null: an entry offset of 0
    // The shader the device draws with. Only Shader_Apply sets it, after compiling, so it can hold
    // a shader whose compile failed (program -1).
    Shader* current = nullptr;
    // What was last asked for; it differs from current until Shader_Apply runs.
    Shader* requested = nullptr;
    // True while requested differs from current and Shader_Apply has not yet run.
    bool pending = false;
    // Stage of the current shader's kr_BaseTexture sampler: -1 when the program lacks it, 0 with
    // no shader.
    int32_t baseStage = 0;
};

Selection s_Selection;

// A text at offset (0 = none); false when a non-zero offset is no text.
bool OptionalText(uint32_t offset, const char** out) {
    *out = nullptr;
    // Offset 0 is a valid absence: success with a null result.
    if (offset == 0) return true;
    *out = GameFile_String(offset);
    return *out != nullptr;
}

// Frees only what the record owns: the attribute pointer array and the error text. The name and
// sources point into the game file.
void FreeShader(Shader* shader) {
    if (shader == nullptr) return;
    if (shader->attributeNames != nullptr) MemoryManager::Free(shader->attributeNames);
    if (shader->errorText != nullptr) MemoryManager::Free(shader->errorText);
    delete shader;
}

// Reads the entry at offset into a new Shader; null when it lies outside
// the file.
Shader* ReadEntry(uint32_t offset) {
    // The fixed header is 11 words: name offset, type, eight source offsets, then the attribute
    // count.
    const uint8_t* head = GameFile_Range(offset, 11 * 4);
    if (head == nullptr) return nullptr;
    auto* shader = new Shader();
    const uint32_t type = GameFile_U32(head + 4);
    // Bit 31 of the type word flags the versioned tail read below; the stored type drops that bit.
    shader->type = static_cast<int32_t>(type & 0x7FFFFFFFu);
    bool ok = OptionalText(GameFile_U32(head), &shader->name);
    // Stops at the first source offset that is non-zero but is not text.
    for (int i = 0; i < 8 && ok; ++i) ok = OptionalText(GameFile_U32(head + 8 + 4 * i), &shader->sources[i]);
    const uint32_t attributes = GameFile_U32(head + 40);
    // A count larger than the number of words in the whole file cannot fit, so it is rejected
    // before the allocation below is sized from it.
    if (!ok || attributes > GameFile_Size() / 4) {
        FreeShader(shader);
        return nullptr;
    }
    const uint64_t namesAt = static_cast<uint64_t>(offset) + 44;
    // Attribute name offsets follow the header at offset + 44. With no attributes, head stands in
    // only as a non-null pointer to pass the check below.
    const uint8_t* names = attributes == 0 ? head : GameFile_Range(static_cast<uint32_t>(namesAt), 4ull * attributes);
    if (names == nullptr) {
        FreeShader(shader);
        return nullptr;
    }
    shader->attributeCount = static_cast<int32_t>(attributes);
    if (attributes > 0) {
        shader->attributeNames = static_cast<const char**>(
            MemoryManager::Alloc(attributes * sizeof(const char*), kShaderResourceMemorySource, __LINE__, true));
        for (uint32_t i = 0; i < attributes; ++i) {
            if (!OptionalText(GameFile_U32(names + 4 * i), &shader->attributeNames[i])) {
                FreeShader(shader);
                return nullptr;
            }
        }
    }
    if ((type & 0x80000000u) != 0) {
        // The version word follows the names. Example: an entry at 100 with 3 attributes puts its
        // names at 144..155, the version at 156, the block pairs at 160..191 and the extra pairs
        // at 192..207.
        const uint64_t versionAt = namesAt + 4ull * attributes;
        const uint8_t* version = GameFile_Range(static_cast<uint32_t>(versionAt), 4);
        if (version == nullptr) {
            FreeShader(shader);
            return nullptr;
        }
        const uint32_t v = GameFile_U32(version);
        if (v > 0) {
            // Four (offset, size) pairs of 8 bytes each.
            const uint8_t* blocks = GameFile_Range(static_cast<uint32_t>(versionAt + 4), 32);
            if (blocks == nullptr) {
                FreeShader(shader);
                return nullptr;
            }
            for (int i = 0; i < 4; ++i) {
                const uint32_t at = GameFile_U32(blocks + 8 * i);
                const uint32_t size = GameFile_U32(blocks + 8 * i + 4);
                // An offset of 0 gives a block with no data but still records its size.
                shader->blocks[i] = {at != 0 ? GameFile_Range(at, size) : nullptr, size};
            }
        }
        if (v >= 2) {
            // Version 2 adds two more pairs 36 bytes past the version word; only their offsets are
            // kept, each range-checked for one byte.
            const uint8_t* extra = GameFile_Range(static_cast<uint32_t>(versionAt + 36), 16);
            if (extra == nullptr) {
                FreeShader(shader);
                return nullptr;
            }
            for (int i = 0; i < 2; ++i) {
                const uint32_t at = GameFile_U32(extra + 8 * i);
                shader->extraBlocks[i] = at != 0 ? GameFile_Range(at, 1) : nullptr;
            }
        }
    }
    return shader;
}

// A shader that has no program and no compiler text to show for it.
void SetInvalid(Shader* shader) {
    MainConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                        shader->name != nullptr ? shader->name : "");
    const char text[] = "Invalid shader";
    // A heap copy, so FreeShader can free every errorText the same way, whether it came from the
    // compiler or from here.
    shader->errorText = static_cast<char*>(MemoryManager::Alloc(sizeof text, kShaderResourceMemorySource, __LINE__, false));
    std::memcpy(shader->errorText, text, sizeof text);
}

// Linear search of the program's samplers by name; -1 when none matches.
int32_t StageOf(const GLShader* program, const char* name) {
    for (int32_t i = 0; i < program->samplerCount; ++i)
        if (program->samplers[i].name != nullptr && std::strcmp(program->samplers[i].name, name) == 0)
            return program->samplers[i].stage;
    return -1;
}

}  // namespace

bool Shader_Load(Shader* shader) {
    if (shader == nullptr) return false;
    // Without GL 2 nothing is marked, and the caller then gives the shader its invalid text.
    if (!GL_IsGL2()) {
        MainConsole->Output("NOGL2!!! Shader_Load\n");
        return false;
    }
    // What can be known without the compiler is known now: a shader without
    // both GLSL sources, or without GL, has no program to wait for.
    const char* vertex = shader->sources[2];
    const char* fragment = shader->sources[3];
    // sources[2] and sources[3] are the GLSL vertex and fragment pair; an empty string counts as
    // missing.
    if (vertex == nullptr || fragment == nullptr || vertex[0] == '\0' || fragment[0] == '\0' || !GL_HasFunctions())
        return false;
    // Only the flag is set; Shader_Compile does the work at first selection.
    shader->compilePending = true;
    return true;
}

Shader* Shader_Compile(Shader* shader) {
    // A null shader, or one not waiting to compile, is handed back unchanged, so this can be
    // called on every selection.
    if (shader == nullptr || !shader->compilePending) return shader;
    // Cleared before compiling, so a failed compile is not retried on later selections.
    shader->compilePending = false;
    int32_t failedStage = -1;
    shader->program = GLShader_Create(shader->sources[2], shader->sources[3], &shader->errorText, &failedStage,
                                      shader->attributeCount, shader->attributeNames);
    const GLShader* program = GLShader_Get(shader->program);
    if (program == nullptr) {
        // A program the device cannot return counts as none. Any compiler text is kept; otherwise
        // the generic invalid text is set.
        shader->program = -1;
        if (shader->errorText == nullptr) SetInvalid(shader);
        return shader;
    }
    // Handles stay -1 when the program lacks that name, and Shader_Apply then skips that upload.
    shader->baseTextureStage = StageOf(program, "kr_BaseTexture");
    shader->matrixHandle = GLShader_GetUniform(shader->program, "kr_Matrices");
    shader->lightDirectionHandle = GLShader_GetUniform(shader->program, "kr_Lights_Direction");
    shader->lightPositionHandle = GLShader_GetUniform(shader->program, "kr_Lights_PosRange");
    shader->lightColourHandle = GLShader_GetUniform(shader->program, "kr_Lights_Colour");
    shader->ambientHandle = GLShader_GetUniform(shader->program, "kr_AmbientColour");
    shader->lightingHandle = GLShader_GetUniform(shader->program, "kr_LightingEnabled");
    return shader;
}

bool Shader_LoadChunk(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    // The previous list, selection and device program are dropped before reading.
    Shader_FreeAll();
    uint32_t count = 0;
    // Word 0 is the count and words 1..count are the entry offsets. The count must fit the chunk:
    // a 20-byte chunk allows at most 4.
    if (!GameFile_ChunkU32(chunk, length, 0, &count) || count > (length - 4) / 4) return false;
    s_Selection.list.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        // If the word cannot be read, offset stays 0 and the slot is left empty.
        GameFile_ChunkU32(chunk, length, 1 + i, &offset);
        if (offset == 0) {
            // No shader here; the slot keeps the indices of the later ones.
            s_Selection.list.push_back(nullptr);
            continue;
        }
        Shader* shader = ReadEntry(offset);
        // Reading stops at the first bad entry; shaders read before it stay in the list.
        if (shader == nullptr) return false;
        // The index is the list position, which counts empty slots too.
        shader->index = static_cast<int32_t>(s_Selection.list.size());
        s_Selection.list.push_back(shader);
        // A shader that Shader_Load rejects keeps its slot, but gets an error text and is never
        // compiled.
        if (!Shader_Load(shader) && shader->errorText == nullptr) SetInvalid(shader);
    }
    return true;
}

Shader* Shader_Get(int32_t index) {
    // Null for out-of-range indices and for empty slots alike.
    return index >= 0 && index < Shader_Count() ? s_Selection.list[static_cast<size_t>(index)] : nullptr;
}
bool Shader_Exists(int32_t index) { return Shader_Get(index) != nullptr; }
int32_t Shader_Count() { return static_cast<int32_t>(s_Selection.list.size()); }

int32_t Shader_FindByName(const char* name) {
    if (name == nullptr) return -1;
    // The first match in list order wins; empty slots and unnamed shaders are skipped.
    for (const Shader* shader : s_Selection.list)
        if (shader != nullptr && shader->name != nullptr && std::strcmp(shader->name, name) == 0) return shader->index;
    return -1;
}

void Shader_Request(Shader* shader) {
    // Re-requesting the same shader changes nothing. Otherwise pending is set only when the
    // request differs from current: with A current, requesting B sets it, and requesting A again
    // clears it.
    if (shader == s_Selection.requested) return;
    s_Selection.pending = shader != s_Selection.current;
    s_Selection.requested = shader;
}

void Shader_Set(int32_t index) {
    Shader* shader = nullptr;
    // -1 means no shader. Any other index must name a loaded shader, or the error is reported and
    // the selection is left alone.
    if (index != -1) {
        shader = Shader_Get(index);
        if (shader == nullptr) {
            Error_Report("Illegal shader handle", false);
            return;
        }
    }
    if (shader != s_Selection.requested) {
        s_Selection.pending = shader != s_Selection.current;
        s_Selection.requested = shader;
    }
    // Unlike Shader_Request, a change takes effect at once.
    if (s_Selection.pending) Shader_Apply();
}

void Shader_Reset() {
    // Queued geometry is flushed first, so it draws with the shader it was batched under.
    Batch_Flush();
    if (s_Selection.requested != nullptr) {
        // Going back to no shader is only pending when a shader is current.
        s_Selection.pending = s_Selection.current != nullptr;
        s_Selection.requested = nullptr;
    }
    if (s_Selection.pending) Shader_Apply();
}

void Shader_Apply() {
    Batch_Flush();
    s_Selection.pending = false;
    // Compiling happens here on first use. A failed compile still returns the shader, so every
    // upload below is skipped through its -1 handles.
    s_Selection.current = Shader_Compile(s_Selection.requested);
    GLShader_Request(s_Selection.current != nullptr ? s_Selection.current->program : -1);
    // The script-facing setters write to the same program the device now uses.
    GLShader_SetSetterTarget(s_Selection.current != nullptr ? s_Selection.current->program : -1);
    if (s_Selection.current == nullptr) {
        s_Selection.baseStage = 0;
        return;
    }
    Shader* shader = s_Selection.current;
    if (shader->matrixHandle >= 0) {
        // All MATRIX_COUNT matrices go up as one array of 16 floats each, in Graphics_GetMatrix's
        // index order.
        float matrices[16 * MATRIX_COUNT];
        for (int i = 0; i < MATRIX_COUNT; ++i) {
            Matrix4 m;
            Graphics_GetMatrix(i, m);
            std::memcpy(matrices + 16 * i, m.m, sizeof m.m);
        }
        GLShader_SetUniformMatrix(shader->matrixHandle, MATRIX_COUNT, matrices);
    }
    s_Selection.baseStage = shader->baseTextureStage;
    if (shader->ambientHandle >= 0) {
        const uint32_t a = GLLight_Ambient();
        // The ambient colour is packed one byte per channel, lowest byte first, and each channel
        // is scaled to 0..1. Example: 0xFF00FF80 gives {128/255, 1, 0, 1}.
        const float ambient[4] = {static_cast<float>(a & 0xFF) / 255.0f, static_cast<float>((a >> 8) & 0xFF) / 255.0f,
                                  static_cast<float>((a >> 16) & 0xFF) / 255.0f,
                                  static_cast<float>((a >> 24) & 0xFF) / 255.0f};
        GLShader_SetUniformFArray(shader->ambientHandle, 4, ambient);
    }
    // Zero-filled, so each light appears in only one of positions or directions, and the other
    // array keeps zeros for it.
    float directions[kLights * 4] = {}, colours[kLights * 4] = {}, positions[kLights * 4] = {};
    for (int i = 0; i < kLights; ++i) {
        const float* p = GLLight_Position(i);
        const float* c = GLLight_Colour(i);
        // A non-zero fourth component marks a point light, which goes to positions; otherwise the
        // vector goes to directions.
        const bool point = p[3] != 0.0f;
        for (int k = 0; k < 4; ++k) {
            if (point)
                positions[4 * i + k] = p[k];
            else
                directions[4 * i + k] = p[k];
            // A disabled light keeps its slot but uploads a black colour.
            colours[4 * i + k] = c[k] * (GLLight_IsEnabled(i) ? 1.0f : 0.0f);
        }
    }
    // 32 floats: eight lights of four components each.
    if (shader->lightDirectionHandle >= 0) GLShader_SetUniformFArray(shader->lightDirectionHandle, 32, directions);
    if (shader->lightColourHandle >= 0) GLShader_SetUniformFArray(shader->lightColourHandle, 32, colours);
    if (shader->lightPositionHandle >= 0) GLShader_SetUniformFArray(shader->lightPositionHandle, 32, positions);
    if (shader->lightingHandle >= 0) {
        // Sent as a four-int vector with only the first element used.
        const int32_t lighting[4] = {GL_AppliedStates().lighting ? 1 : 0, 0, 0, 0};
        GLShader_SetUniformI(shader->lightingHandle, 1, lighting);
    }
}

Shader* Shader_Requested() { return s_Selection.requested; }
Shader* Shader_Current() { return s_Selection.current; }
bool Shader_ChangePending() { return s_Selection.pending; }
// A shader without a kr_BaseTexture sampler (-1) binds to stage 0.
int32_t Shader_BaseTextureStage() { return s_Selection.baseStage >= 0 ? s_Selection.baseStage : 0; }

void Shader_FreeAll() {
    for (Shader* shader : s_Selection.list) FreeShader(shader);
    s_Selection.list.clear();
    s_Selection.list.shrink_to_fit();
    s_Selection.current = s_Selection.requested = nullptr;
    s_Selection.pending = false;
    s_Selection.baseStage = 0;
    // The device and the setters are pointed at no program, so neither refers to a freed shader.
    GLShader_Request(-1);
    GLShader_SetSetterTarget(-1);
}

// The list goes with the process's_Selection pass, so that the next one starts empty.
void Shader_Shutdown() { Shader_FreeAll(); }
