// o_audiotoggle: the sound toggle of the settings panel; applied and saved
// at once. With no panel open its right neighbour is the credits button.
#include "game/library/game_constants.h"
#include "game/menus/settings/toggle_support.h"

using gs::Val;

GS_EVENT(o_audiotoggle, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_audiotoggle, Create, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_audiotoggle, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::rightoverwrite) = F.script(krl_Script_menustate) == Val(0) ? Val(obj::o_creditstoggle) : Val(gk::noone);
}

GS_EVENT(o_audiotoggle, Draw, 0) {
    if (F.g(v::ui) != Val(1)) return;
    F.script(krl_Script_draw_settingicon, Val(0) + gs::b(static_cast<bool>(F.g(v::set_audio))));
}

GS_EVENT(o_audiotoggle, LeftReleased) {
    if (!menus_toggle::PressAllowed(F)) return;
    F.script(krl_Script_settingstoggle_effect, menus_toggle::Flip(F, v::set_audio));
    F.script(krl_Script_apply_mute);
    F.script(krl_Script_save);
}
