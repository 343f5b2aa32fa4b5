// o_fullscreentoggle: switches the window between fullscreen and a window.
// Leaving fullscreen saves at once; entering it leaves the saving to later.
// Gone where the window runs at the compatible scale.
#include "game/menus/settings/toggle_support.h"

using gs::Val;

GS_EVENT(o_fullscreentoggle, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_fullscreentoggle, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::fullscreen) = F.call(bi::window_get_fullscreen);
    if (F.g(v::compatiblescale)) F.call(bi::instance_destroy);
}

GS_EVENT(o_fullscreentoggle, Draw, 0) {
    if (F.g(v::ui) != Val(1)) return;
    F.script(krl_Script_draw_settingicon, Val(2) + gs::b(static_cast<bool>(F.me(v::fullscreen))));
}

GS_EVENT(o_fullscreentoggle, LeftReleased) {
    if (!menus_toggle::PressAllowed(F)) return;
    const bool was = static_cast<bool>(F.call(bi::window_get_fullscreen));
    F.script(krl_Script_settingstoggle_effect, gs::b(!was));
    F.script(krl_Script_toggle_fullscreen);
    if (was) F.script(krl_Script_save);
}
