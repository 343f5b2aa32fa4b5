// The faker table: in every puzzle room, across seeds, difficulty rows,
// palettes, brightness and multipliers, exactly one figure differs from the
// others and it is the one the controller chose (the figure whose number is
// the controller's `rand`). Each puzzle says how its faker differs (size,
// angle, colour, a mark ...) and checks what the same set-up promises about
// the room and the other figures on the way.
//
// A sweep enters the room once per entry, in order: one harness per seed
// (each entry a new puzzle further along the seeded sequence), or a fresh
// harness per entry where the puzzle's cases were written that way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/puzzle/puzzle_support.h"

namespace game_faker_table_test {

using harness::GameHarness;
using puzzle_test::Get;
using puzzle_test::Num;
using puzzle_test::TestFrame;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using Flags = std::vector<int>;

constexpr double kPi = 3.14159265358979323846;

// One entry of a sweep: the start values the room is entered with.
struct Entry {
    double points = 0;
    Flags flags = {0, 0, 0, 0, 0};
    double dark = 0;
    std::optional<double> brightness = std::nullopt;  // unset: left as the game has it
    double multiplier = 1.25;
};

// Every combination, rows outermost, then palettes, brightness, multipliers.
std::vector<Entry> Product(double points, const std::vector<Flags>& rows, const std::vector<double>& darks,
                           const std::vector<std::optional<double>>& brightness,
                           const std::vector<double>& multipliers) {
    std::vector<Entry> out;
    for (const Flags& flags : rows)
        for (double dark : darks)
            for (const std::optional<double>& b : brightness)
                for (double m : multipliers) out.push_back({points, flags, dark, b, m});
    return out;
}

// Aggregates a puzzle gathers over its whole sweep (by name).
using Tally = std::map<std::string, int>;

// What a check sees of one entry: the room as the entry left it.
struct Seen {
    GameHarness& h;
    const Entry& e;
    int32_t controller;
    const std::vector<int32_t>& figures;
    std::string log;  // the console since the entry began
    Tally& tally;
    double rand;  // the controller's choice
};

struct Puzzle {
    const char* name = "";
    int32_t room = -1;
    int32_t controller = -1;
    int32_t figure = -1;
    size_t figureCount = 0;
    std::vector<int64_t> seeds;
    std::vector<Entry> entries;
    bool freshHarness = false;  // a new harness for every entry
    int stepsIn = 1;            // frames run after entering the room
    // How this puzzle's faker differs: true for a figure that differs from
    // the others; may check the figure's other promises on the way.
    std::function<bool(Seen&, int32_t id)> differs;
    // The room's own promises at an entry (optional).
    std::function<void(Seen&)> roomCheck;
    // Promises over the whole sweep (optional).
    std::function<void(const Tally&)> overall;
};

Puzzle Make(const char* name, int32_t room, int32_t controller, int32_t figure, size_t figureCount,
            std::vector<int64_t> seeds) {
    Puzzle p;
    p.name = name;
    p.room = room;
    p.controller = controller;
    p.figure = figure;
    p.figureCount = figureCount;
    p.seeds = std::move(seeds);
    return p;
}

double Elem(int32_t id, gs::GameVar var, int e) {
    TestFrame t;
    return Num(t.F.on(id).get(var)[e]);
}

double Value(GameHarness& h, double colour) { return Num(h.Call("colour_get_value", {colour})); }

bool Even(double n) { return std::fmod(n, 2) == 0; }

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// No distraction, each of the first four alone, and all five.
const std::vector<Flags> kEachFlagAndAll = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0},
                                            {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {1, 1, 1, 1, 1}};

// ---------------------------------------------------------------------------
// The tutorial: the shapes stages (the faker takes the stage's other shape)
// and the colour stage (the faker's inner grey).

Puzzle TutorialShapes() {
    Puzzle p = Make("TutorialShapes", rm::Tutorial, obj::o_shapescontroller, obj::o_shape, 9, {3, 8});
    p.entries = {{.points = 0}, {.points = 5}};
    p.freshHarness = true;
    p.differs = [](Seen&, int32_t id) { return Get(id, v::shape) == 1; };
    return p;
}

Puzzle TutorialColour() {
    Puzzle p = Make("TutorialColour", rm::Tutorial, obj::o_tutorialcolorcontroller, obj::o_colortut, 9, {3});
    p.entries = {{.points = 10}, {.points = 20}};
    p.freshHarness = true;
    p.roomCheck = [](Seen& s) {
        EXPECT_EQ(Get(s.controller, v::illusioninstance), obj::o_colortut);
        for (int32_t id : s.figures) EXPECT_EQ(Get(id, v::i_cantbefaker), 0);
    };
    p.differs = [](Seen& s, int32_t id) { return Get(id, v::innercolor) != Get(s.controller, v::realcolor); };
    return p;
}

// ---------------------------------------------------------------------------
// Size: the faker's length, radius, reach or base.

