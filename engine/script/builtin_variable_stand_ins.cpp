// Stand-ins for the registrars of the instance and global built-in variables
// until those tables are built: the table starts empty. Each keeps its real
// name and is a plain definition: when the real one is built, delete the
// stand-in (the linker reports the duplicate otherwise).
#include "engine/script/builtin_variables.h"

void Variable_RegisterInstanceBuiltins() {}
void Variable_RegisterGlobalBuiltins() {}
