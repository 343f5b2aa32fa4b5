// The settings sliders: dragging with the pointer and stepping with the
// keys, the value each child stores and applies (volumes snapped near the
// default, brightness mapped onto its range, zoom shown only where it can
// act), their captions and the long holds at the ends.
#include <gmock/gmock.h>

#include <vector>

#include "tests/game/menus/menus_support.h"

namespace game_sliders_test {

using gs::Val;
using harness::GameHarness;
using menustest::N;
using menustest::Num;
using menustest::SetVar;
using menustest::Text;
using menustest::Var;
namespace vk = harness::vk;

namespace {

// A level select that holds only the given slider at (100, 300), entered
// with the setting set before the slider loads it.
harness::HarnessOptions OneSlider(int32_t object) {
    // Starts from the fixture room and places one instance of the given object at (100, 300); the
    // drawing checks below measure the border from that position.
    gamepack::RoomDesc desc = harness::NewFixtureRoom();
    harness::PlaceInstance(desc, object, 100, 300, 1);
    harness::HarnessOptions o;
    o.room = harness::FixtureRoom{rm::LevelSelect, desc};
    return o;
}

// Each test builds its own harness through Enter, so values set in one case of a loop never carry
// into the next.
class Slider : public ::testing::Test {
protected:
    void Enter(int32_t object, gs::GameVar setting, double value) {
        // Drops the previous game before the next one is built, so every case in a loop starts
        // from a fresh start.
        h.reset();
        h = std::make_unique<GameHarness>(OneSlider(object));
        ASSERT_TRUE(h->Started());
        // Two steps let the start-up finish before the setting is written, and the setting must be
        // in place before Goto because the slider reads it when the room loads, one step later.
        h->Step(2);
        h->SetGlobal(setting, value);
        h->Goto(rm::LevelSelect);
        h->Step(1);
        // The slider is the first instance of the object in the room; the tests read and write its
        // variables through this id.
        id = menustest::First(*h, object);
    }
    double P() { return N(*h, id, "percent"); }
    // The keyboard owns the slider: focused and held, as the focus manager
    // leaves it while the select key is held on it.
    void FocusAndHold() {
        // Input method 1 is the keyboard; with it set, the slider takes key presses instead of
        // following the pointer.
        h->SetGlobal(v::inputmethod, 1);
        SetVar(*h, id, "i_keyover", 1);
        SetVar(*h, id, "i_held", 1);
    }

    std::unique_ptr<GameHarness> h;
    Val id;
};

// The track runs 420 pixels, so from 0.3 a knob moving its full 0.2 a step reaches 1 in four steps
// (0.5, 0.7, 0.9, 1); the six steps leave room for slower movement.
TEST_F(Slider, APointerDragFollowsAtMostTwoTenthsAStepAndStoresTheVolume) {
    Enter(obj::o_musicslider, v::set_musicvolume, 0.3);
    EXPECT_NEAR(P(), 0.3, 1e-9);
    // Track from x 150 to 570: pressed inside the box, then dragged far right
    // of the track's end, the pointer aims at 1.
    h->MouseTo(560, 300);
    h->MouseDown(1);
    h->Step(1);
    // The press inside the box is what takes hold; without it the drag below would move nothing.
    ASSERT_EQ(N(*h, id, "i_held"), 1);
    h->MouseTo(700, 300);
    std::vector<double> seen{P()};
    for (int i = 0; i < 6; ++i) {
        h->Step(1);
        seen.push_back(P());
    }
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i], seen[i - 1]);
        EXPECT_LE(seen[i] - seen[i - 1], 0.2 + 1e-9) << "step " << i;
    }
    EXPECT_NEAR(P(), 1, 1e-9);
    EXPECT_NEAR(Num(h->Global(v::set_musicvolume)), 1, 1e-9);
    // Back to the middle of the track: 0.5 is the default and stored as is.
    h->MouseTo(360, 300);
    h->Step(4);
    EXPECT_NEAR(P(), 0.5, 1e-9);
    h->MouseUp(1);
    h->Step(1);
    EXPECT_EQ(N(*h, id, "i_held"), 0);
    EXPECT_EQ(Text(Var(*h, id, "text")), "50%");
    // Released, the pointer moves nothing.
    h->MouseTo(150, 300);
    h->Step(3);
    EXPECT_NEAR(P(), 0.5, 1e-9);
}

