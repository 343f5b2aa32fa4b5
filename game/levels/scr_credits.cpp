// scr_credits(left, right, ...): lays out and draws the credit rows of the
// calling o_credits from its `y` downwards and answers the position after
// the last row laid out. A row with a left entry is a name right-aligned
// against a separator line beside its text; a row without one is a heading.
// Rows fade in over the top 100 pixels and out over the 100 above the
// bottom limit, 200 pixels below the room; the walk stops past that limit.
#include "game/identity/identity.h"

using gs::Val;

namespace {

constexpr gs::Real kColumn = 300;  // separator, from the area's left edge
constexpr gs::Real kGap = 10;      // text to separator
constexpr gs::Real kMargin = 40;   // left margin of the names
constexpr gs::Real kTextOffset = -100;
constexpr gs::Real kFade = 100;
constexpr gs::Real kSpacing = 30;

}  // namespace

GS_SCRIPT(scr_credits) {
    F.me(v::xoff) = 1280;
    F.call(bi::draw_set_valign, 1);
    const Val xoff = F.me(v::xoff);
    const Val roomWidth = F.me(bv::room_width);
    const Val bottom = F.me(bv::room_height) + Val(200);
    const Val nameWidth = Val(kColumn) - Val(kGap) - Val(kMargin);
    const Val textWidth = roomWidth - (Val(kColumn) + Val(kGap) + Val(kMargin));
    Val pos = F.me(bv::y);
    for (int32_t i = 0; i < F.argc(); i += 2) {
        const Val left = F.arg(i);
        const Val right = F.arg(i + 1);
        const bool twoColumn = left != Val("");
        Val half;
        if (twoColumn) {
            F.call(bi::draw_set_halign, 2);
            F.call(bi::draw_set_font, fnt::fnt_title);
            const Val h1 = F.call(bi::string_height_ext, left, -1, nameWidth);
            F.call(bi::draw_set_halign, 0);
            F.call(bi::draw_set_font, fnt::fnt_body);
            const Val h2 = F.call(bi::string_height_ext, right, -1, textWidth);
            half = gs::max(F, h1, h2) / Val(2);
        } else {
            F.call(bi::draw_set_halign, 0);
            F.call(bi::draw_set_font, fnt::fnt_title);
            half = F.call(bi::string_height_ext, right, -1, textWidth) / Val(2);
        }
        pos += half;

        bool drawn = true;
        if (pos <= Val(0)) {
            drawn = false;
        } else if (pos <= Val(kFade)) {
            gs::draw_set_alpha(F, pos / Val(kFade));
        } else if (pos > bottom - Val(kFade) && pos <= bottom) {
            gs::draw_set_alpha(F, (bottom - pos) / Val(kFade));
        } else if (pos > bottom) {
            return F.ret(pos);
        } else {
            gs::draw_set_alpha(F, 1);
        }

        if (drawn) {
            const Val ty = Val(kTextOffset) + pos;
            if (twoColumn) {
                F.call(bi::draw_set_halign, 2);
                F.call(bi::draw_set_font, fnt::fnt_title);
                F.call(bi::draw_text_ext, xoff + Val(kColumn) - Val(kGap), ty, left, -1, nameWidth);
                F.call(bi::draw_set_halign, 0);
                F.call(bi::draw_set_font, fnt::fnt_body);
                F.call(bi::draw_text_ext, xoff + Val(kColumn) + Val(kGap), ty, right, -1, textWidth);
                F.script(krl_Script_shadermode, 0);
                F.call(bi::draw_line, xoff + Val(kColumn), ty - half, xoff + Val(kColumn), ty + half);
                F.script(krl_Script_shadermode, 1);
            } else {
                F.call(bi::draw_text_ext, xoff + Val(kColumn) + Val(kGap) - Val(50), ty, right, -1, textWidth);
            }
        }
        pos += half + Val(kSpacing);
    }
    F.ret(pos);
}
