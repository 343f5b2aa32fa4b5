// o_enableshuffle: placed in the two shuffle rooms; starts the run and one
// step later enters its first level.
#include "game/identity/identity.h"

GS_EVENT(o_enableshuffle, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_enableshuffle, Create, 0) {
    F.g(v::shufflemode) = 1;
    F.g(v::shuffletype) = F.me(bv::room);
    F.g(v::level) = F.call(bi::floor, F.g(v::progress)[F.g(v::shuffletype)] / F.g(v::pointstowin)) + gs::Val(1);
    F.script(krl_Script_set_shuffle_distractions);
    F.me(bv::alarm, 0) = 1;
}

// With no level of the pool open the choice is 0, and the run goes to the
// first room.
GS_EVENT(o_enableshuffle, Alarm, 0) {
    F.call(bi::room_goto, F.script(krl_Script_chooseshufflelevel, F.me(bv::room)));
}
