// The file builtins, registered family by family; these calls fix the order
// the families come in.
#include "engine/builtins/file_registrar.h"

#include "engine/data/csv_reader.h"
#include "engine/data/file_handles.h"
#include "engine/data/file_system_builtins.h"
#include "engine/data/ini_builtins.h"
#include "engine/data/json_conversion.h"
#include "engine/data/unzip.h"
#include "engine/net/http_request.h"

void InitFileFunctions() {
    FileHandles_Reset();
    FileHandles_RegisterBuiltins();
    FileSystem_RegisterBuiltins();
    IniBuiltins_Register();
    HttpBuiltins_Register();
    JsonBuiltins_Register();
    ZipBuiltins_Register();
    CsvBuiltins_Register();
}
