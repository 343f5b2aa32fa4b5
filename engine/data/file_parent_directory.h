// Folder creation on the way to a file about to be written.
#pragma once

// Creates the folder chain of the part of path before its last '\' or, when
// it has none, its last '/'. A path without either separator creates nothing.
// Relative paths count from the working directory.
void File_EnsureParentDirectory(const char* path);
