// Stand-ins (code/library_a_pending.def) for scripts other parts of the
// library own and part A calls, written after their descriptions: they go
// when the owners' scripts land.
#include "game/identity/identity.h"

// () -> 1 while the automated tester exists, else 0.
GS_SCRIPT(is_autoplaying) { return F.ret(F.call(bi::instance_exists, obj::o_autoQA)); }
