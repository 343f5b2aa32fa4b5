// The numbered file handles of scripts: binary files (file_bin_*) and text
// files (file_text_*), 31 of each, over whole-file buffers that reach the
// disk when closed; the one legacy file (file_open_read and companions) over
// a system file stream; and file_exists and file_delete.
#pragma once

#include <cstdint>

constexpr int32_t kFileHandleCount = 31;

// Registers the binary, text, legacy, existence and deletion builtins, in
// that order (the file family's registrar calls it).
void FileHandles_RegisterBuiltins();
// Empties both handle tables and closes the legacy file without writing
// anything back (start of a pass, and the tests' reset).
void FileHandles_Reset();
