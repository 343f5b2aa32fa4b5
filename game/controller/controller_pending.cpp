// Stand-ins (code/controller.def) for scripts of the puzzle core, the level
// flow and the menus that the controller calls, written after their
// descriptions: each goes when its owner's list lands.
#include "game/identity/identity.h"
