#include "tools/gamepack/identity.h"

namespace gamepack {

const std::vector<IdentityFunction>& Identity_Functions() {
    static const std::vector<IdentityFunction> list = {
#define CODE_FUNCTION(name, form) {#name, std::string(#form) == "SCRIPT"},
#include "game/identity/functions.def"
#undef CODE_FUNCTION
    };
    return list;
}

const std::vector<std::string>& Identity_Variables() {
    static const std::vector<std::string> list = {
#define GAME_VARIABLE(name) #name,
#include "game/identity/variables.def"
#undef GAME_VARIABLE
    };
    return list;
}

const std::vector<std::string>& Identity_BuiltinVariables() {
    static const std::vector<std::string> list = {
#define BUILTIN_VARIABLE(name) #name,
#include "game/identity/builtin_variables.def"
#undef BUILTIN_VARIABLE
    };
    return list;
}

const std::vector<std::string>& Identity_Builtins() {
    static const std::vector<std::string> list = {
#define BUILTIN(name) #name,
#include "game/identity/builtins.def"
#undef BUILTIN
    };
    return list;
}

}  // namespace gamepack
