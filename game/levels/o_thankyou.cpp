// o_thankyou: the thank-you text of the current language with the title
// emblem below it, framed by six illustrations; placed by the end-screen
// room, it has no input and no state.
#include "game/identity/identity.h"

using gs::Val;

namespace {

struct Illustration {
    gs::Real dx, dy, angle;
};
// Subimages 0 to 5: the top row left to right, then the bottom row.
constexpr gs::Real kSide = 375, kRow = 170, kMiddle = 70, kTurn = 20;
constexpr Illustration kIllustrations[] = {
    {-kSide, -kRow, kTurn},           {0, -(kRow + kMiddle), 0}, {kSide, -kRow, -kTurn},
    {-kSide, kRow, -kTurn},           {0, kRow + kMiddle, 0},    {kSide, kRow, kTurn},
};

}  // namespace

GS_EVENT(o_thankyou, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_thankyou, Draw, 0) {
    F.script(krl_Script_shadermode, 1);
    F.call(bi::draw_set_font, fnt::fnt_title);
    F.call(bi::draw_set_valign, 1);
    F.call(bi::draw_set_halign, 1);
    gs::draw_set_colour(F, k::c_white);
    const Val x = F.me(bv::x), y = F.me(bv::y);
    F.call(bi::draw_text, x, y - Val(100), F.g(v::l_thxforplaying));
    gs::draw_sprite(F, spr::spr_logo, 0, x, y + Val(25));
    int32_t subimage = 0;
    for (const Illustration& p : kIllustrations)
        gs::draw_sprite_ext(F, F.me(bv::sprite_index), subimage++, x + Val(p.dx), y + Val(p.dy), 1, 1, p.angle,
                            k::c_white, 1);
    F.call(bi::draw_set_valign, 0);
}
