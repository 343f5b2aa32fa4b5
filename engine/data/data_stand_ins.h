// Stand-ins for the file and buffer calls of shut-down and their builtin
// families until files and buffers are built. Each keeps its real name and is
// a plain definition: when the real one is built, delete the stand-in (the
// linker reports the duplicate otherwise).
#pragma once

#include <cstdint>

// Closes every file the game left open.
void File_CloseAll();
// Frees every byte buffer.
void Buffer_FreeAll();
void InitFileFunctions();
void InitBufferFunctions();
// How many entries of the resource table are in use (resource report); none yet.
int32_t Buffer_CountUsed();
