// Instance code of the level-select room: two near-black tints, a sprite at
// its second frame, the numbered example figures of the settings panel's
// difficulty preview, which the focus skips, and the focus frame of the
// panel's sliders.
#include "game/identity/identity.h"

using gs::Val;

namespace {

// A numbered example figure: no wrap copies, no hover feedback, no focus.
void ExampleFigure(gs::Frame& F, int32_t number, bool found) {
    F.me(v::i_wrapped) = 0;
    F.me(v::i_cursorhover) = 0;
    F.me(v::nid) = number;
    if (found) F.me(v::accusedstate) = -1;
    F.me(v::unfocusable) = 1;
}

}  // namespace

GS_ROOMCODE(LevelSelect, 0, Create) { F.me(bv::image_blend) = 1118481; }
GS_ROOMCODE(LevelSelect, 1, Create) { F.me(bv::image_blend) = 2236962; }
GS_ROOMCODE(LevelSelect, 2, Create) { ExampleFigure(F, 0, false); }
GS_ROOMCODE(LevelSelect, 3, Create) { ExampleFigure(F, 1, true); }
GS_ROOMCODE(LevelSelect, 4, Create) { ExampleFigure(F, 2, false); }
GS_ROOMCODE(LevelSelect, 5, Create) { ExampleFigure(F, 0, false); }
GS_ROOMCODE(LevelSelect, 6, Create) { ExampleFigure(F, 1, true); }
GS_ROOMCODE(LevelSelect, 7, PreCreate) { F.me(v::outcirclemode) = 1; }
GS_ROOMCODE(LevelSelect, 8, Create) { ExampleFigure(F, 2, false); }
GS_ROOMCODE(LevelSelect, 9, Create) { F.me(bv::image_index) = 1; }

// The panel's sliders stand one above the other, closer together than the
// base slider's frame is tall (it reaches 295 pixels up from the track), so
// each frames only itself: from left of its icon and its left arrow to past
// its right arrow, from above its raised knob to below its caption. The
// focus mark rests inside the frame, just below and past the right end of
// the track: clear of the knob and its caption at full value and short of
// the right arrow (at the hit box's corner it would lie across the frame's
// lower edge). Both offsets must be positive for the focus to use them.
GS_ROOMCODE(LevelSelect, 10, Create) {
    F.me(v::rx1) = -45;
    F.me(v::rx2) = F.me(v::i_right) + Val(35);
    F.me(v::ry1) = -36;
    F.me(v::ry2) = 54;
    F.me(v::cursorposx) = F.me(v::i_right) * Val(0.5) - Val(30);
    F.me(v::cursorposy) = 4;
}
