// The window caption, the heads-up display's difficulty track, ring, label,
// endless marker and multiplier badge as drawn (the calls game code makes),
// and the F6 screenshot of debug mode.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/controller/controller_support.h"

namespace game_hud_test {

using ctltest::Controller;
using ctltest::Num;
using gs::Val;
using harness::BuiltinCall;
using harness::GameHarness;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

constexpr double kGrey = 8421504;

class ControllerHud : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.Started());
        h.Step(2);
    }
    // One frame in a room, with the calls of that frame only.
    void Frame() {
        h.Calls().Clear();
        h.Step(1);
    }
    // The frame's sprites but the back button's arrow (the controller puts a
    // back button in every puzzle room; it is no part of the display) and the
    // Ponzo room's bars.
    std::vector<harness::BuiltinCall> Badges() {
        std::vector<harness::BuiltinCall> out;
        for (const harness::BuiltinCall& c : h.Calls().Named("draw_sprite_ext"))
            if (c.Num(0) != spr::spr_backbutton && c.Num(0) != spr::spr_ponzobar) out.push_back(c);
        return out;
    }
    void SetDifficulties(int32_t room, double d) {
        Val table = h.Global(v::difficulties);
        table.at(room) = d;
        h.SetGlobal(v::difficulties, table);
    }
    // The circles as (y, radius, outline) of the frame.
    std::vector<std::vector<double>> Circles() {
        std::vector<std::vector<double>> out;
        for (const BuiltinCall& c : h.Calls().Named("draw_circle_color"))
            out.push_back({c.Num(0), c.Num(1), c.Num(2), c.Num(5)});
        return out;
    }
    std::string Caption() { return libtest::Text(h.Call("window_get_caption")); }

    GameHarness h;
};

TEST_F(ControllerHud, TheCaptionIsTheTitleAndWrittenOnlyWhenItChanges) {
    EXPECT_EQ(Caption(), "Quevora");
    Frame();
    EXPECT_EQ(h.Calls().Count("window_set_caption"), 0);
    h.SetGlobal(v::debug, 1);
    Val flags = h.Global(v::distractions);
    const double pattern[] = {1, 0, 0, 1, 0};
    for (int i = 0; i < 5; ++i) flags.at(i) = pattern[i];
    h.SetGlobal(v::distractions, flags);
    h.SetGlobal(v::scale, 1.5);
    Frame();
    const std::string caption = Caption();
    EXPECT_THAT(caption, StartsWith("Quevora - W: 1280x720 - S: 1280x720 - D: "));
    EXPECT_THAT(caption, HasSubstr(" - x1.50 - Startup/"));
    EXPECT_THAT(caption, HasSubstr(" - *..*. - Seed: "));
    EXPECT_THAT(caption, HasSubstr(")- fps: "));
    h.SetGlobal(v::debug, 0);
    Frame();
    EXPECT_EQ(Caption(), "Quevora");
}

