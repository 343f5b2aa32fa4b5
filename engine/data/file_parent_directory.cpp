/*
 * Copies the path into a 2048-byte buffer, cutting it short past 2047 characters, and ends it at
 * its last separator.
 */
#include "engine/data/file_parent_directory.h"

#include <cstring>

#include "engine/foundation/file_locations.h"

void File_EnsureParentDirectory(const char* path) {
    if (path == nullptr) return;
    char buffer[2048];
    std::strncpy(buffer, path, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    char* cut = std::strrchr(buffer, '\\');
    // A backslash wins over any slash: for "a/b\c" the cut falls at the backslash, and "a/b" is
    // created.
    if (cut == nullptr) cut = std::strrchr(buffer, '/');
    if (cut == nullptr) return;
    *cut = '\0';
    Directory_CreatePath(buffer);
}
