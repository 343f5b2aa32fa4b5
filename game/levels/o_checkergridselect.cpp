// o_checkergridselect: the checker-shadow tile in the level select. Over its
// backdrop a fan of seven checker strips turns about the tile's centre, and
// nine grey rectangles drift across it in two groups going opposite ways,
// wrapping round, all clipped to the tile.
#include "game/identity/identity.h"

using gs::Val;

namespace {

// Start positions of the nine rectangles, from the tile sprite's top left.
constexpr int kCheckerTileRects = 9;
constexpr int kCheckerTileX[kCheckerTileRects] = {45, 5, 90, 74, 12, 65, 19, 46, 100};
constexpr int kCheckerTileY[kCheckerTileRects] = {0, 50, 100, 120, 56, 19, 45, 90, 35};

}  // namespace

GS_EVENT(o_checkergridselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_checkergridselect, Create, 0) {
    F.call(bi::event_inherited);
    for (int i = 0; i < kCheckerTileRects; ++i) {
        F.me(v::xx).at(i) = kCheckerTileX[i];
        F.me(v::yy).at(i) = kCheckerTileY[i];
    }
}

// Rectangles 0 to 4 drift right, 5 to 8 left, all down; one leaving the
// band from -20 to 140 comes back at its other end, one passing 145 at the
// top.
GS_EVENT(o_checkergridselect, Step, 0) {
    F.call(bi::event_inherited);
    for (Val i = 0; i < F.call(bi::array_length_1d, F.me(v::xx)); ++i) {
        if (i >= 5)
            F.me(v::xx).at(i) -= 0.35;
        else
            F.me(v::xx).at(i) += 0.35;
        F.me(v::yy).at(i) += 0.14;
        if (F.me(v::xx)[i] <= -20)
            F.me(v::xx).at(i) = 140;
        else if (F.me(v::xx)[i] >= 140)
            F.me(v::xx).at(i) = -20;
        if (F.me(v::yy)[i] >= 145) F.me(v::yy).at(i) = 0;
    }
}

GS_EVENT(o_checkergridselect, Draw, 0) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, x, y, 1, 1, 0, k::c_white, 1);
    F.script(krl_Script_scr_applyclipshader);
    for (int a = 0; a <= 180; a += 30) gs::draw_sprite_ext(F, spr::spr_checkerfan, 0, x, y, 0.095, 0.095, a, k::c_white, 1);
    const Val left = x - F.me(bv::sprite_width) / Val(2), top = y - F.me(bv::sprite_height) / Val(2);
    for (int i = 0; i < kCheckerTileRects; ++i) {
        const Val rotoff = i >= 5 ? 40 : 0;
        gs::draw_sprite_ext(F, spr::spr_checkerrect, 0, left + F.me(v::xx)[i], top + F.me(v::yy)[i], 0.35, 0.125,
                            Val(-20) + rotoff, k::c_white, 1);
    }
    F.script(krl_Script_shadermode, 1);
    F.call(bi::event_inherited);
}
