#include "engine/data/file_functions.h"

#define STAND_IN

STAND_IN void FileHandles_RegisterBuiltins() {}
