// savescore(room): writes the standing in the current puzzle into the
// level table's progress: (level - 1) * pointstowin + points, in the
// shuffle room's entry during shuffle play. Nothing while the tester plays.
#include "game/identity/identity.h"

using gs::Val;

GS_SCRIPT(savescore) {
    if (F.script(krl_Script_is_autoplaying)) return;
    Val target = F.arg(0);
    if (F.g(v::shufflemode)) target = F.g(v::shuffletype);
    F.g(v::progress).at(target) = (F.g(v::level) - 1) * F.g(v::pointstowin) + F.g(v::points);
}
