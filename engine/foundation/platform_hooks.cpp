/*
 * Gives the fixed do-nothing answers of the platform hooks here. It also provides two helpers that
 * build memory-manager texts: a copy of an environment variable, and a temporary file name that is
 * not yet used in the save area or the bundle.
 */
#include "engine/foundation/platform_hooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/random.h"

void Platform_Init() {}
void Platform_Shutdown() {}
void Platform_ReadOptions(IniFile*) {}
bool Platform_Execute(const char*, const char*, bool) { return false; }
bool Platform_ExecuteProgram(const char*, const char*, bool) { return false; }
void Platform_RemoveDirectory(const char*) {}
bool Platform_SwapVertexColours() { return false; }
void Platform_SetWindowMinWidth(int) {}
void Platform_SetWindowMaxWidth(int) {}
void Platform_SetWindowMinHeight(int) {}
void Platform_SetWindowMaxHeight(int) {}
bool Platform_IsSupported() { return true; }
int Platform_Stub0() { return 0; }
void Platform_Nop() {}

// The copy is the caller's to release with MM_FREE, and it does not change if the environment
// changes later.
char* Env_GetVariable(const char* name) {
    if (name == nullptr) return nullptr;
    const char* value = std::getenv(name);
    if (value == nullptr) return nullptr;
    size_t n = std::strlen(value);
    char* copy = static_cast<char*>(MM_ALLOC(n + 1));
    // n + 1 bytes carry the terminator along.
    std::memcpy(copy, value, n + 1);
    return copy;
}

char* Platform_GetTempDirectory() { return nullptr; }

char* Platform_GetUniqueTempName(const char* suffix) {
    char* directory = Platform_GetTempDirectory();
    char name[1024];
    char* result = nullptr;
    // Bounded, so a save area that somehow holds every number cannot hang the caller.
    for (int attempt = 0; attempt < 1000000 && result == nullptr; ++attempt) {
        // Each attempt draws from the shared random generator, so it advances the game's sequence.
        // snprintf cuts any name longer than 1023 characters.
        std::snprintf(name, sizeof name, "%s\\a%d%s", directory ? directory : "", Random_Int(100000),
                      suffix ? suffix : "");
        // A name already taken in either place is drawn again.
        if (LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name)) continue;
        size_t n = std::strlen(name);
        result = static_cast<char*>(MM_ALLOC(n + 1));
        std::memcpy(result, name, n + 1);
    }
    // The directory may be null, which Free ignores.
    MM_FREE(directory);
    return result;
}
