// The file builtins and their open files.
#pragma once

#include <cstdint>

// Closes every file the game left open.
void File_CloseAll();
