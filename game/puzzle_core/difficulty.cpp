// The difficulty flags (global distractions, five entries: entry k is
// difficulty k + 2): the query, clearing them, and the pairs of the shuffle
// stages.
#include "game/identity/identity.h"

using gs::Val;

// difficulty(n): for 1, true when no flag is on; otherwise flag n - 2 as
// stored.
GS_SCRIPT(difficulty) {
    const Val n = F.arg(0);
    if (n == 1) {
        const Val flags = F.g(v::distractions);
        for (Val i = 0; i < F.call(bi::array_length_1d, flags); ++i)
            if (flags[i] == 1) return F.ret(gs::b(false));
        return F.ret(gs::b(true));
    }
    return F.ret(F.g(v::distractions)[n - 2]);
}

GS_SCRIPT(disable_distractions) {
    F.g(v::distractions) = 0;
    for (int32_t i = 0; i < 5; ++i) F.g(v::distractions).at(i) = 0;
}

// The two flags of each shuffle stage (global level); nothing in endless
// play, none from stage 6 on.
GS_SCRIPT(set_shuffle_distractions) {
    if (F.g(v::endlessmode)) return;
    const Val stage = F.g(v::level);
    F.script(krl_Script_disable_distractions);
    int32_t first = -1, second = -1;
    if (stage == 1) first = 0, second = 1;
    if (stage == 2) first = 1, second = 2;
    if (stage == 3) first = 0, second = 2;
    if (stage == 4) first = 2, second = 3;
    if (stage == 5) first = 0, second = 3;
    if (first < 0) return;
    F.g(v::distractions).at(first) = 1;
    F.g(v::distractions).at(second) = 1;
}
