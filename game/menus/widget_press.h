// Who may take a pointer press. A press belongs to the widget it began on:
// a widget that slides under a resting pointer while the level-select
// camera moves between its screens takes none, and a press another widget
// has already taken is not taken a second time. Both widget families (the
// level-select buttons and the interactables) ask here before they hold.
#pragma once

#include "game/identity/identity.h"

namespace widget_press {

// The level-select buttons that keep their place on screen while the
// camera slides (the level-select manager moves them with it).
constexpr int32_t kCameraFollowers[] = {obj::o_fullscreentoggle, obj::o_keymapredirect, obj::o_settingstoggle};

// The level-select camera is on its way between the grid, the settings
// panel and the credits.
inline bool PanelSliding(gs::Frame& F) {
    if (!F.call(bi::instance_exists, obj::o_levelselect)) return false;
    return F.g(v::camx) != F.on(obj::o_levelselect).get(v::camtarget);
}

// This widget moves on screen while the camera slides: it is drawn in room
// coordinates and is not one of the buttons that follow the camera.
inline bool SlidesWithPanel(gs::Frame& F, bool drawnInRoom) {
    if (!drawnInRoom) return false;
    const gs::Val object = F.me(bv::object_index);
    for (int32_t follower : kCameraFollowers) {
        if (object == follower) return false;
    }
    return true;
}

// Another shown widget under the pointer already holds a press. In a
// puzzle room the figures keep their own rule (a click over overlapping
// figures is judged once, by the controller's count), so this holds for the
// menu rooms, where no puzzle controller runs.
inline bool TakenByAnother(gs::Frame& F) {
    if (F.call(bi::instance_exists, obj::o_controllerparent)) return false;
    const gs::Val me = F.me(bv::id);
    for (int32_t family : {obj::o_levelsparent, obj::o_interactableparent}) {
        for (auto _ : F.with(family)) {
            if (F.me(bv::id) != me && F.me(v::i_held) && F.me(v::i_mouseover) && F.me(bv::visible)) return true;
        }
    }
    return false;
}

// A left press that begins now may be taken by this widget.
inline bool MayTakePress(gs::Frame& F, bool drawnInRoom) {
    if (PanelSliding(F) && SlidesWithPanel(F, drawnInRoom)) return false;
    return !TakenByAnother(F);
}

}  // namespace widget_press
