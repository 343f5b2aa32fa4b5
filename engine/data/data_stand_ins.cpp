#include "engine/data/buffer.h"
#include "engine/data/file_handles.h"

#define STAND_IN

// Until the file family's registrar is built, only the file-handle builtins
// are registered.
STAND_IN void InitFileFunctions() {
    FileHandles_Reset();
    FileHandles_RegisterBuiltins();
}
