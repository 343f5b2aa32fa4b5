// The game's identity lists (game/identity/*.def) compiled into gamepack.
#include "tools/gamepack/sources/identity.h"

namespace gamepack::src {

// The macros are defined before identity_lists.inc is included so that text inside that file sees
// them; GP_IDENTITY_FUNCTION names GameIdentityLists, which identity.h declares.
#define GP_IDENTITY_FUNCTION GameIdentityLists
// Equals the default folder of IdentityLists, which Identity::ListFile puts before each list file
// name in messages.
#define GP_LISTS_FOLDER "game/identity"
#define GP_OBJECTS_DEF "game/identity/objects.def"
#define GP_ROOMS_DEF "game/identity/rooms.def"
#define GP_SPRITES_DEF "game/identity/sprites.def"
#define GP_SOUNDS_DEF "game/identity/sounds.def"
#define GP_FONTS_DEF "game/identity/fonts.def"
#define GP_SHADERS_DEF "game/identity/shaders.def"
#define GP_PATHS_DEF "game/identity/paths.def"
#define GP_LAYERS_DEF "game/identity/layers.def"
#define GP_FUNCTIONS_DEF "game/identity/functions.def"
#define GP_VARIABLES_DEF "game/identity/variables.def"
#define GP_BUILTIN_VARIABLES_DEF "game/identity/builtin_variables.def"
#define GP_BUILTINS_DEF "game/identity/builtins.def"
#include "tools/gamepack/sources/identity_lists.inc"

}  // namespace gamepack::src
