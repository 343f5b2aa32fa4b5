// Stand-in (code/library_a_pending.def) for the automated tester's own
// script, which the library calls, written after its description: it goes
// when the tester's scripts land.
#include "game/identity/identity.h"

// () -> 1 while the automated tester exists, else 0.
GS_SCRIPT(is_autoplaying) { return F.ret(F.call(bi::instance_exists, obj::o_autoQA)); }
