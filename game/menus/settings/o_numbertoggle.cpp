// o_numbertoggle: the display-numbers toggle of the settings panel; saved
// when the panel closes.
#include "game/menus/settings/toggle_support.h"

using gs::Val;

GS_EVENT(o_numbertoggle, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_numbertoggle, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::togglealph) = F.g(v::showids);
}

GS_EVENT(o_numbertoggle, Step, 0) {
    F.call(bi::event_inherited);
    menus_toggle::Crossfade(F, static_cast<bool>(F.g(v::showids)));
}

GS_EVENT(o_numbertoggle, Draw, 0) {
    F.script(krl_Script_draw_settingicon, Val(12) + gs::b(static_cast<bool>(F.g(v::showids))));
}

// Draw End: the preview while focused.
GS_EVENT(o_numbertoggle, DrawEnd) { menus_toggle::Preview(F, 50, spr::spr_preview_numbers); }

GS_EVENT(o_numbertoggle, LeftReleased) {
    if (!menus_toggle::PressAllowed(F)) return;
    F.script(krl_Script_settingstoggle_effect, menus_toggle::Flip(F, v::showids));
}