// One key step is 0.006. The expected values fit left being applied and clamped before right: at 0
// left stays at 0 and right then adds 0.006; at 1 left takes off 0.006 and right brings it back to
// 1.
TEST_F(Slider, KeysStepTheValueOncePerStepAndStopSilentlyAtTheEnds) {
    struct Case {
        const char* what;
        double start;
        bool left, right;
        double after;  // one step later
    };
    const Case cases[] = {
        {"right in the middle", 0.5, false, true, 0.506},
        {"left in the middle", 0.5, true, false, 0.494},
        {"both in the middle cancel", 0.5, true, true, 0.5},
        {"both at 0 rise once", 0, true, true, 0.006},
        {"both at 1 stay", 1, true, true, 1},
        {"left at 0", 0, true, false, 0},
        {"right at 1", 1, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stored 0.7 does not matter here, since percent is overwritten below before any step
        // runs.
        Enter(obj::o_sfxslider, v::set_sfxvolume, 0.7);
        FocusAndHold();
        SetVar(*h, id, "percent", c.start);
        if (c.left) h->Press(vk::Left);
        if (c.right) h->Press(vk::Right);
        h->Step(1);
        EXPECT_NEAR(P(), c.after, 1e-9);
    }
}

TEST_F(Slider, VolumesSnapToTheDefaultOnlyInWhatTheyStore) {
    struct Case {
        int32_t object;
        gs::GameVar setting;
        double percent;
        bool pointerOver;
        double stored;
        const char* caption;
    };
    const Case cases[] = {
        {obj::o_musicslider, v::set_musicvolume, 0.508, true, 0.5, "50%"},
        {obj::o_musicslider, v::set_musicvolume, 0.508, false, 0.508, "51%"},
        {obj::o_sfxslider, v::set_sfxvolume, 0.508, false, 0.5, "50%"},
        {obj::o_sfxslider, v::set_sfxvolume, 0.51, false, 0.5, "50%"},
        {obj::o_sfxslider, v::set_sfxvolume, 0.4899, false, 0.4899, "49%"},
        {obj::o_sfxslider, v::set_sfxvolume, 0.505, false, 0.5, "50%"},
        {obj::o_musicslider, v::set_musicvolume, 0.505, false, 0.505, "50%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        Enter(c.object, c.setting, 0.2);
        // The keyboard branch with no key held leaves percent where it is.
        SetVar(*h, id, "i_keyover", 1);
        SetVar(*h, id, "i_mouseover", c.pointerOver ? 1 : 0);
        SetVar(*h, id, "percent", c.percent);
        // Runs user event 0, which applies percent to the setting, directly and without a step of
        // the game.
        menustest::UserEvent(id, 0);
        EXPECT_NEAR(Num(h->Global(c.setting)), c.stored, 1e-12);
        EXPECT_NEAR(P(), c.percent, 1e-12) << "the knob stays";
        h->Step(1);
        EXPECT_EQ(Text(Var(*h, id, "text")), c.caption);
    }
}

// The cases fit a factor of 0.05 while the stored value lies within ±0.05 and 0.1 beyond, with
// percent = 0.5 + stored / (2 × factor): -0.035 gives 0.5 - 0.35 = 0.15. The caption is the stored
// value times 10, signed, and ±0.0004 shows an unsigned "0.00".
TEST_F(Slider, BrightnessLoadsItsRangeAndShowsASignedCaption) {
    struct Case {
        double stored;
        double factor, percent;
        const char* caption;
    };
    const Case cases[] = {
        {0, 0.05, 0.5, "0.00"},        {0.05, 0.05, 1, "+0.50"},   {0.06, 0.1, 0.8, "+0.60"},
        {-0.1, 0.1, 0, "-1.00"},       {0.0004, 0.05, 0.504, "0.00"}, {-0.0004, 0.05, 0.496, "0.00"},
        {0.02, 0.05, 0.7, "+0.20"},    {-0.035, 0.05, 0.15, "-0.35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Enter(obj::o_brightnessslider, v::brightness, c.stored);
        EXPECT_NEAR(N(*h, id, "factor"), c.factor, 1e-12);
        EXPECT_NEAR(P(), c.percent, 1e-9);
        EXPECT_EQ(Text(Var(*h, id, "text")), c.caption);
    }
}

TEST_F(Slider, HoldingBrightnessAtAnEndWidensTheRangeOnce) {
    Enter(obj::o_brightnessslider, v::brightness, 0);
    FocusAndHold();
    h->Press(vk::Left);
    // At 0.006 a step, 0.5 reaches 0 after 84 steps (0.5 / 0.006 is about 83.3), and percent 0
    // with factor 0.05 stores -0.05.
    h->Step(100);  // 0.5 down to 0 in 84 steps
    EXPECT_NEAR(Num(h->Global(v::brightness)), -0.05, 1e-9);
    // After 200 more steps the range is still 0.05; within the next 100 it widens to 0.1, and
    // percent 0 then stores -0.1.
    h->Step(200);
    EXPECT_NEAR(N(*h, id, "factor"), 0.05, 1e-12) << "not yet";
    h->Step(100);
    EXPECT_NEAR(N(*h, id, "factor"), 0.1, 1e-12);
    EXPECT_NEAR(Num(h->Global(v::brightness)), -0.1, 1e-9);
    EXPECT_EQ(Text(Var(*h, id, "text")), "-1.00");
    // heldtimer keeps counting after the widening while the value stays at -0.1, so the widening
    // does not repeat.
    const double timer = N(*h, id, "heldtimer");
    h->Step(5);
    EXPECT_EQ(N(*h, id, "heldtimer"), timer + 5) << "the count goes on";
    EXPECT_NEAR(Num(h->Global(v::brightness)), -0.1, 1e-9);
}

TEST_F(Slider, HoldingTheEffectsAtFullVolumeSwitchesTheAlternativeSoundsOn) {
    Enter(obj::o_sfxslider, v::set_sfxvolume, 1);
    h->SetGlobal(v::fartmode, 0);
    FocusAndHold();
    // The hold alone, with no key pressed, counts toward the switch: v::fartmode is still 0 after
    // 300 steps and 1 within the next 3.
    h->Step(300);
    EXPECT_EQ(Num(h->Global(v::fartmode)), 0);
    h->Step(3);
    EXPECT_EQ(Num(h->Global(v::fartmode)), 1);
}

TEST_F(Slider, ZoomIsGoneAtTheCompatibleScaleAndHiddenWithThePanelClosed) {
    // Built by hand instead of through Enter, because compatiblescale has to be set before the
    // room is entered; at that scale the zoom slider is not there at all.
    h = std::make_unique<GameHarness>(OneSlider(obj::o_zoomslider));
    ASSERT_TRUE(h->Started());
    h->Step(2);
    h->SetGlobal(v::compatiblescale, 1);
    h->Goto(rm::LevelSelect);
    h->Step(1);
    EXPECT_EQ(h->Count(obj::o_zoomslider), 0);

    // Enter builds a new game in which compatiblescale was never set, so the slider exists again.
    Enter(obj::o_zoomslider, v::zoompercentage, 0.25);
    EXPECT_NEAR(P(), 0.25, 1e-12);
    EXPECT_NEAR(N(*h, id, "prevpercent"), 0.25, 1e-12);
    // The step that hides the slider also clears i_held.
    SetVar(*h, id, "i_held", 1);
    h->Step(1);
    EXPECT_EQ(N(*h, id, "visible"), 0) << "no panel is open here";
    EXPECT_EQ(N(*h, id, "i_held"), 0);
}

TEST_F(Slider, AZoomChangeIsStoredAndComparedTwoStepsLater) {
    Enter(obj::o_zoomslider, v::zoompercentage, 0);
    SetVar(*h, id, "i_keyover", 1);
    SetVar(*h, id, "percent", 0.5);
    menustest::UserEvent(id, 0);
    EXPECT_NEAR(Num(h->Global(v::zoompercentage)), 0.5, 1e-12);
    // Within three steps the log compares the old value 0 with the new one, written with two
    // decimals, and prevpercent takes the new value.
    h->Step(3);
    EXPECT_THAT(h->Log(), ::testing::HasSubstr("O:0 N:0.50"));
    EXPECT_NEAR(N(*h, id, "prevpercent"), 0.5, 1e-12);
    // During a transition the knob moves but nothing is stored.
    h->Call("instance_create_depth", {0, 0, 0, obj::o_softtransition});
    SetVar(*h, id, "percent", 0.7);
    menustest::UserEvent(id, 0);
    EXPECT_NEAR(Num(h->Global(v::zoompercentage)), 0.5, 1e-12);
}

TEST_F(Slider, TheDrawingFollowsFocusHoldAndValue) {
    struct Case {
        const char* what;
        bool focused, held;
        double percent;
        double knobWidth;
        bool marker, border, arrows, icon;
    };
    const Case cases[] = {
        {"idle at the default", false, false, 0.5, 5, false, false, false, true},
        {"idle 2 pixels off the default", false, false, 0.5 + 2.0 / 420, 5, true, false, false, true},
        {"idle just under 2 pixels off", false, false, 0.5 + 1.9 / 420, 5, false, false, false, true},
        {"focused", true, false, 0.8, 12, true, true, false, true},
        {"held and focused", true, true, 0.8, 8, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The brightness slider with a bar knob: its icon, its border in the
        // level select, its default at the middle.
        Enter(obj::o_brightnessslider, v::brightness, 0);
        // slidersprite -4 selects the bar knob drawn with lines, instead of a sprite knob.
        SetVar(*h, id, "slidersprite", -4);
        h->SetGlobal(v::inputmethod, 1);
        SetVar(*h, id, "i_keyover", c.focused ? 1 : 0);
        SetVar(*h, id, "i_held", c.held ? 1 : 0);
        SetVar(*h, id, "percent", c.percent);
        // Cleared so the counts below see only the draw calls of the next step.
        h->Calls().Clear();
        h->Step(1);
        double knob = 0;
        int horizontal = 0;
        for (const harness::BuiltinCall& l : h->Calls().Named("draw_line_width")) {
            // A vertical line (equal x ends) is the knob, and its width argument is its thickness:
            // 5 idle, 12 focused, 8 held.
            if (l.Num(0) == l.Num(2)) knob = l.Num(4);
            // Horizontal lines are the track and, when percent lies at least 2 of the 420 track
            // pixels off the default, the marker; 1.9 pixels off draws no marker.
            if (l.Num(1) == l.Num(3)) ++horizontal;
        }
        EXPECT_EQ(knob, c.knobWidth);
        EXPECT_EQ(horizontal, c.marker ? 2 : 1) << "the track, and the marker from the default";
        bool border = false;
        for (const harness::BuiltinCall& r : h->Calls().Named("draw_rectangle"))
            border |= r.Num(0) == 100 - 180 && r.Num(1) == 300 - 295 && r.Num(2) == 100 + 680 && r.Num(4) == 1;
        EXPECT_EQ(border, c.border);
        // The four triangles are the arrows, drawn only while the slider is held.
        EXPECT_EQ(h->Calls().Count("draw_triangle"), c.arrows ? 4 : 0);
        int icons = 0;
        // The icon is drawn in every case except while held.
        for (const harness::BuiltinCall& d : h->Calls().Named("draw_sprite")) icons += d.Num(0) == spr::spr_slidericons;
        EXPECT_EQ(icons, c.icon ? 1 : 0);
    }
}

TEST_F(Slider, ASpriteKnobUsesTheMiddleImageAtAThresholdAndCaptionsOnlyWhenShown) {
    struct Case {
        double percent;
        double image;
    };
    // The music knob's thresholds are 0.4 and 0.6, both strict.
    const Case cases[] = {{0.39, 0}, {0.4, 1}, {0.6, 1}, {0.61, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        // The stored volume loads as percent, so the knob image is chosen from it on the first
        // step.
        Enter(obj::o_musicslider, v::set_musicvolume, c.percent);
        h->Calls().Clear();
        h->Step(1);
        // Stays -1 if no music knob sprite is drawn, which fails the comparison.
        double image = -1;
        for (const harness::BuiltinCall& d : h->Calls().Named("draw_sprite_ext"))
            if (d.Num(0) == spr::spr_musicknob) image = d.Num(1);
        EXPECT_EQ(image, c.image);
        // No focus, no hold: the caption is written but not drawn.
        int captions = 0;
        // The third argument of draw_text holds the caption when it is text; with neither focus
        // nor hold none is drawn.
        for (const harness::BuiltinCall& t : h->Calls().Named("draw_text")) captions += t.args.at(2).isText;
        EXPECT_EQ(captions, 0);
        SetVar(*h, id, "i_held", 1);
        h->Calls().Clear();
        h->Step(1);
        bool shown = false;
        for (const harness::BuiltinCall& t : h->Calls().Named("draw_text"))
            shown |= t.args.at(2).isText && t.args.at(2).text.back() == '%';
        EXPECT_TRUE(shown);
    }
}

}  // namespace

}  // namespace game_sliders_test
