// The file family's registrar (InitFileFunctions, declared with the buffer
// services) and what it calls of the parts built elsewhere.
#pragma once

// Empties the binary and text file tables and registers their builtins.
void FileHandles_RegisterBuiltins();

// Frees the current INI document without writing it and ends any file
// search: the state of the family at shut-down and between tests.
void FileFunctions_Reset();
