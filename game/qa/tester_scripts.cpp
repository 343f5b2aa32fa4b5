// The tester's scripts: whether a run is on, and the distraction flags of
// each of a puzzle's 32 stages.
#include "game/identity/identity.h"

using gs::Val;

namespace {

// Stage n's five distraction flags, entry 0 first: none; each single flag;
// each pair; each triple (the complement of the pair ten rows earlier); all
// five; all but one. Every combination once.
constexpr int8_t kStageFlags[32][5] = {
    {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1},
    {1, 1, 0, 0, 0}, {1, 0, 1, 0, 0}, {1, 0, 0, 1, 0}, {1, 0, 0, 0, 1}, {0, 1, 1, 0, 0}, {0, 1, 0, 1, 0},
    {0, 1, 0, 0, 1}, {0, 0, 1, 1, 0}, {0, 0, 1, 0, 1}, {0, 0, 0, 1, 1}, {0, 0, 1, 1, 1}, {0, 1, 0, 1, 1},
    {0, 1, 1, 0, 1}, {0, 1, 1, 1, 0}, {1, 0, 0, 1, 1}, {1, 0, 1, 0, 1}, {1, 0, 1, 1, 0}, {1, 1, 0, 0, 1},
    {1, 1, 0, 1, 0}, {1, 1, 1, 0, 0}, {1, 1, 1, 1, 1}, {0, 1, 1, 1, 1}, {1, 0, 1, 1, 1}, {1, 1, 0, 1, 1},
    {1, 1, 1, 0, 1}, {1, 1, 1, 1, 0},
};

}  // namespace

// () -> 1 while an automated tester exists, else 0.
GS_SCRIPT(is_autoplaying) { return F.ret(F.call(bi::instance_exists, obj::o_autoQA)); }

// (stage) -> a new array of the stage's five distraction flags, or the
// real 0 for anything but a stage from 0 to 31.
GS_SCRIPT(lazybitshift) {
    const Val n = F.arg(0);
    for (int32_t row = 0; row < 32; ++row) {
        if (n != Val(row)) continue;
        Val flags = F.call(bi::array_create, 5);
        for (int32_t i = 0; i < 5; ++i) flags.at(i) = kStageFlags[row][i];
        return F.ret(flags);
    }
    return F.ret(0);
}
