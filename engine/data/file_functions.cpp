/*
 * InitFileFunctions first resets the handle tables, discarding any open files, then registers each
 * builtin group; FileFunctions_Reset clears only the INI and file-search state.
 */
#include "engine/data/file_functions.h"

#include "engine/data/buffer.h"
#include "engine/data/csv_reader.h"
#include "engine/data/file_handles.h"
#include "engine/data/file_system_builtins.h"
#include "engine/data/ini_builtins.h"
#include "engine/data/json_conversion.h"
#include "engine/data/unzip.h"

void InitFileFunctions() {
    FileHandles_Reset();
    FileHandles_RegisterBuiltins();
    FileSystem_RegisterBuiltins();
    IniBuiltins_Register();
    JsonBuiltins_Register();
    ZipBuiltins_Register();
    CsvBuiltins_Register();
}

void FileFunctions_Reset() {
    Ini_Discard();
    FileFind_Close();
}
