// Support layer of the skeletal-animation runtime: its own allocation and
// random-number hooks, whole-file reads, easing curves, and the calls it
// makes into the engine (page textures and file reads).
//
// Every record, string and array of the runtime is allocated and released
// here, never through the engine's MemoryManager. The SPINE_* macros pass the
// allocating source file and line to the debug allocation hook.
#pragma once

#include <cstddef>
#include <cstdint>

using SpineMallocHook = void* (*)(size_t size);
using SpineReallocHook = void* (*)(void* ptr, size_t size);
using SpineFreeHook = void (*)(void* ptr);
using SpineRandomHook = float (*)();
using SpineDebugMallocHook = void* (*)(size_t size, const char* file, int line);

void* Spine_Malloc(size_t size, const char* file, int line);
// count x elementSize bytes as Spine_Malloc gives them, zero-filled.
void* Spine_Calloc(size_t count, size_t elementSize, const char* file, int line);
void* Spine_Realloc(void* ptr, size_t size);
void Spine_Free(void* ptr);

void Spine_SetMallocHook(SpineMallocHook hook);
void Spine_SetReallocHook(SpineReallocHook hook);
void Spine_SetFreeHook(SpineFreeHook hook);
void Spine_SetRandomHook(SpineRandomHook hook);
// Null unsets it.
void Spine_SetDebugMallocHook(SpineDebugMallocHook hook);
// Puts the C library's allocator and Spine_DefaultRandom back, without a
// debug hook.
void Spine_ResetHooks();

// The whole file in a new buffer (no terminating zero byte), its length
// stored through length; null when the file cannot be opened, length then
// untouched. Free it with Spine_Free.
char* Spine_ReadFile(const char* path, int32_t* length);

float Spine_DefaultRandom();
float Spine_Random();
float Spine_RandomRange(float min, float max);
float Spine_RandomTriangular(float min, float max);
float Spine_RandomTriangularWithMode(float min, float max, float mode);

using SpineCurveFunction = float (*)(float a);
float Spine_Interpolate(SpineCurveFunction curve, float start, float end, float a);
float Spine_Pow2InOut(float a);
float Spine_Pow2Out(float a);

// A private copy of a zero-terminated text (length + 1 bytes from
// Spine_Malloc).
char* Spine_CopyString(const char* text, const char* file, int line);

#define SPINE_MALLOC(TYPE, COUNT) \
    static_cast<TYPE*>(Spine_Malloc(sizeof(TYPE) * static_cast<size_t>(COUNT), __FILE__, __LINE__))
#define SPINE_CALLOC(TYPE, COUNT) \
    static_cast<TYPE*>(Spine_Calloc(static_cast<size_t>(COUNT), sizeof(TYPE), __FILE__, __LINE__))
#define SPINE_NEW(TYPE) SPINE_CALLOC(TYPE, 1)
#define SPINE_REALLOC(PTR, TYPE, COUNT) \
    static_cast<TYPE*>(Spine_Realloc((PTR), sizeof(TYPE) * static_cast<size_t>(COUNT)))
#define SPINE_FREE(PTR) Spine_Free((void*)(PTR))
#define SPINE_COPY_STRING(TEXT) Spine_CopyString((TEXT), __FILE__, __LINE__)

// Single-precision angle factors of the whole runtime.
constexpr float kSpineDegRad = 0.017453292f;
constexpr float kSpineRadDeg = 57.295776f;

// ---- calls into the engine (engine/spine/skeleton_hooks) ----
struct AtlasPage;
// Gives an atlas page its texture (rendererObject), width and height.
void SkeletonHook_CreatePageTexture(AtlasPage* page, const char* path);
// Frees the page's texture when the engine allows it.
void SkeletonHook_DisposePageTexture(AtlasPage* page);
// Spine_ReadFile through the engine.
char* SkeletonHook_ReadFile(const char* path, int32_t* length);
