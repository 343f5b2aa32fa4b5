/*
 * Resets the file family by discarding the unsaved INI document and ending any search.
 */
#include "engine/data/files/file_functions.h"

#include "engine/data/file_system_builtins.h"
#include "engine/data/ini_builtins.h"

void FileFunctions_Reset() {
    Ini_Discard();
    FileFind_Close();
}
