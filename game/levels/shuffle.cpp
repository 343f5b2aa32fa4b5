// The shuffle level choice: the next level of a Shuffle or Ultimate Shuffle
// run, drawn from the seeded sequence among the levels the player has won a
// difficulty of (or every level, with unlock-all).
#include "game/identity/identity.h"

using gs::Val;

namespace {

constexpr int32_t kShufflePool[] = {8, 7, 9, 5, 6, 10, 11, 14, 13, 12};
constexpr int32_t kUltimatePool[] = {8, 7, 9, 5, 6, 10, 11, 14, 13, 12, 16, 17, 18, 19, 20, 21, 22, 23};

template <size_t N>
Val Pool(gs::Frame& F, const int32_t (&ids)[N]) {
    Val a = F.call(bi::array_create, 0);
    int32_t n = 0;
    for (int32_t id : ids) a.at(n++) = id;
    return a;
}

}  // namespace

// (kind) -> a level id of the pool (24: Ultimate Shuffle), or 0 when none
// takes part.
GS_SCRIPT(chooseshufflelevel) {
    Val kind = F.arg(0);
    Val levels = F.call(bi::array_create, 0);
    Val pool = Pool(F, kShufflePool);
    if (kind == Val(rm::UltimateShuffle)) pool = Pool(F, kUltimatePool);
    if (F.g(v::set_unlock_all)) {
        levels = pool;
    } else {
        for (Val i = 0; i != F.call(bi::array_length_1d, pool); i += 1) {
            Val id = pool[i];
            if (F.g(v::completed)[id] == Val(-2) && F.g(v::progress)[id] < F.g(v::pointstowin)) continue;
            levels = F.script(krl_Script_array_push, levels, id);
        }
    }
    if (F.call(bi::array_length_1d, levels) == Val(0)) return F.ret(0);
    Val r = levels[F.script(krl_Script_array_randomindex, levels)];
    if (r == F.me(bv::room)) r = levels[F.script(krl_Script_array_randomindex, levels)];
    return F.ret(r);
}
