// Extension packages: the game data's description of native code the game
// may call. The EXTN chunk lists packages; a package holds files; a file
// names a native library, its initialisation and finalisation functions and
// the functions scripts call, each by name and id (script-visible as
// 500000 + id), bound through the native call layer (external_call.h) while
// the game is prepared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptValue;

// The name of the package the runner keeps for itself: a package of that
// name in the game data is dropped when the game is prepared.
constexpr const char* kReservedExtensionPackage = "DrovanGames";
constexpr int32_t kExtensionMaxArgumentTypes = 16;

struct CExtensionFunction {
    std::string name;          // the name scripts use
    std::string externalName;  // the symbol looked up in the library
    bool hasExternalName = false;
    int32_t kind = 0;  // 12: call type 0, any other value call type 1
    int32_t id = 0;
    int32_t argumentCount = -1;
    int32_t argumentTypes[kExtensionMaxArgumentTypes] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    int32_t returnType = 2;  // 1 string, any other value real
};

struct CExtensionFile {
    std::string fileName;  // the library's file name as the game data gives it
    bool hasFileName = false;
    int32_t kind = 0;           // stored, never consulted
    std::string initFunction;   // empty: none
    std::string finalFunction;  // empty: none
    std::vector<CExtensionFunction> functions;
};

struct CExtensionPackage {
    std::string name;
    bool hasName = false;  // a package without a name is never the reserved one
    std::string secondText, thirdText;  // kept, not used
    std::vector<CExtensionFile> files;

    // The first function of that exact name across the files, or null.
    const CExtensionFunction* FindFunction(const char* functionName) const;
};

// Reads the "EXTN" chunk into the package list (a slot per package record;
// an offset of 0 leaves its slot empty). False, leaving the list empty, when
// a count or offset points outside the chunk or a text outside the image.
bool Extension_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);

// Drops the reserved package and binds every function to its native entry
// point. Always true: a function whose binding failed stays callable and
// answers real 0.
bool Extension_Prepare();

// Runs each file's initialisation (game start) or finalisation (game end)
// function, packages and files in order: a script of that name when there is
// one, else the package's function of that name. False after reporting a
// function that cannot be found or a script that failed; the game then ends.
bool Extension_RunInitFunctions();
bool Extension_RunFinalFunctions();

// Calls extension function `id` (the script-visible id minus 500000): true
// when a function has that id, with the result set; false, the result
// untouched, otherwise.
bool Extension_CallById(int32_t id, int32_t argumentCount, ScriptValue* arguments, ScriptValue* result);

// The id of the first function of that name in package, file and function
// order; a negative id does not end the search. -1 when none.
int32_t Extension_FindFunction(const char* name);

// The argument count of function `id`; -100 when no function has it.
int32_t Extension_GetArgCount(int32_t id);

// The package list for inspection: its slot count and slot `index` (null for
// an empty slot or an index outside the list).
int32_t Extension_PackageCount();
const CExtensionPackage* Extension_Package(int32_t index);

// Empties the package list and the id tables (the restart loop and tests).
void Extension_FreeAll();
