// Input query scripts of the library (code/library_b.def).
#include "game/identity/identity.h"

using gs::Val;

// btn_released(code): 1 when the gamepad button of that code was down in
// the previous step and is not down now.
GS_SCRIPT(btn_released) {
    const Val index = -F.arg(0);
    if (F.g(v::buttonspressed)[index] == 1) return F.ret(0);
    if (F.g(v::prevbuttonspressed)[index] == 1) return F.ret(1);
    return F.ret(0);
}
