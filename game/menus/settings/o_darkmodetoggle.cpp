// o_darkmodetoggle: the dark-mode toggle of the settings panel; saved at
// once.
#include "game/menus/settings/toggle_support.h"

using gs::Val;

GS_EVENT(o_darkmodetoggle, PreCreate, 0) { F.call(bi::event_inherited); }

// Starts the preview's on-share at the stored setting, so it opens already settled instead of
// fading in.
GS_EVENT(o_darkmodetoggle, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::togglealph) = F.g(v::darkmode);
}

GS_EVENT(o_darkmodetoggle, Step, 0) {
    F.call(bi::event_inherited);
    menus_toggle::Crossfade(F, static_cast<bool>(F.g(v::darkmode)));
}

GS_EVENT(o_darkmodetoggle, Draw, 0) {
    if (F.g(v::ui) != Val(1)) return;
    // Icon frame 16 when dark mode is off, 17 when on.
    F.script(krl_Script_draw_settingicon, Val(16) + gs::b(static_cast<bool>(F.g(v::darkmode))));
}

// Draw End: the preview while focused.
GS_EVENT(o_darkmodetoggle, DrawEnd) { menus_toggle::Preview(F, 120, spr::spr_preview_darkmode); }

GS_EVENT(o_darkmodetoggle, LeftReleased) {
    if (!menus_toggle::PressAllowed(F)) return;
    F.script(krl_Script_settingstoggle_effect, menus_toggle::Flip(F, v::darkmode));
    // The flipped dark mode is saved straight away, before the panel closes.
    F.script(krl_Script_save);
}
