// The Jastrow puzzle (the one band with longer arcs, each band's place and
// row partner: faker_table_test.cpp): candidates follow the points; the
// distractions stretch, thin, tilt and pulse the bands; a pick is judged by
// the arcs, a wrong one straightens and greys the band, the right one lines
// all bands up with end marks; the band's drawing (arcs, caps, ends, fill)
// in its turned and scaled frame; the level tile's two pulsing bands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/levels/levels_support.h"
#include "tests/game/puzzle/puzzle_support.h"

namespace game_jastrow_test {

using harness::BuiltinCall;
using harness::GameHarness;
using puzzle_test::Num;
using puzzle_test::TestFrame;
using ::testing::IsEmpty;

namespace {

using puzzle_test::All;

constexpr double kPi = 3.14159265358979323846;

template <typename Var>
double Get(int32_t id, Var var) {
    TestFrame t;
    return Num(t.F.on(id).get(var));
}
double Elem(int32_t id, gs::GameVar var, int e) {
    TestFrame t;
    return Num(t.F.on(id).get(var)[e]);
}
template <typename Var>
void Set(int32_t id, Var var, double value) {
    TestFrame t;
    t.F.on(id).set(var, value);
}

int32_t Controller(GameHarness& h) { return All(h, obj::o_jastrovcontroller)[0]; }
std::vector<int32_t> Bands(GameHarness& h) { return All(h, obj::o_jastrovobject); }

// The room after the controller's set-up has reached the bands' geometry.
void Enter(GameHarness& h, const puzzle_test::Start& s) {
    puzzle_test::SetStartGlobals(h, s);
    h.Goto(rm::Jastrow);
    h.Step(2);
}

int32_t Chosen(GameHarness& h) {
    const double rand = Get(Controller(h), v::rand);
    for (int32_t id : Bands(h))
        if (Get(id, v::iid) == rand) return id;
    return -1;
}

// Picks are refused while the last pick's mark is shown.
void AwaitNoMark(GameHarness& h) {
    for (int k = 0; k < 600 && h.Count(obj::o_validation) > 0; ++k) h.Step(1);
    ASSERT_EQ(h.Count(obj::o_validation), 0);
}

void Pick(GameHarness& h, int32_t id) {
    h.MouseTo(static_cast<int>(std::lround(Get(id, bv::x) + 150)), static_cast<int>(std::lround(Get(id, bv::y) + 40)));
    h.Step(1);
    h.Click(harness::mb::Left);
}

struct Pt {
    double x, y;
};

// A point of the band's frame: (along, across) turned by a degrees about p.
Pt Turn(Pt p, double along, double across, double a) {
    const double r = a * kPi / 180;
    return {p.x + along * std::cos(r) + across * std::sin(r), p.y - along * std::sin(r) + across * std::cos(r)};
}

Pt Bezier(Pt p0, Pt p1, Pt p2, Pt p3, double t) {
    const double m = 1 - t;
    return {m * m * m * p0.x + 3 * m * m * t * p1.x + 3 * m * t * t * p2.x + t * t * t * p3.x,
            m * m * m * p0.y + 3 * m * m * t * p1.y + 3 * m * t * t * p2.y + t * t * t * p3.y};
}

// The calls a band's drawing made: from the blending switch whose first
// arc segment starts at its pivot up to the end of its fill (or the next
// band).
std::vector<BuiltinCall> BandCalls(GameHarness& h, Pt pivot) {
    const auto& all = h.Calls().All();
    for (size_t k = 0; k < all.size(); ++k) {
        if (all[k].name != "gpu_set_blendenable" || all[k].Num(0) != 0) continue;
        size_t j = k + 1;
        while (j < all.size() && all[j].name != "draw_line_width") ++j;
        if (j == all.size() || std::fabs(all[j].Num(0) - pivot.x) > 1e-3 || std::fabs(all[j].Num(1) - pivot.y) > 1e-3)
            continue;
        std::vector<BuiltinCall> out;
        for (j = k; j < all.size(); ++j) {
            if (j > k && all[j].name == "gpu_set_blendenable" && all[j].Num(0) == 0) break;
            out.push_back(all[j]);
            if (all[j].name == "draw_primitive_end" || all[j].name == "shader_reset") break;
        }
        return out;
    }
    return {};
}

std::vector<BuiltinCall> Named(const std::vector<BuiltinCall>& calls, const std::string& name) {
    std::vector<BuiltinCall> out;
    for (const BuiltinCall& c : calls)
        if (c.name == name) out.push_back(c);
    return out;
}

}  // namespace

// Candidates at the base difficulty: round(1 + 8 x points / 25), at most
// the eight bands.
TEST(Jastrow, CandidatesGrowWithThePoints) {
    GameHarness h({.seed = 4});
    ASSERT_TRUE(h.Started());
    h.Step(1);
    for (const auto& [points, viable] : std::vector<std::pair<double, int>>{{0, 1}, {12.5, 5}, {25, 8}}) {
        SCOPED_TRACE(points);
        Enter(h, {.points = points});
        EXPECT_EQ(Get(Controller(h), v::illusionsstart), 1 + points / 25 * 8);
        int candidates = 0;
        for (int32_t id : Bands(h)) candidates += Get(id, v::i_cantbefaker) == 0;
        EXPECT_EQ(candidates, viable);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A wrong pick is a miss: the band is judged at its middle, straightens a
// degree a step and turns to the subtle colour. The chosen band's pick wins:
// it comes to the front, every band straightens and glides (20 across, 10
// down a step) into the column, the unpicked ones greyed, each with a mark
// through the end of its upper arc.
TEST(Jastrow, APickIsJudgedByTheArcsAndTheWinLinesTheBandsUp) {
    GameHarness h({.seed = 12});
    ASSERT_TRUE(h.Started());
    h.Step(1);
    Enter(h, {.points = 25});
    const int32_t chosen = Chosen(h);
    ASSERT_NE(chosen, -1);
    const std::vector<int32_t> bands = Bands(h);
    const int32_t wrong = bands[Get(chosen, v::iid) == 0 ? 1 : 0];

    h.Calls().Clear();
    Set(wrong, v::ang, 3.4);
    Pick(h, wrong);
    ASSERT_THAT(h.Errors(), IsEmpty());
    EXPECT_EQ(Num(h.Global(v::won)), 0);
    EXPECT_EQ(Num(h.Global(v::points)), 24);
    EXPECT_EQ(Get(wrong, v::accusedstate), 1);
    std::vector<BuiltinCall> marks;
    for (const auto& call : h.Calls().Named("instance_create_depth"))
        if (call.Num(3) == static_cast<double>(obj::o_validation)) marks.push_back(call);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NEAR(marks[0].Num(0), Get(wrong, bv::x) + 150, 1e-3);
    EXPECT_NEAR(marks[0].Num(1), Get(wrong, bv::y) + 40, 1e-3);
    // Straightening, a step at a time, from either side.
    struct Straighten {
        double from;
        std::vector<double> then;
    };
    for (const Straighten& s : {Straighten{3.4, {2, 1, 0, 0}}, Straighten{-0.4, {0}}, Straighten{0.4, {0}},
                                Straighten{-2.6, {-2, -1, 0}}}) {
        SCOPED_TRACE(s.from);
        Set(wrong, v::ang, s.from);
        for (double want : s.then) {
            h.Step(1);
            EXPECT_EQ(Get(wrong, v::ang), want);
        }
    }
    // The picked band's ends are drawn in the subtle colour, the others' in
    // the main one.
    h.Calls().Clear();
    h.Step(1);
    for (int32_t id : {wrong, chosen}) {
        const std::vector<BuiltinCall> band = BandCalls(h, {Get(id, bv::x), Get(id, bv::y)});
        const std::vector<BuiltinCall> ends = Named(band, "draw_line_width_color");
        ASSERT_EQ(ends.size(), 2u);
        EXPECT_EQ(ends[0].Num(5), id == wrong ? 4210752 : 0);
    }

    Set(chosen, v::ang, 4);
    AwaitNoMark(h);
    Pick(h, chosen);
    ASSERT_THAT(h.Errors(), IsEmpty());
    EXPECT_EQ(Num(h.Global(v::won)), 1);
    EXPECT_EQ(Get(chosen, v::accusedstate), -1);
    EXPECT_EQ(Get(chosen, bv::depth), -1000);
    const double x0 = Get(chosen, bv::x), y0 = Get(chosen, bv::y), ang0 = Get(chosen, v::ang);
    EXPECT_GE(ang0, 3);
    h.Step(1);
    const double tx = Get(chosen, v::wontargetx), ty = Get(chosen, v::wontargety);
    EXPECT_NEAR(std::fabs(Get(chosen, bv::x) - x0), std::min(20.0, std::fabs(tx - x0)), 1e-3);
    EXPECT_NEAR(std::fabs(Get(chosen, bv::y) - y0), std::min(10.0, std::fabs(ty - y0)), 1e-3);
    EXPECT_EQ(Get(chosen, v::ang), ang0 - 1);
    h.Step(70);
    for (int32_t id : bands) {
        EXPECT_EQ(Get(id, bv::x), 425);
        EXPECT_EQ(Get(id, bv::y), 70 + 75 * Get(id, v::iid));
        EXPECT_EQ(Get(id, v::ang), 0);
    }
    // A band 45 away needs 20, 20 and 5.
    Set(bands[3], bv::x, 380);
    for (double want : {400, 420, 425}) {
        h.Step(1);
        EXPECT_EQ(Get(bands[3], bv::x), want);
    }
    h.Calls().Clear();
    h.Step(1);
    for (int32_t id : bands) {
        SCOPED_TRACE(id);
        const std::vector<BuiltinCall> band = BandCalls(h, {Get(id, bv::x), Get(id, bv::y)});
        const std::vector<BuiltinCall> ends = Named(band, "draw_line_width_color");
        ASSERT_EQ(ends.size(), 2u);
        EXPECT_EQ(ends[0].Num(5), id == chosen ? 0 : 4210752);
        const double ex = Get(id, bv::x) + Elem(id, v::endx, 0), ey = Get(id, bv::y) + Elem(id, v::endy, 0);
        int found = 0;
        for (const auto& call : h.Calls().Named("draw_line_width"))
            found += call.Num(0) == ex && call.Num(1) == ey - 50 && call.Num(2) == ex && call.Num(3) == ey + 50 &&
                     call.Num(4) == 3;
        EXPECT_EQ(found, 1);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The band: its upper arc in 15 segments and its lower in 10, round caps at
// both ends of each, drawn without blending; the two straight ends with
// blending; the fan from the pivot along the upper arc (a pixel higher),
// the lower arc back (a pixel lower) to the lower start, at alpha 0.8. All
// points are scaled and turned about the pivot. The thin band (distraction
// 4) is only outlined and leaves the alpha alone.
TEST(Jastrow, TheBandIsDrawnFromItsTurnedAndScaledArcs) {
    GameHarness h({.seed = 2});
    ASSERT_TRUE(h.Started());
    h.Step(1);
    Enter(h, {.points = 25});
    const int32_t band = Bands(h)[2];
    Set(band, v::ang, 20);
    Set(band, v::scale, 1.5);
    h.Calls().Clear();
    h.Step(1);
    ASSERT_THAT(h.Errors(), IsEmpty());
    const double s = 1.5, a = 20;
    const Pt P{Get(band, bv::x), Get(band, bv::y)};
    const auto el = [&](gs::GameVar var, int e) { return Elem(band, var, e); };
    // The two arcs in the band's own frame (pivot at 0, 0), then turned.
    const Pt q{s * (el(v::startx, 1) - el(v::startx, 0)), s * (el(v::starty, 1) - el(v::starty, 0))};
    Pt arc[2][4];
    for (int e = 0; e < 2; ++e) {
        const Pt start = e == 0 ? Pt{0, 0} : q;
        const Pt end{start.x + s * el(v::endx, e), start.y + s * el(v::endy, e)};
        arc[e][0] = start;
        arc[e][1] = {start.x + s * el(v::control1x, e), start.y + s * el(v::control1y, e)};
        arc[e][2] = {end.x + s * el(v::control2x, e), end.y + s * el(v::control2y, e)};
        arc[e][3] = end;
    }
    const auto turned = [&](Pt local) { return Turn(P, local.x, local.y, a); };
    const std::vector<BuiltinCall> calls = BandCalls(h, P);
    ASSERT_FALSE(calls.empty());
    const std::vector<BuiltinCall> segments = Named(calls, "draw_line_width");
    ASSERT_EQ(segments.size(), 25u);
    const int steps[2] = {15, 10};
    std::vector<Pt> points[2];
    size_t n = 0;
    for (int e = 0; e < 2; ++e) {
        Pt prev = turned(arc[e][0]);
        for (int i = 1; i <= steps[e]; ++i, ++n) {
            const Pt p = turned(Bezier(arc[e][0], arc[e][1], arc[e][2], arc[e][3], static_cast<double>(i) / steps[e]));
            SCOPED_TRACE(testing::Message() << "arc " << e << " segment " << i);
            EXPECT_NEAR(segments[n].Num(0), prev.x, 0.01);
            EXPECT_NEAR(segments[n].Num(1), prev.y, 0.01);
            EXPECT_NEAR(segments[n].Num(2), prev.x + 1.02 * (p.x - prev.x), 0.01);
            EXPECT_NEAR(segments[n].Num(3), prev.y + 1.02 * (p.y - prev.y), 0.01);
            EXPECT_EQ(segments[n].Num(4), 5);
            points[e].push_back(p);
            prev = p;
        }
    }
    const std::vector<BuiltinCall> caps = Named(calls, "draw_circle");
    ASSERT_EQ(caps.size(), 4u);
    const Pt capAt[4] = {turned(arc[0][0]), turned(arc[0][3]), turned(arc[1][0]), turned(arc[1][3])};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(caps[k].Num(0), capAt[k].x, 0.01);
        EXPECT_NEAR(caps[k].Num(1), capAt[k].y, 0.01);
        EXPECT_EQ(caps[k].Num(2), 2.5);
    }
    const std::vector<BuiltinCall> blend = Named(calls, "gpu_set_blendenable");
    ASSERT_EQ(blend.size(), 2u);
    EXPECT_EQ(blend[1].Num(0), 1);
    const std::vector<BuiltinCall> ends = Named(calls, "draw_line_width_color");
    ASSERT_EQ(ends.size(), 2u);
    const Pt endFrom[2] = {P, turned(arc[0][3])}, endTo[2] = {turned(q), turned(arc[1][3])};
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_NEAR(ends[k].Num(0), endFrom[k].x, 0.01);
        EXPECT_NEAR(ends[k].Num(1), endFrom[k].y, 0.01);
        EXPECT_NEAR(ends[k].Num(2), endTo[k].x, 0.01);
        EXPECT_NEAR(ends[k].Num(3), endTo[k].y, 0.01);
        EXPECT_EQ(ends[k].Num(4), 5);
    }
    // The fill.
    const std::vector<BuiltinCall> alpha = Named(calls, "draw_set_alpha");
    ASSERT_FALSE(alpha.empty());
    EXPECT_EQ(alpha.back().Num(0), 0.8);
    const std::vector<BuiltinCall> begin = Named(calls, "draw_primitive_begin");
    ASSERT_EQ(begin.size(), 1u);
    EXPECT_EQ(begin[0].Num(0), 6);
    std::vector<Pt> fan = {P};
    for (const Pt& p : points[0]) fan.push_back({p.x, p.y - 1});
    fan.push_back(turned(arc[1][3]));
    for (auto it = points[1].rbegin(); it != points[1].rend(); ++it) fan.push_back({it->x, it->y + 1});
    fan.push_back(turned(q));
    const std::vector<BuiltinCall> vertices = Named(calls, "draw_vertex");
    ASSERT_EQ(vertices.size(), 28u);
    for (size_t k = 0; k < fan.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(vertices[k].Num(0), fan[k].x, 0.01);
        EXPECT_NEAR(vertices[k].Num(1), fan[k].y, 0.01);
    }

    // The thin band: outlines only, the alpha untouched until the figure
    // sets it back to 1.
    puzzle_test::SetStartGlobals(h, {.points = 25, .flags = {0, 0, 1, 0, 0}});
    h.Step(1);
    h.Calls().Clear();
    h.Step(1);
    const std::vector<BuiltinCall> thin = BandCalls(h, {Get(band, bv::x), Get(band, bv::y)});
    ASSERT_FALSE(thin.empty());
    EXPECT_THAT(Named(thin, "draw_primitive_begin"), IsEmpty());
    EXPECT_EQ(h.Calls().Count("draw_primitive_begin"), 0);
    EXPECT_EQ(Named(thin, "draw_line_width").size(), 25u);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The number label sits inside its band, clear of both arcs, with the
// band whole and thin, flat and tilted to either limit: at the label's x the
// upper arc (its line 5 wide) ends at least 9 pixels (half a label) above
// the label's middle and the lower arc begins at least 9 below it.
TEST(Jastrow, TheLabelSitsBetweenTheArcs) {
    const struct {
        const char* name;
        std::vector<int> flags;
    } looks[] = {{"whole", {0, 0, 0, 0, 0}}, {"thin", {0, 0, 1, 0, 0}}, {"thin and longer", {0, 1, 1, 0, 0}}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        GameHarness h({.seed = 3});
        ASSERT_TRUE(h.Started());
        h.Step(1);
        Enter(h, {.points = 25, .flags = look.flags});
        for (double tilt : {-5.0, 0.0, 5.0}) {
            SCOPED_TRACE(tilt);
            for (int32_t band : Bands(h)) {
                Set(band, v::ang, tilt);
                const double lx = Get(band, bv::x) + Get(band, v::number_x);
                const double ly = Get(band, bv::y) + Get(band, v::number_y);
                // Each arc, turned about the upper arc's start, at the label's x.
                double at[2] = {0, 0};
                for (int arc = 0; arc < 2; ++arc) {
                    const Pt s{Elem(band, v::startx, arc), Elem(band, v::starty, arc)};
                    const Pt e{s.x + Elem(band, v::endx, arc), s.y + Elem(band, v::endy, arc)};
                    const Pt c1{s.x + Elem(band, v::control1x, arc), s.y + Elem(band, v::control1y, arc)};
                    const Pt c2{e.x + Elem(band, v::control2x, arc), e.y + Elem(band, v::control2y, arc)};
                    const Pt pivot{Elem(band, v::startx, 0), Elem(band, v::starty, 0)};
                    double best = 1e9;
                    for (int k = 0; k <= 2000; ++k) {
                        const Pt b = Bezier(s, c1, c2, e, k / 2000.0);
                        const Pt t = Turn(pivot, b.x - pivot.x, b.y - pivot.y, tilt);
                        if (std::fabs(t.x - lx) < best) {
                            best = std::fabs(t.x - lx);
                            at[arc] = t.y;
                        }
                    }
                }
                EXPECT_LE(at[0] + 2.5 + 9, ly) << "band " << band << ": the upper arc runs through its label";
                EXPECT_GE(at[1] - 2.5 - 9, ly) << "band " << band << ": the lower arc runs through its label";
            }
        }
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// Tilting bounces at exactly 5 degrees and turns the tilt's direction; the
// pulse keeps the size at 1 + 0.2 x sin(phase) and stops at the win, as the
// tilt does; in debug mode the wheel zooms the bands by 0.1.
TEST(Jastrow, TheBandsTiltPulseAndZoom) {
    GameHarness h({.seed = 3});
    ASSERT_TRUE(h.Started());
    h.Step(1);
    Enter(h, {.points = 25, .flags = {1, 0, 0, 1, 0}, .debug = 1});
    const int32_t band = Bands(h)[5];
    Set(band, v::ang, 4.95);
    Set(band, v::angdir, 0.12);
    h.Step(1);
    EXPECT_EQ(Get(band, v::ang), 5);
    EXPECT_NEAR(Get(band, v::angdir), -0.12, 1e-12);
    h.Step(1);
    EXPECT_NEAR(Get(band, v::ang), 4.88, 1e-9);
    const double start = Get(band, v::scalesin);
    h.Step(40);
    const double phase = Get(band, v::scalesin);
    EXPECT_NEAR(phase, start + 0.4, 1e-9);
    EXPECT_NEAR(Get(band, v::scale), 1 + 0.2 * std::sin(phase), 1e-6);
    h.Wheel(true);
    h.Step(1);
    EXPECT_NEAR(Get(band, v::scale), 1.1 + 0.2 * std::sin(phase + 0.01), 1e-6);
    h.SetGlobal(v::won, 1);
    h.Step(1);
    const double scale = Get(band, v::scale), ang = Get(band, v::ang);
    h.Step(3);
    EXPECT_EQ(Get(band, v::scale), scale);
    EXPECT_EQ(Get(band, v::ang), ang > 0 ? std::max(0.0, std::round(ang) - 3) : std::min(0.0, std::round(ang) + 3));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The tile: its pulse keeps the size at 0.25 + 0.05 x sin(phase); it draws
// its face, the dark square (the 2 x 2 white square scaled 100), then two
// white outline-only bands of stroke 3 and five segments an arc, the second
// moved by (100, 60) and turned half round, and leaves its variables as
// they were.
TEST(Jastrow, TheTileDrawsTwoPulsingBands) {
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    h.Step(1);
    levels_test::NewGame(h);
    h.Goto(rm::LevelSelect);
    h.Step(1);
    const int32_t tile = static_cast<int32_t>(Num(h.Call("instance_create_depth", {400, 300, 0, obj::o_jastrovselect})));
    h.Step(80);  // past its entry slide
    h.Calls().Clear();
    h.Step(1);
    ASSERT_THAT(h.Errors(), IsEmpty());
    const double x = Get(tile, bv::x), y = Get(tile, bv::y);
    EXPECT_EQ(y, 300);
    EXPECT_NEAR(Get(tile, v::scalesin), 0.81, 1e-9);
    const double s = Get(tile, v::scale);
    EXPECT_NEAR(s, 0.25 + 0.05 * std::sin(0.81), 1e-6);
    int squares = 0;
    for (const auto& call : h.Calls().Named("draw_sprite_ext"))
        if (call.Num(0) == static_cast<double>(spr::spr_whitesquare)) {
            ++squares;
            EXPECT_EQ(call.Num(2), x);
            EXPECT_EQ(call.Num(4), 100);
            EXPECT_EQ(call.Num(7), 4210752);
        }
    EXPECT_EQ(squares, 1);
    const Pt pivots[2] = {{x - 55, y - 25}, {x + 45, y + 35}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const std::vector<BuiltinCall> calls = BandCalls(h, pivots[k]);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(Named(calls, "draw_line_width").size(), 10u);
        EXPECT_THAT(Named(calls, "draw_primitive_begin"), IsEmpty());
        const std::vector<BuiltinCall> ends = Named(calls, "draw_line_width_color");
        ASSERT_EQ(ends.size(), 2u);
        EXPECT_EQ(ends[0].Num(4), 3);
        EXPECT_EQ(ends[0].Num(5), 16777215);
        // The lower start, (10, 80) x the size from the pivot, turned.
        const Pt lower = Turn(pivots[k], 10 * s, 80 * s, k * 180);
        EXPECT_NEAR(ends[0].Num(2), lower.x, 0.01);
        EXPECT_NEAR(ends[0].Num(3), lower.y, 0.01);
    }
    EXPECT_EQ(Get(tile, v::ang), 0);
    EXPECT_EQ(Elem(tile, v::startx, 0), x - 55);
    EXPECT_EQ(Elem(tile, v::starty, 1), y - 25 + 80);
}

}  // namespace game_jastrow_test
