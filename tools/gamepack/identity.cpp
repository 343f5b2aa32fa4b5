/*
 * Builds each identity list once, on its first call, as a function-local static. Function names
 * come from the game's code table. Variable and builtin names come from stringising the .def
 * entries through X-macros.
 */
#include "tools/gamepack/identity.h"

#include "game/identity/code_tables.h"

namespace gamepack {

const std::vector<IdentityFunction>& Identity_Functions() {
    static const std::vector<IdentityFunction> list = [] {
        std::vector<IdentityFunction> functions;
        // The table ends at the first entry whose name is null; scriptForm records whether that
        // entry's form is Script.
        for (const gs::CodeFunctionInfo* f = game_code::kCodeFunctions; f->name; ++f)
            functions.push_back({f->name, f->form == gs::CodeForm::Script});
        return functions;
    }();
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
#define BUILTIN_NAMED(ident, text) text,
#include "game/identity/builtins.def"
#undef BUILTIN
#undef BUILTIN_NAMED
    };
    return list;
}

}  // namespace gamepack
