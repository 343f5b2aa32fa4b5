// Input queries (code/library_a.def): whether any action but back passes a
// check, and whether one gamepad button was let go this step.
#include "game/identity/identity.h"

// ([mode]) -> 1 when key_check passes in that mode (0 held, the default; 1
// pressed; 2 released) for any of the actions 1, 3, 0, 2, 4 and 6, else 0.
// Action 5 (back) is left out.
GS_SCRIPT(anykey_check) {
    gs::Val mode = 0;
    if (F.argc() >= 1) mode = F.arg(0);
    constexpr int32_t kActions[] = {1, 3, 0, 2, 4, 6};
    for (const int32_t action : kActions) {
        if (F.script(krl_Script_key_check, action, mode)) return F.ret(1);
    }
    return F.ret(0);
}

// (code) -> 1 when the button of that (negative) code was down the step
// before and is not down now, else 0.
GS_SCRIPT(btn_released) {
    const gs::Index k(-F.arg(0));
    if (F.g(v::buttonspressed)[k] == 1) return F.ret(0);
    if (F.g(v::prevbuttonspressed)[k] == 1) return F.ret(1);
    return F.ret(0);
}
