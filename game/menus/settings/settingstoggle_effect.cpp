// settingstoggle_effect(on): the short picture a setting toggle shows where
// it was pressed: growing and fading out when switched on, shrinking into
// place when switched off.
#include "game/identity/identity.h"

using gs::Val;

GS_SCRIPT(settingstoggle_effect) {
    const Val on = F.arg(0);
    const int32_t effect = on ? obj::o_settingenable : obj::o_settingdisable;
    F.call(bi::instance_create_depth, F.me(bv::x), F.me(bv::y), -100, effect);
}