// One line's own length (its stretch taken off) differs from the common
// 350..400, by +45 x multiplier at an even position (tails) and -45 x
// multiplier at an odd one (arrowheads), its win height moved by half the
// change the other way.
Puzzle MuellerLyer() {
    Puzzle p = Make("MuellerLyer", rm::MullerLyer, obj::o_mullerlyercontrol, obj::o_MLline, 9, {1, 7, 42});
    p.entries = Product(10, kEachFlagAndAll, {0}, {std::nullopt}, {1.25, 2.0});
    p.roomCheck = [](Seen& s) {
        const double start = Get(s.controller, v::startlength);
        EXPECT_TRUE(start >= 350 && start <= 400 && start == std::floor(start)) << start;
        EXPECT_EQ(Get(s.controller, v::fakelength), 45 * s.e.multiplier);
    };
    p.differs = [](Seen& s, int32_t id) {
        constexpr double kFin = 0.78539816339744828;  // 45 degrees (stored in single precision)
        const double start = Get(s.controller, v::startlength);
        const double i = Get(id, v::iid), own = Get(id, v::length) - Get(id, v::stretch_ydiff);
        const bool even = Even(i);
        if (!s.e.flags[0]) {
            EXPECT_NEAR(Get(id, v::angle), even ? -kFin : kFin, 1e-6) << i;
        }
        if (own == start) {
            EXPECT_EQ(Get(id, v::wontargety), 140);
            return false;
        }
        const double change = 45 * s.e.multiplier * (even ? 1 : -1);
        EXPECT_EQ(own, start + change);
        EXPECT_EQ(Get(id, v::wontargety), 140 - change / 2);
        return true;
    };
    return p;
}

// One disc differs from the base radius 30, by -4 x multiplier among small
// surrounds and +3 x multiplier among large ones. Every surround lies on the
// line between the two kinds (6 circles of 35 at 80, 10 of 10 at 48), which
// the circle-count distraction also keeps; 7 figures have large surrounds.
Puzzle Ebbinghaus() {
    Puzzle p = Make("Ebbinghaus", rm::Ebbinghaus, obj::o_ebbinghauscontroller, obj::o_ebbinghaus, 15, {1, 7, 42});
    p.entries = Product(10, kEachFlagAndAll, {0}, {std::nullopt}, {1.25, 2.0});
    p.roomCheck = [](Seen& s) {
        int large = 0;
        for (int32_t id : s.figures) large += Get(id, v::outcirclemode) == 1;
        EXPECT_EQ(large, 7);
    };
    p.differs = [](Seen& s, int32_t id) {
        const bool big = Get(id, v::outcirclemode) == 1;
        const double circles = Get(id, v::circles);
        EXPECT_TRUE(circles >= 6 && circles <= 11) << circles;
        EXPECT_NEAR(Get(id, v::outerr) + 6.25 * circles, 72.5, 1e-9);
        EXPECT_NEAR(Get(id, v::dist) + 8 * circles, 128, 1e-9);
        if (!s.e.flags[3]) {
            EXPECT_EQ(circles, big ? 6 : 10);
        }
        EXPECT_EQ(Get(id, v::rbase), 30);
        if (Get(id, v::r) == 30) return false;
        EXPECT_EQ(Get(id, v::r), big ? 30 + 3 * s.e.multiplier : 30 - 4 * s.e.multiplier);
        return true;
    };
    return p;
}

