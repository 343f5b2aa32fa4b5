// gamedata/extensions.json (optional): the extension packages of the EXTN
// chunk. No file, no chunk.
#include <filesystem>
#include <map>

#include "tools/gamepack/sources/json_source.h"
#include "tools/gamepack/sources/pack_context.h"

namespace gamepack::src {

namespace {

// The runner drops a package of this name when it prepares the game.
constexpr const char* kReservedPackage = "DrovanGames";
constexpr int32_t kMaxArguments = 16;
constexpr int32_t kMaxMixedArguments = 4;
// Scripts see function id n as 500000 + n, which must stay a 32-bit integer.
constexpr int64_t kLargestId = 2147483647LL - 500000;

// Only the word "string" maps to 1; every other word maps to 2, so this relies on callers limiting
// the word to "real" or "string".
int32_t TypeCode(const std::string& word) { return word == "string" ? 1 : 2; }

// Builds one function from its JSON object, whose key is the function name; the symbol name
// defaults to that key unless "external" gives a non-empty one.
ExtensionFunctionDesc ReadFunction(const std::string& name, const Value& value) {
    if (name.empty()) value.Fail("the function name is empty");
    Fields f = value.Object();
    ExtensionFunctionDesc d;
    d.name = name;
    // Capping the id at kLargestId keeps 500000 + id within 2147483647; for example, id 2147483647
    // - 500000 maps exactly to the 32-bit limit.
    d.id = f.RequiredInt("id", 0, kLargestId);
    d.externalName = name;
    if (std::optional<Value> external = f.Optional("external")) {
        d.externalName = external->String();
        if (d.externalName->empty()) external->Fail("the symbol name is empty");
    }
    // The default is cdecl, which stores kind 12; stdcall stores 11.
    d.kind = f.Word("call", "cdecl", {"cdecl", "stdcall"}) == "cdecl" ? 12 : 11;
    d.returnType = TypeCode(f.Word("returns", "real", {"real", "string"}));
    bool anyString = false;
    if (std::optional<Value> arguments = f.Optional("arguments")) {
        // A function takes up to kMaxArguments arguments, and each one records 2 for "real" or 1
        // for "string".
        for (const Value& a : arguments->Array(0, kMaxArguments)) {
            d.argumentTypes.push_back(TypeCode(a.Word({"real", "string"})));
            anyString = anyString || d.argumentTypes.back() == 1;
        }
        // The mixed limit applies only when some argument is a string: five reals pass, four
        // arguments with a string pass, and five arguments with one string fail.
        if (anyString && d.argumentTypes.size() > static_cast<size_t>(kMaxMixedArguments))
            arguments->Fail("a function of more than 4 arguments takes reals only");
    }
    f.Done();
    return d;
}

}  // namespace

// The names and ids maps are shared across every package and file, so a function name or id may
// appear only once in the whole file, and each stores the path of its first use for the error
// message.
void ReadExtensions(PackContext& c) {
    // When the file is absent, c.game.extensions is left as it was and no chunk is produced.
    if (!std::filesystem::exists(c.dir / "extensions.json")) return;
    const std::string shown = c.Shown("extensions.json");
    const JsonFile file = JsonFile::Load(c.dir / "extensions.json", shown);
    std::vector<ExtensionPackageDesc> packages;
    std::map<int32_t, std::string> ids;      // id -> the path of its function
    std::map<std::string, std::string> names;  // function name -> its path
    Fields all = file.Root().Object();
    for (auto& [packageName, packageValue] : all.All()) {
        // The check is an exact string comparison, so only the package name as written is refused.
        if (packageName == kReservedPackage)
            packageValue.Fail("the package name \"" + packageName + "\" is reserved (the runner drops it)");
        Fields p = packageValue.Object();
        ExtensionPackageDesc package;
        package.name = packageName;
        for (const Value& fileValue : p.Required("files").Array()) {
            Fields fl = fileValue.Object();
            ExtensionFileDesc ext;
            const Value library = fl.Required("file");
            ext.fileName = library.String();
            // The library name must be non-empty, while "init" and "final" are optional and taken
            // as given.
            if (ext.fileName->empty()) library.Fail("the library name is empty");
            if (std::optional<Value> init = fl.Optional("init")) ext.initFunction = init->String();
            if (std::optional<Value> final = fl.Optional("final")) ext.finalFunction = final->String();
            if (std::optional<Value> functions = fl.Optional("functions")) {
                Fields fs = functions->Object();
                for (auto& [functionName, functionValue] : fs.All()) {
                    ExtensionFunctionDesc d = ReadFunction(functionName, functionValue);
                    // The duplicate checks run after ReadFunction, so a function's own field
                    // errors are reported before a clash with another function.
                    if (!names.emplace(functionName, functionValue.Path()).second)
                        functionValue.Fail("the function name \"" + functionName + "\" is also used at " +
                                           names[functionName]);
                    if (!ids.emplace(d.id, functionValue.Path()).second)
                        functionValue.Fail("the id " + std::to_string(d.id) + " is also used at " + ids[d.id]);
                    ext.functions.push_back(std::move(d));
                }
            }
            fl.Done();
            package.files.push_back(std::move(ext));
        }
        p.Done();
        packages.push_back(std::move(package));
    }
    // The list is stored only after every package has been read.
    c.game.extensions = std::move(packages);
}

}  // namespace gamepack::src
