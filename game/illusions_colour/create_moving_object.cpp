// create_moving_object: starts one of the Hermann grid's travelling objects
// from a seeded edge of the room along a seeded grid line through the dots.
// The caller is the grid's controller, whose grid variables it reads.
#include "game/identity/identity.h"
#include "game/library/game_constants.h"

using gs::Val;

// (object, near, far, speed [, headstart [, xoffset [, yoffset]]]) -> 0.
// The object starts near pixels outside the left or top edge, or far
// outside the right or bottom one; a head start moves it that many steps
// along and brings its fade as much closer, to one step at the least. The
// offsets shift the vertical and the horizontal tracks.
GS_SCRIPT(create_moving_object) {
    const Val object = F.arg(0), near = F.arg(1), far = F.arg(2), speed = F.arg(3);
    const Val head = F.argc() >= 5 ? F.arg(4) : Val(0);
    const Val xoff = F.argc() >= 6 ? F.arg(5) : Val(0);
    const Val yoff = F.argc() >= 7 ? F.arg(6) : Val(0);
    const Val side = F.script(krl_Script_sirandom, 3);
    Val inst = gk::noone;
    if (side == 0 || side == 1) {
        const Val y = yoff + F.me(v::firstcolumn) +
                      F.script(krl_Script_sirandom, F.me(v::amountofcolumns) - Val(1)) * F.me(v::spacebetween);
        const Val x = side == 0 ? -near : F.me(bv::room_width) + far;
        inst = F.call(bi::instance_create_depth, x, y, 0, object);
        const auto on = F.on(inst);
        on.set(bv::direction, side == 0 ? 0 : 180);
        on.set(bv::x, side == 0 ? on.get(bv::x) + speed * head : on.get(bv::x) - speed * head);
    } else {
        const Val x = F.me(v::firstrow) +
                      F.script(krl_Script_sirandom, F.me(v::amountofrows) - Val(1)) * F.me(v::spacebetween) + xoff;
        const Val y = side == 2 ? -near : F.me(bv::room_height) + far;
        inst = F.call(bi::instance_create_depth, x, y, 0, object);
        const auto on = F.on(inst);
        on.set(bv::direction, side == 2 ? 270 : 90);
        on.set(bv::y, side == 2 ? on.get(bv::y) + speed * head : on.get(bv::y) - speed * head);
    }
    F.on(inst).set(bv::speed, speed);
    if (head != 0) F.on(inst).set(bv::alarm, 0, gs::max(F, 1, F.on(inst).get(bv::alarm, 0) - head));
    return F.ret(0);
}
