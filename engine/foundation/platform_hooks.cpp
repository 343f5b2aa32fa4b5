#include "engine/foundation/platform_hooks.h"

#include <cstdlib>
#include <cstring>

#include "engine/foundation/memory_manager.h"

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

char* Env_GetVariable(const char* name) {
    if (name == nullptr) return nullptr;
    const char* value = std::getenv(name);
    if (value == nullptr) return nullptr;
    size_t n = std::strlen(value);
    char* copy = static_cast<char*>(MM_ALLOC(n + 1));
    std::memcpy(copy, value, n + 1);
    return copy;
}

char* Platform_GetTempDirectory() { return nullptr; }
