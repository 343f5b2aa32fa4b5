// o_flashcontrol: the flash-lag puzzle's controller. It names the figure
// object, tints the room's background with the subtle palette grey, lets
// more figures hold the difference as the player nears the target, and
// gives the faker its flash offset, four degrees (or twenty pixels) times
// the difficulty multiplier against the motion.
#include "game/identity/identity.h"
#include "game/library/motion.h"

using gs::Val;

GS_EVENT(o_flashcontrol, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_flashcontrol, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::illusioninstance) = obj::o_flashlag;
    F.script(krl_Script_set_bg_color, F.script(krl_Script_cl_subtlebg));
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 1, 8);
}

// Shapes the figure in ins: only the faker's flash is displaced.
GS_EVENT(o_flashcontrol, User, 0) {
    if (F.me(v::faker)) F.on(F.me(v::ins)).set(v::offset, Val(-4) * F.g(v::diffmultiplier));
}
