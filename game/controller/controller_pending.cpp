// Stand-ins (code/controller.def) for scripts of the puzzle core, the level
// flow and the menus that the controller calls, written after their
// descriptions: each goes when its owner's list lands.
#include "game/identity/identity.h"

using gs::Val;

// Level flow: the level table. Every level room is in the list with three
// difficulties, not yet completed; the two shuffle rooms have five.
GS_SCRIPT(initvalues) {
    F.g(v::illusionlist) = 0;
    F.g(v::difficulties) = 0;
    F.g(v::completed) = 0;
    F.g(v::progress) = 0;
    Val n = 0;
    for (Val r = rm::Tutorial; r <= rm::UltimateShuffle; ++r) {
        if (r == rm::Shuffle || r == rm::UltimateShuffle) {
            F.g(v::difficulties).at(r) = 5;
            continue;
        }
        F.g(v::illusionlist).at(n) = r;
        n += 1;
        F.g(v::difficulties).at(r) = 3;
        F.g(v::completed).at(r) = -2;
        F.g(v::progress).at(r) = 0;
    }
}

// Level flow: difficulties completed over all levels (a level not completed
// counts its whole difficulties of progress, at most all of them).
GS_SCRIPT(countcompleteddifficulties) {
    Val count = 0;
    const Val list = F.g(v::illusionlist);
    for (Val i = 0; i < F.call(bi::array_length_1d, list); ++i) {
        const Val room = list[i];
        if (F.g(v::completed)[room] == -2)
            count += gs::min(F, F.call(bi::floor, F.g(v::progress)[room] / F.g(v::pointstowin)),
                             F.g(v::difficulties)[room]);
        else
            count += F.g(v::difficulties)[room];
    }
    return F.ret(count);
}

// Level flow: the next shuffle level (here the first level room).
GS_SCRIPT(chooseshufflelevel) { return F.ret(F.g(v::illusionlist)[0]); }
