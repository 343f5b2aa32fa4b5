// The game's identity lists (game/identity/*.def) as the packer sees them.
#pragma once

#include <string>
#include <vector>

namespace gamepack {

struct IdentityFunction {
    std::string name;
    bool scriptForm;
};

const std::vector<IdentityFunction>& Identity_Functions();   // code-index order
const std::vector<std::string>& Identity_Variables();        // slot order
const std::vector<std::string>& Identity_BuiltinVariables();
const std::vector<std::string>& Identity_Builtins();

}  // namespace gamepack
