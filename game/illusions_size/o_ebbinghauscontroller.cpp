// o_ebbinghauscontroller: the Ebbinghaus puzzle's controller. Its User
// Event 0 gives each figure its surround (small and close, or large and
// far), its place after a win and, for the faker, an inner disc that
// really differs; with the circle-count distraction on, its Step now and
// then adds or removes one outer circle of a random figure.
#include "game/identity/identity.h"
#include "game/library/motion.h"
#include "game/library/game_constants.h"

using gs::Val;

GS_EVENT(o_ebbinghauscontroller, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_ebbinghauscontroller, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::illusioninstance) = obj::o_ebbinghaus;
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 1, 14);
    F.script(krl_Script_set_bg_color, F.script(krl_Script_cl_subtlebg));
}

// Shapes the figure in ins (at position i): the first five glide down and
// right after a win, those from the eleventh on up and left, the others
// back to their start x.
GS_EVENT(o_ebbinghauscontroller, User, 0) {
    const Val ins = F.me(v::ins);
    auto fig = F.on(ins);
    fig.set(v::wontargety, fig.get(bv::y));
    if (F.me(v::i) < 5) {
        fig.set(v::wontargetx, fig.get(bv::xstart) + Val(32));
        fig.set(v::wontargety, fig.get(bv::ystart) + Val(120));
    }
    if (F.me(v::i) > 9) {
        fig.set(v::wontargetx, fig.get(bv::xstart) - Val(32));
        fig.set(v::wontargety, fig.get(bv::ystart) - Val(120));
    }
    const bool large = fig.get(v::outcirclemode) == 1;
    if (large) {
        fig.set(v::outerr, 35);
        fig.set(v::dist, 80);
    } else {
        fig.set(v::outerr, 10);
        fig.set(v::dist, 48);
        fig.set(v::circles, 10);
    }
    if (F.me(v::faker)) {
        // A large surround makes the disc look smaller: the faker's is
        // larger there, and smaller among the small surrounds.
        const Val change = large ? Val(3) * F.g(v::diffmultiplier) : Val(-4) * F.g(v::diffmultiplier);
        fig.set(v::r, fig.get(v::r) + change);
    }
}

GS_EVENT(o_ebbinghauscontroller, Step, 0) {
    F.call(bi::event_inherited);
    if (!F.script(krl_Script_difficulty, 5) || F.g(v::won)) return;
    const Val target = F.script(krl_Script_schoose_object, 80, F.me(v::illusioninstance));
    if (target == gk::noone) return;
    for (auto _ : F.with(target)) {
        if (F.me(v::accusedstate) == 1) break;
        const Val circles = F.me(v::circles);
        const Val nc = F.call(bi::clamp, circles + F.script(krl_Script_schoose, -1, 0, 1), 6, 11);
        if (nc != circles) {
            // Each added circle is smaller and nearer: 6 circles of 35 at 80
            // and 10 of 10 at 48 are the two surrounds.
            F.me(v::outerr) -= (nc - circles) * Val(6.25);
            F.me(v::dist) -= Val(8) * (nc - circles);
            F.me(v::circles) = nc;
            F.me(v::angoff) += F.script(krl_Script_srandom, 90);
            F.me(v::outeralph) = 0.4;
        }
    }
}
