// obj_ball (the frame benchmark's bouncing scene).
#include "tests/fixture_game/identity/identity.h"

// A speed from the instance's id, so every run moves the same way.
GS_EVENT(obj_ball, Create, 0) {
    const gs::Val k = F.me(bv::id) % 97;
    F.me(bv::hspeed) = k % 7 - 3 + 0.5;
    F.me(bv::vspeed) = k % 5 - 2 + 0.5;
}

// Turns back at the room's edges.
GS_EVENT(obj_ball, Step, 0) {
    const gs::Val x = F.me(bv::x), y = F.me(bv::y);
    const gs::Val hspeed = F.me(bv::hspeed), vspeed = F.me(bv::vspeed);
    if ((x < 0 && hspeed < 0) || (x > F.me(bv::room_width) && hspeed > 0)) F.me(bv::hspeed) = -hspeed;
    if ((y < 0 && vspeed < 0) || (y > F.me(bv::room_height) && vspeed > 0)) F.me(bv::vspeed) = -vspeed;
}