// Every bar is 150 and one stem differs by fakelength = +-20 x multiplier;
// every upright stem ends 150 below where the figure stood before the
// set-up (the faker moved by the difference); the box's bottom is 15 below
// the stem; the figure number sets the bar's end and, with distraction 5,
// the figures on their side; a grey figure stands as an inverted T.
Puzzle TLine() {
    Puzzle p = Make("TLine", rm::TLine, obj::o_tcontroller, obj::o_tline, 10, {1, 7, 42});
    p.entries = Product(10, {{0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {1, 0, 0, 0, 0}, {0, 1, 1, 0, 0}, {1, 1, 1, 1, 1}}, {0},
                        {std::nullopt}, {1.25, 0.5});
    p.roomCheck = [](Seen& s) {
        EXPECT_EQ(Get(s.controller, v::startlength), 150);
        const double fake = Get(s.controller, v::fakelength);
        EXPECT_TRUE(fake == 20 * s.e.multiplier || fake == -20 * s.e.multiplier) << fake;
        EXPECT_NEAR(Get(s.controller, v::illusionsstart), 9, 1e-9);
        int candidates = 0;
        for (int32_t id : s.figures) candidates += Get(id, v::i_cantbefaker) == 0;
        EXPECT_EQ(candidates, (s.e.flags == Flags{0, 0, 0, 0, 0}) ? 9 : 10);
    };
    p.differs = [](Seen& s, int32_t id) {
        const double len = Get(id, v::length), nid = Get(id, v::nid);
        // A grey figure (out of play, -1) is shaped as the mark -4.
        const double shape = nid >= 0 ? nid : -4;
        SCOPED_TRACE(testing::Message() << "figure " << Get(id, v::iid) << " nid " << nid);
        EXPECT_EQ(Get(id, v::horlength), 150);
        EXPECT_NEAR(Get(id, bv::y) + len, Get(id, bv::ystart) + Get(id, v::offy) + 150, 1e-3);
        EXPECT_EQ(Get(id, v::i_bottom), len + 15);
        const bool flag5 = s.e.flags[3] == 1;
        EXPECT_EQ(Get(id, v::side), flag5 && Even(shape) ? 1 : 0);
        if (!s.e.flags[0]) {  // distraction 2 slides the bar from the first step on
            const bool atEnd = flag5 ? Even(std::floor(shape / 2)) : Even(shape);
            EXPECT_EQ(Get(id, v::yoff), atEnd ? len : 0);
        }
        if (len == 150) return false;
        EXPECT_EQ(len, 150 + Get(s.controller, v::fakelength));
        return true;
    };
    return p;
}

// The bars stand at radius 300 (even positions) and 175 (odd) about the
// controller's place, 36 degrees apart from a start turn of 0, 10, ... 90;
// one bar's size differs from 25 by -3 x the multiplier outside and +3 x
// inside; without distractions the tunnel's centre is off the left edge;
// streaming makes the rings grow evenly; turning gives the bars the
// picture's turn; breathing swings the rings in turn.
Puzzle Ponzo() {
    Puzzle p = Make("Ponzo", rm::Ponzo, obj::o_ponzocontroller, obj::o_ponzotarget, 10, {1, 9});
    p.entries = Product(10, {{0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {1, 1, 1, 1, 1}}, {0},
                        {std::nullopt}, {1.25, 2.0});
    p.stepsIn = 2;
    p.roomCheck = [](Seen& s) {
        const bool plain = s.e.flags == Flags{0, 0, 0, 0, 0};
        const bool turning = s.e.flags[1], streaming = s.e.flags[2], breathing = s.e.flags[3];
        const int32_t ctrl = s.controller;
        EXPECT_EQ(Get(ctrl, bv::x), plain ? -50 : Get(ctrl, bv::xstart));
        EXPECT_EQ(Get(ctrl, v::intw), streaming ? 0 : 2);
        EXPECT_EQ(Get(ctrl, v::inth), streaming ? 0 : 1);
        if (turning) {
            EXPECT_EQ(std::fabs(Get(ctrl, v::rotdir)), 0.1);
        }
        if (!turning && !breathing) {
            const double startrot = Get(ctrl, v::startrot);
            EXPECT_TRUE(startrot >= 0 && startrot <= 90 && std::fmod(startrot, 10) == 0) << startrot;
        }
    };
    p.differs = [](Seen& s, int32_t id) {
        const int32_t ctrl = s.controller;
        const bool turning = s.e.flags[1], breathing = s.e.flags[3];
        const double swing = 2 * std::sin(Get(ctrl, v::blocksinus));
        const double iid = Get(id, v::iid), base = Get(id, v::base);
        const bool even = Even(iid);
        const double off = breathing ? (even ? 12 - swing : 7 + swing) : (even ? 12 : 7);
        EXPECT_NEAR(Get(id, v::off), off, 1e-6);
        // On its ring: 36 degrees a position from the start turn.
        const double dir = (36 * iid + Get(ctrl, v::startrot)) * kPi / 180, r = Get(id, v::off) * 25;
        EXPECT_NEAR(Get(id, bv::x), Get(ctrl, bv::xstart) + r * std::cos(dir), 2e-3);
        EXPECT_NEAR(Get(id, bv::y), Get(ctrl, bv::ystart) - r * std::sin(dir), 2e-3);
        if (turning) {
            EXPECT_EQ(Get(id, bv::image_angle), Get(ctrl, bv::image_angle));
        }
        const double nx = Get(id, v::number_x) - 40, ny = Get(id, v::number_y) - 40;
        EXPECT_TRUE(nx >= -3 && nx <= 3 && nx == std::round(nx)) << nx;
        EXPECT_TRUE(ny >= -3 && ny <= 3 && ny == std::round(ny)) << ny;
        if (base == 25) return false;
        EXPECT_EQ(base, 25 + (even ? -3 : 3) * s.e.multiplier);
        EXPECT_EQ(Get(ctrl, v::diff), base - 25);
        return true;
    };
    return p;
}

// One band's arcs reach further, by 10 x the multiplier; every band gets its
// place in the win column, its row partner as both side neighbours and the
// geometry of the distractions: longer arcs (3), a thin band sitting 15
// lower (4) and the wider box of the longer arcs or the pulse (3, 5). The
// tilt starts as a whole number within 5 either way.
Puzzle Jastrow() {
    Puzzle p = Make("Jastrow", rm::Jastrow, obj::o_jastrovcontroller, obj::o_jastrovobject, 8, {1, 9});
    p.entries = Product(10, {{0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 1, 1, 1, 1}}, {0},
                        {std::nullopt}, {1.25, 0.5});
    p.stepsIn = 2;
    p.differs = [](Seen& s, int32_t id) {
        const Flags& flags = s.e.flags;
        const bool longer = flags[1], thin = flags[2], wide = flags[1] || flags[3];
        const double iid = Get(id, v::iid), off = Get(id, v::fakeroffset);
        EXPECT_EQ(Get(id, v::wontargetx), 425);
        EXPECT_EQ(Get(id, v::wontargety), 70 + 75 * iid);
        EXPECT_EQ(Elem(id, v::endx, 0), 310 + off + (longer ? 110 : 0));
        EXPECT_EQ(Elem(id, v::endx, 1), 270 + off + (longer ? 110 : 0));
        EXPECT_EQ(Elem(id, v::control2x, 0), -10 + off);
        EXPECT_EQ(Elem(id, v::control2x, 1), -70 + off);
        EXPECT_EQ(Get(id, v::yoff), thin ? 40 : 80);
        EXPECT_EQ(Elem(id, v::starty, 1) - Elem(id, v::starty, 0), thin ? 40 : 80);
        EXPECT_EQ(Elem(id, v::startx, 1) - Elem(id, v::startx, 0), 10);
        EXPECT_EQ(Get(id, v::i_top), thin ? -65 : -50);
        EXPECT_EQ(Get(id, v::i_bottom), thin ? 70 : 100);
        EXPECT_EQ(Get(id, v::i_right), wide ? 450 : 340);
        EXPECT_EQ(Get(id, bv::y), Get(id, bv::ystart) + (thin ? 15 : 0));
        if (!flags[0]) {
            const double ang = Get(id, v::ang);
            EXPECT_TRUE(ang == std::round(ang) && std::fabs(ang) <= 5) << ang;
        }
        const double angdir = Get(id, v::angdir);
        EXPECT_TRUE(std::fabs(angdir) >= 0.1 && std::fabs(angdir) <= 0.15) << angdir;
        // Rows of two: the partner is both neighbours.
        const int32_t partner = s.figures[static_cast<size_t>(static_cast<int>(iid) ^ 1)];
        EXPECT_EQ(Get(id, v::lateinit), 1);
        EXPECT_EQ(Get(id, v::leftoverwrite), partner);
        EXPECT_EQ(Get(id, v::rightoverwrite), partner);
        if (off == 0) return false;
        EXPECT_EQ(off, 10 * s.e.multiplier);
        return true;
    };
    return p;
}

// ---------------------------------------------------------------------------
// Angle and position: the faker turned, tilted, displaced or lagging.

// The lines at even positions are mirrored (half width with distraction 4);
// one line is turned by +base x multiplier when mirrored and -base x
// multiplier otherwise, base 2.5 (2 with distraction 3); every line holds
// the same common tilt of 3 to 5 degrees either way; the faker's index is
// logged once.
Puzzle Zollner() {
    Puzzle p = Make("Zollner", rm::Zollner, obj::o_zollnercontroller, obj::o_zollnerarrow, 9, {1, 7, 42});
    p.entries = Product(10, {{0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 1, 1, 1}}, {0},
                        {std::nullopt}, {1.25, 2.0});
    p.roomCheck = [](Seen& s) {
        EXPECT_EQ(Get(s.controller, v::base), s.e.flags[1] ? 2 : 2.5);
        EXPECT_NEAR(Get(s.controller, v::illusionsstart), 1 + 10.0 / 25 * 8, 1e-9);
        const double tilt = Get(s.figures[0], v::rotation);
        EXPECT_TRUE(std::fabs(tilt) >= 3 && std::fabs(tilt) < 5) << tilt;
        EXPECT_EQ(Occurrences(s.log, "o_zollnerarrow "), 1);
        EXPECT_THAT(s.log, HasSubstr("o_zollnerarrow " + std::to_string(static_cast<int>(s.rand)) + "\n"));
    };
    p.differs = [](Seen& s, int32_t id) {
        const double i = Get(id, v::iid);
        const bool even = Even(i);
        EXPECT_EQ(Get(id, bv::image_xscale), (even ? -1 : 1) * (s.e.flags[2] ? 0.5 : 1)) << i;
        EXPECT_EQ(Get(id, v::rotation), Get(s.figures[0], v::rotation));
        const double angle = Get(id, bv::image_angle);
        if (angle == 0) return false;
        EXPECT_NEAR(angle, (even ? 1 : -1) * (s.e.flags[1] ? 2 : 2.5) * s.e.multiplier, 1e-5);
        return true;
    };
    return p;
}

// One row is really tilted, deeper by 10 and twice as tall, by 1.1 (0.9
// with flag 5) x multiplier either way; patterns 0, 1, 0 ... in figure
// order; with flag 3 every row and decorative row turned by the same +-5,
// with flag 5 every one on the second image.
Puzzle CafeWall() {
    Puzzle p = Make("CafeWall", rm::CafeWall, obj::o_cafewallcontroller, obj::o_cafewall, 9, {1, 7, 42});
    p.entries = Product(25, {{0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 0, 1, 0}, {1, 1, 1, 1, 1}}, {0}, {std::nullopt},
                        {1.25, 2.0});
    p.roomCheck = [](Seen& s) {
        const double shared = Get(s.controller, v::fakerotate);
        EXPECT_TRUE(shared == 5 || shared == -5) << shared;
        EXPECT_EQ(Get(s.controller, v::illusionsstart), 9);
        const double sprite = s.e.flags[3] ? spr::spr_cafewallrow_d5 : spr::spr_cafewallrow;
        for (int32_t deco : puzzle_test::All(s.h, obj::o_decocafewall)) {
            EXPECT_EQ(Get(deco, bv::image_index), 1) << "placed before the controller";
            EXPECT_EQ(Get(deco, bv::image_angle), s.e.flags[1] ? shared : 0);
            EXPECT_EQ(Get(deco, bv::sprite_index), sprite);
        }
    };
    p.differs = [](Seen& s, int32_t id) {
        const double shared = Get(s.controller, v::fakerotate);
        const double i = Get(id, v::iid);
        EXPECT_EQ(Get(id, bv::image_index), std::fmod(i, 2)) << i;
        EXPECT_EQ(Get(id, v::i_rotation), s.e.flags[1] ? shared : 0);
        EXPECT_EQ(Get(id, bv::sprite_index), s.e.flags[3] ? spr::spr_cafewallrow_d5 : spr::spr_cafewallrow);
        if (Get(id, v::fakerrot) == 0) {
            EXPECT_EQ(Get(id, bv::depth), 0);
            EXPECT_EQ(Get(id, bv::image_yscale), 1);
            return false;
        }
        EXPECT_NEAR(std::fabs(Get(id, v::fakerrot)), (s.e.flags[3] ? 0.9 : 1.1) * s.e.multiplier, 1e-9);
        EXPECT_EQ(Get(id, bv::depth), 10);
        EXPECT_EQ(Get(id, bv::image_yscale), 2);
        return true;
    };
    return p;
}

// One line has a displacement, 8 x multiplier against the sign of the tilt.
// Line mode tilts every line by rot with its own offset within 1.5 degrees;
// circle mode spreads the rings over three columns under the bands and
// draws no seeded tilt.
struct PoggendorffMode {
    Flags flags;
    bool circle;
    double rectwidth, rectoff, bars;
};
const std::vector<PoggendorffMode> kPoggendorffModes = {
    {{0, 0, 0, 0, 0}, false, 256, 128, 0}, {{0, 1, 0, 0, 0}, false, 256, 128, 0}, {{0, 0, 1, 0, 0}, false, 256, 128, 0},
    {{0, 0, 0, 1, 0}, true, 51.2, 384, 0}, {{0, 1, 1, 1, 0}, true, 64, 384, 1},
};
const PoggendorffMode& ModeOf(const Flags& flags) {
    for (const PoggendorffMode& m : kPoggendorffModes)
        if (m.flags == flags) return m;
    ADD_FAILURE() << "no mode for these flags";
    return kPoggendorffModes[0];
}

Puzzle Poggendorff() {
    Puzzle p = Make("Poggendorff", rm::Poggendorff, obj::o_poggencontrol, obj::o_poggenline, 9, {1, 9});
    std::vector<Flags> rows;
    for (const PoggendorffMode& m : kPoggendorffModes) rows.push_back(m.flags);
    p.entries = Product(25, rows, {0}, {std::nullopt}, {1.25, 2.0});
    p.roomCheck = [](Seen& s) {
        const PoggendorffMode& m = ModeOf(s.e.flags);
        const double flip = Get(s.controller, v::flip);
        ASSERT_TRUE(flip == 1 || flip == -1) << flip;
        EXPECT_EQ(Get(s.controller, v::rot), 10 * flip);
        EXPECT_EQ(Get(s.controller, v::illusionsstart), 9);
        EXPECT_NEAR(Get(s.controller, v::rectwidth), m.rectwidth, 1e-9);
        EXPECT_NEAR(Get(s.controller, v::rectoff), m.rectoff, 1e-9);
        EXPECT_EQ(Get(s.controller, v::displayasacircle), m.circle ? 1 : 0);
        EXPECT_EQ(Get(s.controller, v::circlehoralph), m.bars);
    };
    p.differs = [](Seen& s, int32_t id) {
        const PoggendorffMode& m = ModeOf(s.e.flags);
        const double flip = Get(s.controller, v::flip);
        const double i = Get(id, v::iid), diff = Get(id, v::diff);
        // With flag 4 every line has rocked for one step already.
        const double swing = m.flags[2] ? std::sin(Get(id, v::shift_ysin)) * 2.5 : 0;
        if (!m.circle) {
            EXPECT_EQ(Get(id, v::baserot), 10 * flip);
            EXPECT_LE(std::fabs(Get(id, v::linerot) - swing - 10 * flip), 1.5 + 1e-9);
            EXPECT_NEAR(Get(id, v::linerot) - swing - 10 * flip, Get(id, v::shiftrot), 1e-9);
            EXPECT_EQ(Get(id, bv::x), 640);
        } else {
            const int k = static_cast<int>(i);
            const double reach = m.rectoff + m.rectwidth / 2;
            const double column = k % 3 == 0 ? 640 - reach - 10 : k % 3 == 2 ? 640 + reach - 10 : 640;
            const double shift = (k % 2 == 0 ? 1 : -1) * m.rectwidth * 0.4;
            EXPECT_NEAR(Get(id, bv::x), column + shift, 1e-3) << k;
            EXPECT_NEAR(Get(id, v::linerot), swing, 1e-9);
            EXPECT_NEAR(Get(id, v::i_rotation), swing, 1e-9);
            EXPECT_EQ(Get(id, v::shiftrot), 0) << "no seeded tilt";
        }
        if (diff == 0) return false;
        EXPECT_EQ(diff, 8 * s.e.multiplier * -flip);
        return true;
    };
    return p;
}

// The faker carries the faker mark; every figure turns 2 to 5 degrees,
// both ways occurring over the sweep.
Puzzle Ehrenstein() {
    Puzzle p = Make("Ehrenstein", rm::Ehrenstein, obj::o_ehrencontroller, obj::o_ehrenstein, 8, {1, 7, 42});
    p.entries = Product(10, kEachFlagAndAll, {0}, {std::nullopt}, {1.25});
    p.differs = [](Seen& s, int32_t id) {
        const double ang = Get(id, v::ang);
        EXPECT_GE(std::fabs(ang), 2);
        EXPECT_LE(std::fabs(ang), 5);
        s.tally[ang < 0 ? "left" : "right"] += 1;
        return Get(id, v::faker) == 1;
    };
    p.overall = [](const Tally& t) {
        EXPECT_GT(t.count("left") ? t.at("left") : 0, 10);
        EXPECT_GT(t.count("right") ? t.at("right") : 0, 10);
    };
    return p;
}

// The faker's flash is displaced by -4 x multiplier; only it.
Puzzle FlashLag() {
    Puzzle p = Make("FlashLag", rm::FlashLag, obj::o_flashcontrol, obj::o_flashlag, 8, {3, 8});
    p.entries = {
        {.points = 0, .flags = {0, 0, 0, 0, 0}, .multiplier = 1.25},
        {.points = 25, .flags = {0, 0, 0, 0, 0}, .multiplier = 2},
        {.points = 12.5, .flags = {0, 0, 0, 0, 0}, .multiplier = 1.25},
        {.points = 0, .flags = {0, 0, 1, 0, 0}, .multiplier = 1.25},
        {.points = 0, .flags = {0, 0, 0, 1, 0}, .multiplier = 1.25},
        {.points = 0, .flags = {0, 0, 1, 1, 0}, .multiplier = 0.5},
        {.points = 0, .flags = {1, 0, 0, 0, 0}, .multiplier = 1.25},
    };
    p.freshHarness = true;
    p.differs = [](Seen& s, int32_t id) {
        if (Get(id, v::offset) == 0) return false;
        EXPECT_DOUBLE_EQ(Get(id, v::offset), -4 * s.e.multiplier);
        EXPECT_EQ(Get(id, v::i_cantbefaker), 0);
        return true;
    };
    return p;
}

// Only the faker's timer is armed, for its first rest of 60 to 180 steps.
Puzzle AnomalousMotion() {
    Puzzle p =
        Make("AnomalousMotion", rm::AnomalousMotion, obj::o_anomalouscontrol, obj::o_anomalouscircle, 55, {6, 17});
    p.entries = Product(10, kEachFlagAndAll, {0}, {std::nullopt}, {1.25, 2.0});
    p.differs = [](Seen&, int32_t id) {
        TestFrame t;
        const double alarm = Num(t.F.on(id).get(bv::alarm, 0));
        if (alarm == -1) return false;
        EXPECT_GE(alarm, 60);
        EXPECT_LE(alarm, 180);
        EXPECT_EQ(Get(id, v::i_cantbefaker), 0);
        return true;
    };
    return p;
}

// ---------------------------------------------------------------------------
// Lightness and colour: the faker's grey, colour or faint dot.

// One square differs from the neutral grey, by 20 x diffmultiplier value
// steps lighter or darker.
Puzzle CheckerShadow() {
    Puzzle p = Make("CheckerShadow", rm::CheckerShadow, obj::o_checkercontrol, obj::o_checkergridsquare, 9, {1, 7, 42});
    p.entries = Product(0,
                        {{0, 0, 0, 0, 0},
                         {1, 0, 0, 0, 0},
                         {0, 1, 0, 0, 0},
                         {0, 0, 1, 0, 0},
                         {0, 0, 0, 1, 0},
                         {0, 0, 0, 0, 1},
                         {1, 1, 0, 0, 0},
                         {0, 0, 1, 1, 0}},
                        {0, 1}, {std::nullopt}, {1.25});
    p.roomCheck = [](Seen& s) {
        EXPECT_EQ(Get(s.controller, v::realcolor), 8421504) << "grey 128";
        const double fake = Get(s.controller, v::fakecolor);
        EXPECT_EQ(std::abs(Value(s.h, fake) - 128), 25) << "20 x 1.25 value steps";
        EXPECT_EQ(Num(s.h.Call("colour_get_saturation", {fake})), 0);
    };
    p.differs = [](Seen& s, int32_t id) {
        const double blend = Get(id, bv::image_blend);
        if (blend == Get(s.controller, v::realcolor)) return false;
        EXPECT_EQ(blend, Get(s.controller, v::fakecolor));
        return true;
    };
    return p;
}

// One figure has the faker's inner grey: the common grey 128, the faker's
// 128 -/+ 45 x multiplier (clamped); light surrounds (188..228) on even
// numbers, dark ones (28..68) on odd numbers.
Puzzle ColourContrast() {
    Puzzle p = Make("ColourContrast", rm::ColorContrast, obj::o_colorcontroller, obj::o_colorparent, 15, {1, 7, 42});
    p.entries = Product(0, kEachFlagAndAll, {0}, {std::nullopt}, {1.25, 3.0});
    p.roomCheck = [](Seen& s) {
        EXPECT_EQ(Get(s.controller, v::realcolor), 8421504);
        const double fake = Value(s.h, Get(s.controller, v::fakecolor));
        const double want = s.e.multiplier == 3.0 ? 127 : 56;  // 255 / 0 clamped; 72 / 184
        EXPECT_NEAR(std::fabs(fake - 128), want + (s.e.multiplier == 3.0 && fake < 128), 0) << "faker value " << fake;
    };
    p.differs = [](Seen& s, int32_t id) {
        const double nid = Get(id, v::nid), outer = Value(s.h, Get(id, v::outercolor));
        if (nid >= 0) {
            if (Even(nid))
                EXPECT_TRUE(outer >= 188 && outer <= 228) << "nid " << nid << " outer " << outer;
            else
                EXPECT_TRUE(outer >= 28 && outer <= 68) << "nid " << nid << " outer " << outer;
        }
        if (Get(id, v::innercolor) == Get(s.controller, v::realcolor)) return false;
        EXPECT_EQ(Get(id, v::innercolor), Get(s.controller, v::fakecolor));
        return true;
    };
    return p;
}

// One figure's inner grey differs from the controller's base grey, by 6 x
// multiplier levels (cut to a whole number), lighter in the dark palette
// and darker in the light one. The room takes the base grey.
Puzzle IllusoryContour() {
    Puzzle p =
        Make("IllusoryContour", rm::IllusoryContour, obj::o_contourcontrol, obj::o_contourobject, 15, {1, 7, 42});
    p.entries = Product(10, kEachFlagAndAll, {0, 1}, {std::nullopt}, {1.25, 0.25});
    p.roomCheck = [](Seen& s) {
        const double base = s.e.dark ? 0x404040 : 0xC0C0C0;
        EXPECT_EQ(Get(s.controller, v::basecolor), base);
        EXPECT_EQ(Num(s.h.Call("layer_background_get_blend", {s.h.Call("layer_background_get_id", {lay::Background})})),
                  base);
    };
    p.differs = [](Seen& s, int32_t id) {
        const double base = s.e.dark ? 0x404040 : 0xC0C0C0;
        const double inner = Get(id, v::innercolor);
        if (inner == base) return false;
        const int want = static_cast<int>((static_cast<int>(base) & 255) + (s.e.dark ? 6 : -6) * s.e.multiplier);
        EXPECT_EQ(inner, want * 65793) << "a grey " << (s.e.dark ? "lighter" : "darker") << " by 6 x " << s.e.multiplier
                                       << ", cut";
        return true;
    };
    return p;
}

// Only the faker's dot shows, faintly: its target opacity 0.35 x the
// multiplier, fading in from 0.02; every other dot stays invisible.
Puzzle HermannGrid() {
    Puzzle p = Make("HermannGrid", rm::HermannGrid, obj::o_hermanncontroller, obj::o_scintdot, 28, {12, 5});
    p.entries = Product(10, kEachFlagAndAll, {0}, {std::nullopt}, {1.0, 2.0});
    p.differs = [](Seen& s, int32_t id) {
        if (Get(id, v::alphmax) == 0) {
            EXPECT_EQ(Get(id, v::alph), 0);
            return false;
        }
        EXPECT_NEAR(Get(id, v::alphmax), 0.35 * s.e.multiplier, 1e-9);
        EXPECT_NEAR(Get(id, v::alph), 0.02, 1e-9);
        return true;
    };
    return p;
}

// One block's colour differs from the background grey 179, by 4 x
// multiplier in value, always lighter with the brightness raised at the base
// difficulty (both signs drawn otherwise). The rings show exactly with
// flag 4.
Puzzle Cornsweet() {
    Puzzle p = Make("Cornsweet", rm::Cornsweet, obj::o_corncontroller, obj::o_cornsweet, 18, {1, 7, 42});
    p.entries = Product(
        25, {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}}, {0},
        {0.0, 0.4}, {1.0, 2.5});
    p.roomCheck = [](Seen& s) {
        EXPECT_THAT(s.log, HasSubstr("Viable fakers: 18\n"));
        const std::vector<int32_t> rings = puzzle_test::All(s.h, obj::o_movingring);
        ASSERT_EQ(rings.size(), 2u);
        for (int32_t ring : rings) EXPECT_EQ(Get(ring, bv::visible), s.e.flags[2]);
    };
    p.differs = [](Seen& s, int32_t id) {
        constexpr double kBackground = 11776947;  // the room's grey 179
        const double clr = Get(id, v::clr);
        if (clr == kBackground) return false;
        const double delta = Value(s.h, clr) - 179;
        EXPECT_EQ(std::fabs(delta), 4 * s.e.multiplier);
        EXPECT_EQ(clr, Num(s.h.Call("make_color_hsv", {0, 0, 179 + delta}))) << "only the value moves";
        if (s.e.flags == Flags{0, 0, 0, 0, 0} && s.e.brightness.value_or(0) > 0)
            EXPECT_GT(delta, 0) << "lighter in a brightened picture";
        else
            s.tally[delta > 0 ? "lighter" : "darker"] += 1;
        return true;
    };
    p.overall = [](const Tally& t) { EXPECT_EQ(t.size(), 2u) << "both signs are drawn"; };
    return p;
}

// The figures alternate red with horizontal stripes and green with vertical
// ones (no direction in ring mode, flag 3) on a light or dark background;
// only the chosen figure carries the faker flag; the hue offset turns both
// colours alike.
Puzzle Watercolour() {
    Puzzle p = Make("Watercolour", rm::Watercolor, obj::o_watercontroller, obj::o_watercolor, 15, {1, 7, 42});
    p.entries = Product(
        25, {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {1, 1, 0, 0, 1}},
        {0, 1}, {std::nullopt}, {1.25});
    p.roomCheck = [](Seen& s) {
        EXPECT_THAT(s.log, HasSubstr("Viable fakers: 15\n"));
        TestFrame t;
        EXPECT_EQ(Num(t.F.script(krl_Script_get_bg_color)), s.e.dark ? 2236962 : 14540253);
        const double blend0 = Get(s.figures[0], bv::image_blend), blend1 = Get(s.figures[1], bv::image_blend);
        if (!s.e.flags[0]) {
            EXPECT_EQ(blend0, 255);
            EXPECT_EQ(blend1, 32768);
        } else {
            const double hue0 = Num(s.h.Call("color_get_hue", {blend0}));
            const double hue1 = Num(s.h.Call("color_get_hue", {blend1}));
            EXPECT_NEAR(std::fmod(hue1 - hue0 + 255, 255), 85, 1.5) << "turned alike";
        }
    };
    p.differs = [](Seen& s, int32_t id) {
        const bool even = Even(Get(id, v::iid));
        EXPECT_EQ(Get(id, bv::image_blend), Get(s.figures[even ? 0 : 1], bv::image_blend));
        EXPECT_EQ(Get(id, v::horizontal), even && !s.e.flags[1] ? 1 : 0);
        EXPECT_EQ(Get(id, v::maincl), s.e.dark ? 16777215 : 0);
        EXPECT_EQ(Get(id, v::overlayalph), s.e.flags[3]);
        return Get(id, v::faker) == 1;
    };
    return p;
}

// One bar's grey differs from 128, its value moved by 22.5 x multiplier
// (17.5 x with the fine stripes), down at an even position and up at an odd
// one (both occurring over the sweep); its colour number is printed.
Puzzle Munker() {
    Puzzle p = Make("Munker", rm::Munker, obj::o_munkercontroller, obj::o_munkerline, 9, {1, 7, 42});
    p.entries = Product(
        25, {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 1, 1, 1}}, {0},
        {std::nullopt}, {1.0, 2.0});
    p.roomCheck = [](Seen& s) {
        EXPECT_THAT(s.log, HasSubstr("Viable fakers: 9\n"));
        EXPECT_EQ(Get(s.controller, v::diff), (s.e.flags[2] ? 17.5 : 22.5) * s.e.multiplier);
        EXPECT_EQ(Get(s.controller, v::realcolor), 8421504);
    };
    p.differs = [](Seen& s, int32_t id) {
        const double color = Get(id, v::color);
        if (color == 8421504) return false;
        const double diff = (s.e.flags[2] ? 17.5 : 22.5) * s.e.multiplier;
        const bool even = Even(Get(id, v::iid));
        s.tally[even ? "even" : "odd"] += 1;
        EXPECT_EQ(color, Num(s.h.Call("make_colour_hsv", {128, 0, 128 + (even ? -diff : diff)})));
        EXPECT_EQ(color, Get(s.controller, v::fakecolor));
        EXPECT_THAT(s.log, HasSubstr("\n" + std::to_string(static_cast<int64_t>(color)) + "\n"));
        return true;
    };
    p.overall = [](const Tally& t) { EXPECT_EQ(t.size(), 2u) << "the faker at even and at odd positions"; };
    return p;
}

