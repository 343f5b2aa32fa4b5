// Endless mode: the switch that the two mode buttons and the level select's
// Tab action call.
#include "game/identity/identity.h"

// (on): endless play on or off; the button of the mode now on can no longer
// be pressed.
GS_SCRIPT(toggle_endless) {
    gs::Val on = F.arg(0);
    F.g(v::endlessmode) = on;
    for (auto _ : F.with(obj::o_normalmode)) F.me(v::i_cantbefaker) = gs::b(!on);
    for (auto _ : F.with(obj::o_endlessmode)) F.me(v::i_cantbefaker) = on;
    F.script(krl_Script_sound_pitch, snd::snd_mode, 0, F.call(bi::random_range, 0.7, 0.8));
    if (on) F.g(v::visitedendless) = 1;
}
