// o_unlockalltoggle: the unlock-all toggle of the settings panel. A flip
// rebuilds the level buttons, leaves endless mode when it is not earned
// without the unlock, and saves.
#include "game/menus/settings/toggle_support.h"

using gs::Val;

GS_EVENT(o_unlockalltoggle, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_unlockalltoggle, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::togglealph) = F.g(v::set_unlock_all);
}

GS_EVENT(o_unlockalltoggle, Step, 0) {
    F.call(bi::event_inherited);
    menus_toggle::Crossfade(F, static_cast<bool>(F.g(v::set_unlock_all)));
}

GS_EVENT(o_unlockalltoggle, Draw, 0) {
    if (F.g(v::ui) != Val(1)) return;
    F.script(krl_Script_draw_settingicon, Val(18) + gs::b(static_cast<bool>(F.g(v::set_unlock_all))));
}

// Draw End: the preview while focused.
GS_EVENT(o_unlockalltoggle, DrawEnd) { menus_toggle::Preview(F, 100, spr::spr_preview_unlockall); }

GS_EVENT(o_unlockalltoggle, LeftReleased) {
    if (!menus_toggle::PressAllowed(F)) return;
    F.script(krl_Script_settingstoggle_effect, menus_toggle::Flip(F, v::set_unlock_all));
    for (auto _ : F.with(obj::o_levelselect)) F.call(bi::event_user, 1);
    if (F.g(v::endlessmode) == Val(1) &&
        F.script(krl_Script_countcompleteddifficulties) < F.g(v::endlessunlocked))
        F.script(krl_Script_toggle_endless, 0);
    F.script(krl_Script_save);
}