// ---------------------------------------------------------------------------

std::vector<Puzzle> Puzzles() {
    return {TutorialShapes(),  TutorialColour(), MuellerLyer(),   HermannGrid(), Zollner(),
            ColourContrast(),  Ebbinghaus(),     CheckerShadow(), TLine(),       IllusoryContour(),
            AnomalousMotion(), Ponzo(),          Poggendorff(),   Watercolour(), Cornsweet(),
            FlashLag(),        Jastrow(),        Ehrenstein(),    CafeWall(),    Munker()};
}

std::string Describe(const Puzzle& p, int64_t seed, const Entry& e) {
    testing::Message m;
    m << p.name << ", seed " << seed << ", points " << e.points << ", flags ";
    for (int f : e.flags) m << f;
    m << ", dark " << e.dark << ", multiplier " << e.multiplier;
    if (e.brightness) m << ", brightness " << *e.brightness;
    return m.GetString();
}

// A failing row names its puzzle (the parameter itself holds functions).
void PrintTo(const Puzzle& p, std::ostream* os) { *os << p.name; }

// Enters the room with the entry's start values and checks it: the
// puzzle's promises, then exactly one differing figure, the chosen one.
void CheckEntry(GameHarness& h, const Puzzle& p, const Entry& e, Tally& tally) {
    puzzle_test::SetStartGlobals(
        h, {.points = e.points, .flags = e.flags, .darkmode = e.dark, .diffmultiplier = e.multiplier});
    if (e.brightness) h.SetGlobal(v::brightness, *e.brightness);
    const size_t logStart = h.Log().size();
    h.Goto(p.room);
    h.Step(p.stepsIn);
    ASSERT_THAT(h.Errors(), IsEmpty());
    ASSERT_EQ(h.Count(p.controller), 1);
    const std::vector<int32_t> figures = h.All(p.figure);
    ASSERT_EQ(figures.size(), p.figureCount);
    const int32_t controller = h.Find(p.controller, 0);
    Seen seen{h, e, controller, figures, h.Log().substr(logStart), tally, Get(controller, v::rand)};
    if (p.roomCheck) p.roomCheck(seen);
    std::vector<double> differing;
    for (int32_t id : figures)
        if (p.differs(seen, id)) differing.push_back(Get(id, v::iid));
    EXPECT_THAT(differing, ::testing::ElementsAre(seen.rand)) << "the figures that differ, by number";
}

class FakerTable : public ::testing::TestWithParam<Puzzle> {};

TEST_P(FakerTable, ExactlyOneFigureDiffersAndTheControllerChoseIt) {
    const Puzzle& p = GetParam();
    Tally tally;
    for (int64_t seed : p.seeds) {
        if (p.freshHarness) {
            for (const Entry& e : p.entries) {
                SCOPED_TRACE(Describe(p, seed, e));
                GameHarness h({.seed = seed});
                ASSERT_TRUE(h.Started());
                h.Step(1);
                CheckEntry(h, p, e, tally);
            }
            continue;
        }
        GameHarness h({.seed = seed});
        ASSERT_TRUE(h.Started());
        h.Step(1);
        for (const Entry& e : p.entries) {
            SCOPED_TRACE(Describe(p, seed, e));
            CheckEntry(h, p, e, tally);
            if (HasFatalFailure()) return;
        }
    }
    if (p.overall) p.overall(tally);
}

INSTANTIATE_TEST_SUITE_P(EveryPuzzleRoom, FakerTable, ::testing::ValuesIn(Puzzles()),
                         [](const ::testing::TestParamInfo<Puzzle>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace game_faker_table_test
