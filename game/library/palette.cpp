// The palette (code/library_a.def): the colours of the light and the dark
// look, chosen by the player's dark-mode setting (global darkmode).
#include "game/identity/identity.h"

namespace {

constexpr int32_t kPaletteBlack = 0;
constexpr int32_t kDarkGrey = k::c_dkgray;    // 0x404040
constexpr int32_t kLightGrey = k::c_silver;  // 0xC0C0C0

gs::Val ByMode(gs::Frame& F, int32_t dark, int32_t light) { return F.g(v::darkmode) ? dark : light; }

}  // namespace

// The background: black when dark, white when light.
GS_SCRIPT(cl_background) { return F.ret(ByMode(F, kPaletteBlack, k::c_white)); }
// The main drawing colour, always the opposite of the background.
GS_SCRIPT(cl_main) { return F.ret(ByMode(F, k::c_white, kPaletteBlack)); }
// A subtle background grey.
GS_SCRIPT(cl_subtlebg) { return F.ret(ByMode(F, kDarkGrey, kLightGrey)); }
// A subtle main grey, the opposite of the subtle background.
GS_SCRIPT(cl_subtlemain) { return F.ret(ByMode(F, kLightGrey, kDarkGrey)); }
