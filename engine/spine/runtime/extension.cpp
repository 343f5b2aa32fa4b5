#include "engine/spine/runtime/extension.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

void* DefaultMalloc(size_t size) { return std::malloc(size); }
void* DefaultRealloc(void* ptr, size_t size) { return std::realloc(ptr, size); }
void DefaultFree(void* ptr) { std::free(ptr); }

struct HookTable {
    SpineMallocHook malloc = DefaultMalloc;
    SpineReallocHook realloc = DefaultRealloc;
    SpineFreeHook free = DefaultFree;
    SpineRandomHook random = Spine_DefaultRandom;
    SpineDebugMallocHook debugMalloc = nullptr;
};

HookTable s_Hooks;

}  // namespace

void* Spine_Malloc(size_t size, const char* file, int line) {
    if (s_Hooks.debugMalloc) return s_Hooks.debugMalloc(size, file, line);
    return s_Hooks.malloc(size);
}

void* Spine_Calloc(size_t count, size_t elementSize, const char* file, int line) {
    // Mended: count x size could wrap around and hand back a block far
    // smaller than asked for; an overflowing request now gets null.
    if (elementSize != 0 && count > SIZE_MAX / elementSize) return nullptr;
    size_t total = count * elementSize;
    void* p = Spine_Malloc(total, file, line);
    if (p) std::memset(p, 0, total);
    return p;
}

void* Spine_Realloc(void* ptr, size_t size) { return s_Hooks.realloc(ptr, size); }
void Spine_Free(void* ptr) { s_Hooks.free(ptr); }

void Spine_SetMallocHook(SpineMallocHook hook) { s_Hooks.malloc = hook; }
void Spine_SetReallocHook(SpineReallocHook hook) { s_Hooks.realloc = hook; }
void Spine_SetFreeHook(SpineFreeHook hook) { s_Hooks.free = hook; }
void Spine_SetRandomHook(SpineRandomHook hook) { s_Hooks.random = hook; }
void Spine_SetDebugMallocHook(SpineDebugMallocHook hook) { s_Hooks.debugMalloc = hook; }
void Spine_ResetHooks() { s_Hooks = HookTable{}; }

char* Spine_ReadFile(const char* path, int32_t* length) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    // Mended: a folder opens too, and its end lies at the largest file
    // position, which asked for an impossible allocation and stored -1 as
    // the length; only regular files up to the int32 length range are read,
    // anything else is treated as a file that cannot be opened.
    struct stat info;
    if (fstat(fileno(f), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT32_MAX) {
        std::fclose(f);
        return nullptr;
    }
    std::fseek(f, 0, SEEK_END);
    long end = std::ftell(f);
    if (end < 0) end = 0;
    *length = static_cast<int32_t>(end);
    std::fseek(f, 0, SEEK_SET);
    char* data = static_cast<char*>(Spine_Malloc(static_cast<size_t>(end), __FILE__, __LINE__));
    size_t got = data && end > 0 ? std::fread(data, 1, static_cast<size_t>(end), f) : 0;
    // Mended: a file that shrank between the seek and the read left the tail
    // of the buffer unread; the length now counts only what was read.
    if (data && got < static_cast<size_t>(end)) *length = static_cast<int32_t>(got);
    std::fclose(f);
    return data;
}

float Spine_DefaultRandom() { return static_cast<float>(std::rand()) * 4.656613e-10f; }
float Spine_Random() { return s_Hooks.random(); }
float Spine_RandomRange(float min, float max) { return min + (max - min) * Spine_Random(); }

float Spine_RandomTriangularWithMode(float min, float max, float mode) {
    float u = Spine_Random();
    float d = max - min;
    if (u <= (mode - min) / d) return min + std::sqrt(u * d * (mode - min));
    return max - std::sqrt(d * (1 - u) * (max - mode));
}

float Spine_RandomTriangular(float min, float max) {
    return Spine_RandomTriangularWithMode(min, max, (min + max) * 0.5f);
}

float Spine_Interpolate(SpineCurveFunction curve, float start, float end, float a) {
    return start + (end - start) * curve(a);
}

float Spine_Pow2InOut(float a) {
    if (a <= 0.5f) {
        double t = static_cast<double>(a) * 2.0;
        return static_cast<float>(t * t * 0.5);
    }
    double t = (static_cast<double>(a) - 1.0) * 2.0;
    return static_cast<float>(t * t * -0.5 + 1.0);
}

float Spine_Pow2Out(float a) {
    double t = static_cast<double>(a) - 1.0;
    return static_cast<float>(1.0 - t * t);
}

char* Spine_CopyString(const char* text, const char* file, int line) {
    size_t n = std::strlen(text);
    char* copy = static_cast<char*>(Spine_Malloc(n + 1, file, line));
    std::memcpy(copy, text, n + 1);
    return copy;
}
