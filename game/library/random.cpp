// Seeded random numbers (code/library_b.def). Every random decision of a
// puzzle reads the next value of the precomputed list global.randomlist at
// the movable position global.randompointer, so putting the position back
// replays a puzzle exactly. Each wrapper and chooser call uses up exactly
// one value.
#include "game/identity/identity.h"
#include "game/library/game_constants.h"

using gs::Val;

// The next value of the list: the position moves on by one and wraps to 0
// at the list's count (read at the moment of the call), so a fresh position
// 0 reads position 1 first.
GS_SCRIPT(srand) {
    ++F.g(v::randompointer);
    if (F.g(v::randompointer) >= F.call(bi::ds_list_size, F.g(v::randomlist))) F.g(v::randompointer) = 0;
    return F.ret(F.call(bi::ds_list_find_value, F.g(v::randomlist), F.g(v::randompointer)));
}

// randbase(kind, a [, b]): kind 0 a real, any other kind a whole number.
// With two arguments the range is [0, a) (real: u * a, unordered) or 0 to a;
// with three or more it is from min(a, b) to max(a, b). The bounds are not
// rounded: floor(u * (hi - lo + 1)) + lo.
GS_SCRIPT(randbase) {
    const Val u = F.script(krl_Script_srand);
    if (F.arg(0) == 0) {
        if (F.argc() == 2) return F.ret(u * F.arg(1));
        const Val lo = gs::min(F, F.arg(1), F.arg(2));
        const Val hi = gs::max(F, F.arg(1), F.arg(2));
        return F.ret(lo + u * gs::abs(F, hi - lo));
    }
    Val lo = 0;
    Val hi = 0;
    if (F.argc() == 2) {
        hi = F.arg(1);
    } else {
        lo = gs::min(F, F.arg(1), F.arg(2));
        hi = gs::max(F, F.arg(1), F.arg(2));
    }
    return F.ret(F.call(bi::floor, u * ((hi - lo) + 1)) + lo);
}

// The four wrappers pass their own arguments on without looking at the count.
GS_SCRIPT(srandom) { return F.ret(F.script(krl_Script_randbase, 0, F.arg(0))); }
GS_SCRIPT(srandom_range) { return F.ret(F.script(krl_Script_randbase, 0, F.arg(0), F.arg(1))); }
GS_SCRIPT(sirandom) { return F.ret(F.script(krl_Script_randbase, 1, F.arg(0))); }
GS_SCRIPT(sirandom_range) { return F.ret(F.script(krl_Script_randbase, 1, F.arg(0), F.arg(1))); }

// One of its arguments (a copy, of whatever kind): floor(u * count).
GS_SCRIPT(schoose) {
    const int32_t count = F.argc();
    Val choices = F.call(bi::array_create, count);
    for (int32_t i = 0; i < count; ++i) choices.at(i) = F.arg(i);
    const Val index = F.script(krl_Script_sirandom, F.call(bi::array_length_1d, choices) - 1);
    return F.ret(choices[index]);
}

// schoose_object(n, object): the k-th instance of the object (k drawn from
// 0 to n) in the engine's instance order, or noone when k is not below the
// number of instances.
GS_SCRIPT(schoose_object) {
    const Val k = F.script(krl_Script_sirandom, F.arg(0));
    for (Val i = 0; i != F.call(bi::instance_number, F.arg(1)); ++i) {
        if (k == i) return F.ret(F.call(bi::instance_find, F.arg(1), i));
    }
    return F.ret(gk::noone);
}
