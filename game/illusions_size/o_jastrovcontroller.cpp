// o_jastrovcontroller: the Jastrow puzzle's controller. It names the band
// figures, lets more of them be the faker as the points grow, makes the
// faker's arcs longer and gives every figure its place in the column the
// figures line up in once the puzzle is won.
#include "game/identity/identity.h"
#include "game/library/motion.h"

using gs::Val;

GS_EVENT(o_jastrovcontroller, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_jastrovcontroller, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::illusioninstance) = obj::o_jastrovobject;
    F.script(krl_Script_set_bg_color, F.script(krl_Script_cl_subtlebg));
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 1, 8);
}

// Shapes the figure in ins (at position i): the faker's arcs grow by
// 10 x the multiplier; after a win the figures stand in one column, 75
// pixels apart in the order they were found.
GS_EVENT(o_jastrovcontroller, User, 0) {
    const Val ins = F.me(v::ins);
    if (F.me(v::faker)) {
        for (auto _ : F.with(ins)) F.me(v::fakeroffset) = Val(10) * F.g(v::diffmultiplier);
    }
    const auto fig = F.on(ins);
    fig.set(v::wontargetx, 425);
    fig.set(v::wontargety, Val(70) + Val(75) * F.me(v::i));
}
