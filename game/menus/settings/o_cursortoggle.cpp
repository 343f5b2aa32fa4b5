// o_cursortoggle: the custom-cursor toggle of the settings panel; applied
// at once, saved when the panel closes.
#include "game/menus/settings/toggle_support.h"

using gs::Val;

GS_EVENT(o_cursortoggle, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_cursortoggle, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::togglealph) = F.g(v::set_cursor);
}

GS_EVENT(o_cursortoggle, Step, 0) {
    F.call(bi::event_inherited);
    menus_toggle::Crossfade(F, static_cast<bool>(F.g(v::set_cursor)));
}

GS_EVENT(o_cursortoggle, Draw, 0) {
    F.script(krl_Script_draw_settingicon, Val(6) + gs::b(static_cast<bool>(F.g(v::set_cursor))));
}

// Draw End: the preview while focused.
GS_EVENT(o_cursortoggle, DrawEnd) { menus_toggle::Preview(F, 170, spr::spr_preview_cursor); }

GS_EVENT(o_cursortoggle, LeftReleased) {
    if (!menus_toggle::PressAllowed(F)) return;
    F.script(krl_Script_settingstoggle_effect, menus_toggle::Flip(F, v::set_cursor));
    F.script(krl_Script_apply_cursor);
}
