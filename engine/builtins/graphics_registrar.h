// The registrar of the graphics builtins: the display and window builtins
// and the drawing families, in the order the builtin table lists them.
#pragma once

void InitGraphicsFunctions();
