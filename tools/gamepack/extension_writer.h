// Writer of the extension chunk ("EXTN"): packages of native library files
// and the functions scripts call in them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/gamepack/form_writer.h"

namespace gamepack {

struct ExtensionFunctionDesc {
    bool present = true;  // false: a record offset of 0
    std::optional<std::string> name;
    int32_t id = 0;
    int32_t kind = 12;       // 12 cdecl (call type 0), any other value stdcall (call type 1)
    int32_t returnType = 2;  // 1 string, 2 real
    std::optional<std::string> externalName;
    std::vector<int32_t> argumentTypes;  // 1 string, 2 real; the count is their number
    // When set, the argument count written instead of argumentTypes.size()
    // (the types written stay argumentTypes).
    std::optional<int32_t> argumentCount;
};

struct ExtensionFileDesc {
    bool present = true;  // false: a record offset of 0
    std::optional<std::string> fileName;
    std::optional<std::string> initFunction;
    std::optional<std::string> finalFunction;
    int32_t kind = 1;
    std::vector<ExtensionFunctionDesc> functions;
};

struct ExtensionPackageDesc {
    bool present = true;  // false: a record offset of 0
    std::optional<std::string> name;
    std::optional<std::string> secondText;
    std::optional<std::string> thirdText;
    std::vector<ExtensionFileDesc> files;
};

// {count, package offsets}, each package {name, second text, third text,
// file count, file offsets}, each file {file name, final function, init
// function, kind, function count, function offsets}, each function {name,
// id, kind, return type, external name, argument count, argument types}.
// Texts that are not set are written as offset 0.
void WriteEXTN(FormWriter& w, const std::vector<ExtensionPackageDesc>& packages);

}  // namespace gamepack
