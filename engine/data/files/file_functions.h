// The reset of the file family's own state (its registrar,
// InitFileFunctions, lives in engine/builtins/file_registrar.h).
#pragma once

// Frees the current INI document without writing it and ends any file
// search: the state of the family at shut-down and between tests.
void FileFunctions_Reset();
