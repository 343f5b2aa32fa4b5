// o_credits: the scrolling credits on the screen right of the level grid.
// The list creeps up all the time and faster while the pointer button or
// the switch key is held; it fades in and out with `show`, and closes by
// itself once fully open and scrolled past the middle of the room.
#include "game/identity/identity.h"
#include "game/library/blocked_keys.h"
#include "game/library/game_constants.h"

#include <array>
#include <utility>
#include <vector>

using gs::Val;

namespace {

// The build date as a date value (days since 30 December 1899).
constexpr gs::Real kBuildDate = 44519.6532126242;

// The credited researchers of the level names k = 5 to 14 and 16 to 23
// (the shuffle level, 15, is not listed).
constexpr std::array<const char*, 18> kResearchers = {
    "Franz Carl M\xC3\xBCller-Lyer",                                     // 5
    "Ludimar Hermann, Elke Lingelbach",                                   // 6
    "Johann Karl Friedrich Z\xC3\xB6llner",                              // 7
    "Johann Wolfgang von Goethe, Michel Eug\xC3\xA8ne Chevreul",         // 8
    "Hermann Ebbinghaus, Edward B. Titchener",                            // 9
    "Michel Eug\xC3\xA8ne Chevreul, Edward H. Adelson",                  // 10
    "Johann Joseph Oppel, Wilhelm Wundt",                                 // 11
    "Gaetano Kanizsa, Friedrich Schumann",                                // 12
    "Ivan Nasca, Akiyoshi Kitaoka",                                       // 13
    "Mario Ponzo",                                                        // 14
    "Johann Christian Poggendorff",                                       // 16
    "Baingio Pinna, Gavin Brelstaff, Lothar Spillmann",                   // 17
    "Tom Cornsweet, Craik, O'Brien",                                      // 18
    "Donald MacKay, Romi Nijhawan",                                       // 19
    "Joseph Jastrow",                                                     // 20
    "Walter Ehrenstein",                                                  // 21
    "Richard Gregory, Priscilla Heard",                                   // 22
    "Hans Munker, Christoph Redies",                                      // 23
};

// The rows of the list: 43 rows of a left and a right entry.
constexpr size_t kEntries = 86;

// scr_credits with every entry as one argument.
template <size_t... I>
Val LayOut(gs::Frame& F, const std::vector<Val>& entries, std::index_sequence<I...>) {
    return F.script(krl_Script_scr_credits, entries[I]...);
}

}  // namespace

GS_EVENT(o_credits, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_credits, Create, 0) {
    const Val d = kBuildDate;
    F.me(v::date) = F.call(bi::string, F.call(bi::date_get_year, d)) + Val("-") +
                    F.call(bi::string, F.call(bi::date_get_month, d)) + Val("-") +
                    F.call(bi::string, F.call(bi::date_get_day, d));
    F.me(v::alph) = 0;
    F.me(v::show) = 0;
}

// Scrolling, and the open level moving 0.05 a step towards `show`.
GS_EVENT(o_credits, Step, 0) {
    if (gk::MouseButton(F, k::mb_left, 0) ||
        (F.g(v::inputmethod) == Val(1) && F.script(krl_Script_key_check, action::Tab) > Val(0.5)))
        F.me(bv::y) -= 4;
    else
        F.me(bv::y) -= 0.5;
    if (F.me(v::show)) {
        F.me(v::alph) += 0.05;
        if (F.me(v::alph) > Val(1)) F.me(v::alph) = 1;
    } else {
        F.me(v::alph) -= 0.05;
        if (F.me(v::alph) < Val(0)) F.me(v::alph) = 0;
    }
}

// The list, laid out anew every frame; the end once it has risen past the
// middle of the room.
GS_EVENT(o_credits, Draw, 0) {
    if (F.me(v::alph) == Val(0)) return;
    gs::draw_set_colour(F, 0);
    const Val names = F.g(v::name);
    const Val version = Val("v2.0.2 (") + F.me(v::date) + Val(") (") + F.call(bi::os_get_config) + Val(")");
    std::vector<Val> rows = {
        "Quevora", version,
        "", F.g(v::l_gameby),
        "", "",
        "", F.g(v::l_illusionresearchers),
    };
    size_t researcher = 0;
    for (int32_t k = 5; k <= 23; ++k) {
        if (k == 15) continue;
        rows.push_back(names[k]);
        rows.push_back(kResearchers[researcher++]);
    }
    const std::vector<Val> rest = {
        "", F.g(v::l_fonts),
        "DejaVu Sans", "DejaVu fonts team, after Bitstream Vera by Jim Lyles (Bitstream), free licence\r\nhttps://dejavu-fonts.github.io",
        "DejaVu Sans Bold", "DejaVu fonts team, free licence\r\nhttps://dejavu-fonts.github.io",
        "", F.g(v::l_audio),
        "Public domain (CC0)", "Interface sounds synthesised for the game\r\nMusic tracks synthesised for the game",
        "Own work", "Every other sound of the game, made at pack time",
        "", F.g(v::l_scripts),
        F.g(v::l_madewith), "Our own C++ runtime, GCC, CMake, Ninja, FreeType, libpng, json-c",
        "Brightness shader", "The Quevora team\r\nhttps://quevora.example",
        "Clip-region shaders", "The Quevora team\r\nhttps://quevora.example",
        "Pie bars", "The Quevora team\r\nhttps://quevora.example",
        "Quadratic Bezier curve", "The Quevora team\r\nhttps://quevora.example",
        "Key names", "The Quevora team\r\nhttps://quevora.example",
        "Controller and keyboard prompts", "The Quevora team\r\nhttps://quevora.example",
        "Circle drawing", "The Quevora team\r\nhttps://quevora.example",
        "", F.g(v::l_specialthanks),
        "", "Everyone who tested the game\r\nOur friends and families",
        "", "The Debian project\r\nThe DejaVu fonts project\r\nThe researchers of perception",
        "", "",
        "", F.g(v::l_andyou),
        "", F.g(v::l_thxforplaying),
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    rows.resize(kEntries);
    const Val r = LayOut(F, rows, std::make_index_sequence<kEntries>());
    if (r < F.me(bv::room_height) * Val(0.5) && F.me(v::alph) >= Val(1)) F.script(krl_Script_creditsend);
    gs::draw_set_alpha(F, 1);
}