// Level 2 of 3 on a 720-pixel-high surface: a completed grey disc, the ring
// with its ticks and label, a black disc ahead with a grey outline.
TEST_F(ControllerHud, TheTrackShowsEachDifficultyByItsState) {
    SetDifficulties(rm::Ponzo, 3);
    h.Goto(rm::Ponzo);
    h.SetGlobal(v::level, 2);
    h.SetGlobal(v::points, 10);
    Frame();
    EXPECT_THAT(Circles(), ElementsAre(ElementsAre(1240, 310, 20, 0), ElementsAre(1240, 360, 25, 0),
                                       ElementsAre(1240, 410, 15, 0), ElementsAre(1240, 410, 15, 1)));
    EXPECT_EQ(h.Calls().Count("draw_line_color"), 5) << "one tick per hit";
    const auto text = h.Calls().Named("draw_text");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].args.at(2).text, "40%");
    EXPECT_EQ(text[0].Num(0), 1241);
    EXPECT_EQ(text[0].Num(1), 371);
    EXPECT_EQ(h.Calls().Named("draw_circle_color")[2].Num(3), 0) << "black disc";
    EXPECT_EQ(h.Calls().Named("draw_circle_color")[3].Num(3), kGrey) << "grey outline";
    EXPECT_TRUE(Badges().empty()) << "no badge at the normal multiplier";

    // At the goal: 100 %, and the pie has nothing left to draw.
    h.SetGlobal(v::points, 30);
    Frame();
    EXPECT_EQ(h.Calls().Named("draw_text").at(0).args.at(2).text, "100%");
    // Above every difficulty: all grey discs, no ring.
    h.SetGlobal(v::level, 4);
    Frame();
    EXPECT_THAT(Circles(), ElementsAre(ElementsAre(1240, 310, 20, 0), ElementsAre(1240, 360, 20, 0),
                                       ElementsAre(1240, 410, 20, 0)));
    EXPECT_EQ(h.Calls().Count("draw_text"), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(ControllerHud, TheBadgeShowsAWeakOrStrongMultiplier) {
    struct Case {
        double multiplier;
        int frame;  // -1: none
    };
    SetDifficulties(rm::Ponzo, 3);
    h.Goto(rm::Ponzo);
    for (const Case c : {Case{1, 0}, Case{1.1, -1}, Case{1.25, -1}, Case{1.4, -1}, Case{1.5, 2}, Case{1.099999, -1}}) {
        h.SetGlobal(v::diffmultiplier, c.multiplier);
        Frame();
        const auto badge = Badges();
        if (c.frame < 0) {
            EXPECT_TRUE(badge.empty()) << c.multiplier;
            continue;
        }
        ASSERT_EQ(badge.size(), 1u) << c.multiplier;
        EXPECT_EQ(libtest::Args(badge[0]),
                  (std::vector<double>{spr::spr_multiplierbadge, static_cast<double>(c.frame), 1241, 680, 1, 1, 0,
                                       16777215, 1}));
    }
}

// Where the display draws nothing: the tutorial and the end screen outside
// endless play, the level select in endless play, and with the display off.
TEST_F(ControllerHud, NothingIsDrawnWhereTheDisplayHasNoPlace) {
    struct Case {
        int32_t room;
        double endless, ui;
        int circles, markers;
    };
    const Case cases[] = {
        {rm::Tutorial, 0, 1, 0, 0}, {rm::EndScreen, 0, 1, 0, 0}, {rm::Ponzo, 0, 0, 0, 0},
        {rm::Ponzo, 1, 1, 0, 1},    {rm::LevelSelect, 1, 1, 0, 0}, {rm::Ponzo, 0, 1, 5, 0},
    };
    for (const int32_t r : {rm::Tutorial, rm::EndScreen, rm::Ponzo, rm::LevelSelect}) SetDifficulties(r, 3);
    for (const Case& c : cases) {
        h.Goto(c.room);
        h.SetGlobal(v::endlessmode, c.endless);
        h.SetGlobal(v::ui, c.ui);
        h.SetGlobal(v::level, 1);
        Frame();
        SCOPED_TRACE(testing::Message() << "room " << c.room << " endless " << c.endless << " ui " << c.ui);
        // The settings panel's example figures, left of the level grid,
        // draw circles of their own.
        int circles = 0;
        for (const BuiltinCall& s : h.Calls().Named("draw_circle_color"))
            if (s.Num(0) >= 0) ++circles;
        EXPECT_EQ(circles, c.circles);
        int markers = 0;
        for (const BuiltinCall& s : h.Calls().Named("draw_sprite"))
            if (s.Num(0) == static_cast<int>(spr::spr_endlessmarker)) ++markers;
        EXPECT_EQ(markers, c.markers);
    }
}

// Mended: odd counts draw at most what fits and no endless loop of ticks.
TEST_F(ControllerHud, OddCountsStayBounded) {
    SetDifficulties(rm::Ponzo, 1e9);
    h.Goto(rm::Ponzo);
    h.SetGlobal(v::pointsperhit, 0);
    Frame();
    EXPECT_LE(h.Calls().Count("draw_circle_color"), 200);
    EXPECT_LE(h.Calls().Count("draw_line_color"), 400);
    EXPECT_TRUE(h.Running());
}

TEST_F(ControllerHud, FSixSavesAScreenshotUnderTheSaveAreaInDebugModeOnly) {
    const std::string shots = ctltest::SaveAreaPath("Screenshots");
    for (const double debug : {0.0, 1.0}) {
        h.SetGlobal(v::debug, debug);
        h.SetGlobal(v::ui, 0);
        h.Press(static_cast<int>(k::vk_f6));
        h.Step(1);
        h.Release(static_cast<int>(k::vk_f6));
        h.Step(1);
        const std::vector<std::string> files = ctltest::FilesUnder(shots);
        if (debug == 0) {
            EXPECT_THAT(files, IsEmpty());
            continue;
        }
        ASSERT_EQ(files.size(), 1u);
        EXPECT_THAT(files[0], ::testing::MatchesRegex("[0-9]+-[0-9]+-[0-9]+_[0-9]+-[0-9]+-[0-9]+\\.png"));
        EXPECT_EQ(h.Calls().Count("screen_save"), 1);
    }
}

}  // namespace

}  // namespace game_hud_test
