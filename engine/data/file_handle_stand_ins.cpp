/*
 * Registering the file-handle builtins and resetting their tables both do nothing here.
 */
#include "engine/data/file_handles.h"

#define STAND_IN

STAND_IN void FileHandles_RegisterBuiltins() {}
STAND_IN void FileHandles_Reset() {}
