// The file-system part of the file family: finding files by a mask, copy and
// rename, directories, file names, programs, the command-line parameters and
// environment variables.
#pragma once

#include <cstdint>

void FileSystem_RegisterBuiltins();

// The runner's command-line parameters (quotes removed), which the runner
// hands over with its providers; until then there are none.
struct ParameterSource {
    int32_t (*count)();
    const char* (*parameter)(int32_t index);  // null outside 0 .. count - 1
};
void FileSystem_SetParameterSource(const ParameterSource& source);

// Direct entries for compiled scripts: the parameter count, and a new
// memory-manager copy of a parameter's text (null outside the range).
int32_t Parameter_Count();
char* Parameter_String(int32_t index);

// Ends an active search of file_find_first and frees its list.
void FileFind_Close();
