// The game's shaders (the "SHDR" chunk): one Shader resource per entry, each
// compiled and linked at its first use (selected for drawing, or asked about
// by a builtin); which shader scripts selected (requested) and which one the
// device draws with (current); and the shader and texture-stage builtins.
#pragma once

#include <cstdint>

struct ScriptValue;

struct Shader {
    int32_t index = -1;
    const char* name = nullptr;  // in the game file
    int32_t type = 0;            // bit 31 cleared
    // Vertex and fragment source for four shader languages, in file order;
    // the second pair is the GLSL this device compiles.
    const char* sources[8] = {};
    struct Block {
        const uint8_t* data;
        uint32_t size;
    };
    Block blocks[4] = {};
    const uint8_t* extraBlocks[2] = {};
    int32_t attributeCount = 0;
    const char** attributeNames = nullptr;  // owned array of pointers into the file
    char* errorText = nullptr;              // null when usable
    // Sources checked, compile and link waiting for the first use
    // (Shader_Compile); the program and handles below are unknown until then.
    bool compilePending = false;
    int32_t program = -1;
    int32_t baseTextureStage = -1;
    int32_t matrixHandle = -1;
    int32_t lightDirectionHandle = -1;
    int32_t lightPositionHandle = -1;
    int32_t lightColourHandle = -1;
    int32_t ambientHandle = -1;
    int32_t lightingHandle = -1;
};

// Replaces the list from the chunk. An entry offset of 0 leaves an empty
// slot, so later shaders keep their indices. False when an entry lies
// outside the file.
bool Shader_LoadChunk(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// Readies a resource's GLSL pair for compiling at its first use; false (no
// program, ever) without a GL 2 device or without both sources.
bool Shader_Load(Shader* shader);
// Compiles and links the pair when that still waits: the program, stage and
// handles, or the compiler's text as the error text. Answers shader.
Shader* Shader_Compile(Shader* shader);
Shader* Shader_Get(int32_t index);
bool Shader_Exists(int32_t index);
int32_t Shader_Count();
int32_t Shader_FindByName(const char* name);

// Selection.
void Shader_Request(Shader* shader);
// -1 selects none; an index naming no shader reports "Illegal shader handle".
void Shader_Set(int32_t index);
void Shader_Reset();
void Shader_Apply();
Shader* Shader_Requested();
Shader* Shader_Current();
bool Shader_ChangePending();
// The texture stage the batch binds its texture to.
int32_t Shader_BaseTextureStage();
// The uniform setter as compiled scripts call it: a handle then 1-4 values.
void Shader_SetUniformF(int argc, ScriptValue* arguments);
void Shader_FreeAll();
void Shader_Shutdown();

// Registers the shader and texture-stage builtins.
void InitShaderFunctions();
