// o_difftoggler: the timed difficulty switcher. Every 180 to 300 steps it
// switches one of the puzzle's difficulty flags on or off, so that a harder
// variant shows or hides while the player looks; it never leaves all flags
// off, and it stops for good once the puzzle is won. It has no look of its
// own; the puzzle's objects draw what their flags say.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_difftoggler, PreCreate, 0) { F.call(bi::event_inherited); }

// The first switch after 120 to 180 steps.
GS_EVENT(o_difftoggler, Create, 0) {
    F.me(bv::alarm, 0) = F.call(bi::round, F.script(krl_Script_srandom_range, 120, 180));
}

// One flag of the room's difficulties (flag n is difficulty n + 2, so the
// flags 0 to d - 2), flipped back when it was the last one on.
GS_EVENT(o_difftoggler, Alarm, 0) {
    if (F.g(v::won)) return;
    const Val d = F.g(v::difficulties)[F.me(bv::room)];
    // Mended: a room of fewer than two difficulties has no flag to switch,
    // and the index drawn from srandom(d - 1) could fall below 0.
    if (d >= 2) {
        const Val n = F.call(bi::floor, F.script(krl_Script_srandom, d - Val(1)));
        F.call(bi::show_debug_message, "Switching distraction " + F.call(bi::string, n));
        F.g(v::distractions).at(n) = gs::b(!F.g(v::distractions)[n]);
        bool anyOn = false;
        for (int32_t i = 0; i < 5; ++i)
            if (F.g(v::distractions)[i]) anyOn = true;
        if (!anyOn) F.g(v::distractions).at(n) = gs::b(!F.g(v::distractions)[n]);
    }
    F.me(bv::alarm, 0) = F.call(bi::round, F.script(krl_Script_srandom_range, 180, 300));
}
