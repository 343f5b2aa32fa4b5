// Progress and unlocks: the total of beaten difficulties, and whether
// endless mode is open.
#include "game/identity/identity.h"

// () -> the number of difficulties beaten over every level of the list.
GS_SCRIPT(countcompleteddifficulties) {
    gs::Val total = 0;
    for (gs::Val i = 0; i != F.call(bi::array_length_1d, F.g(v::illusionlist)); i += 1) {
        gs::Val k = F.g(v::illusionlist)[i];
        if (F.g(v::completed)[k] == gs::Val(-2)) {
            total += gs::min(F, F.g(v::difficulties)[k],
                             F.call(bi::floor, F.g(v::progress)[k] / F.g(v::pointstowin)));
        } else {
            total += F.g(v::difficulties)[k];
        }
    }
    return F.ret(total);
}

// () -> 1 once endless mode is unlocked, else 0.
GS_SCRIPT(endlessUnlocked) {
    gs::Val result = gs::b(F.script(krl_Script_countcompleteddifficulties) >= F.g(v::endlessunlocked));
    if (F.g(v::set_unlock_all)) result = 1;
    return F.ret(result);
}
