// Outlined text and setting icons, through the call observer: the eight
// outline copies and their defaults, and the settings widget's icon, press
// scale and selection fade.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/game/library/library_support.h"

namespace game_outline_test {

using harness::BuiltinCall;
using harness::GameHarness;
using libtest::Args;
using libtest::Num;
using libtest::Script;
using libtest::ScriptOn;
using libtest::ScriptWith;
using libtest::Val;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Each test starts on a fresh harness after one game step. Positions lists the x and y of each
// outlined-text draw, in call order.
class Outline : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.Started());
        h.Step(1);
    }
    std::vector<std::pair<double, double>> Positions() {
        std::vector<std::pair<double, double>> out;
        for (const BuiltinCall& c : h.Calls().Named("draw_text_ext_transformed_color"))
            out.emplace_back(c.Num(0), c.Num(1));
        return out;
    }
    GameHarness h;
};

TEST_F(Outline, EightCopiesAroundTheTextAndNoneOnTop) {
    h.Call("draw_set_colour", {255});
    h.Call("draw_set_alpha", {0.5});
    // The alpha is read back rather than assumed to be 0.5, because it is stored as a byte and
    // comes back rounded.
    const double alpha = Num(h.Call("draw_get_alpha"));  // kept as a byte
    h.Calls().Clear();
    // The arguments are x 100, y 50, the text "Hi" and outline colour 0.
    Script(krl_Script_drawtxtoutline, 100, 50, "Hi", 0);
    // The script reads the draw colour and alpha first, then draws eight copies. No ninth draw
    // puts the text itself on top.
    EXPECT_THAT(h.Calls().Names(), ElementsAre("draw_get_colour", "draw_get_alpha", "draw_text_ext_transformed_color",
                                               "draw_text_ext_transformed_color", "draw_text_ext_transformed_color",
                                               "draw_text_ext_transformed_color", "draw_text_ext_transformed_color",
                                               "draw_text_ext_transformed_color", "draw_text_ext_transformed_color",
                                               "draw_text_ext_transformed_color"));
    // Diagonals come first, then up, left, down and right. The diagonals and the vertical sides
    // are 1 away, while the horizontal sides are 2 away, for example (98, 50) and (102, 50) around
    // x 100.
    const std::pair<double, double> expected[] = {{101, 51}, {101, 49}, {99, 51}, {99, 49},
                                                  {100, 49}, {98, 50},  {100, 51}, {102, 50}};
    EXPECT_THAT(Positions(), ElementsAreArray(expected));
    for (const BuiltinCall& c : h.Calls().Named("draw_text_ext_transformed_color")) {
        EXPECT_EQ(c.args[2].text, "Hi");
        const std::vector<double> args = Args(c);
        // From index 3 on come sep, width, xscale, yscale, angle, the four corner colours and
        // alpha.
        EXPECT_THAT(std::vector<double>(args.begin() + 3, args.end()), ElementsAre(-1, -1, 1, 1, 0, 0, 0, 0, 0, alpha))
            << "sep and width -1, scale 1, angle 0, black corners, the current alpha";
    }
    // The draw colour is checked after the call to show the script did not change it.
    EXPECT_EQ(Num(h.Call("draw_get_colour")), 255) << "the draw colour is left as it was";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Each optional argument replaces its default when the count reaches it.
TEST_F(Outline, OptionalArgumentsAndThickness) {
    // A distinctive draw colour shows where a missing colour argument falls back to it.
    h.Call("draw_set_colour", {4210752});
    h.Call("draw_set_alpha", {1});
    struct Case {
        const char* name;
        std::vector<Val> args;
        std::vector<double> tail;  // sep, width, xscale, yscale, angle, c1..c4, alpha
        std::vector<std::pair<double, double>> positions;
    };
    // The argument order is x, y, text, colour, width, alpha, sep, thickness, angle. With
    // thickness 2 the diagonal and vertical offsets grow to 2 and the horizontal ones to 3, for
    // example (7, 20) and (13, 20) around x 10. Angle -30 reaches every call while the offsets
    // stay those of angle 0.
    const Case cases[] = {
        {"three: the draw colour",
         {10, 20, "x"},
         {-1, -1, 1, 1, 0, 4210752, 4210752, 4210752, 4210752, 1},
         {{11, 21}, {11, 19}, {9, 21}, {9, 19}, {10, 19}, {8, 20}, {10, 21}, {12, 20}}},
        {"seven, as the key-cap label",
         {10, 20, "x", 0, 40, 1, 16},
         {16, 40, 1, 1, 0, 0, 0, 0, 0, 1},
         {{11, 21}, {11, 19}, {9, 21}, {9, 19}, {10, 19}, {8, 20}, {10, 21}, {12, 20}}},
        {"thickness 2: the sides 3 away",
         {10, 20, "x", 255, -1, 0.25, -1, 2},
         {-1, -1, 1, 1, 0, 255, 255, 255, 255, 0.25},
         {{12, 22}, {12, 18}, {8, 22}, {8, 18}, {10, 18}, {7, 20}, {10, 22}, {13, 20}}},
        {"nine, rotated copies keep unrotated offsets",
         {10, 20, "x", 255, -1, 0.5, -1, 1, -30},
         {-1, -1, 1, 1, -30, 255, 255, 255, 255, 0.5},
         {{11, 21}, {11, 19}, {9, 21}, {9, 19}, {10, 19}, {8, 20}, {10, 21}, {12, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.Calls().Clear();
        // ScriptWith is used because the argument count differs from case to case.
        ScriptWith(krl_Script_drawtxtoutline, c.args);
        EXPECT_EQ(Positions(), c.positions);
        for (const BuiltinCall& call : h.Calls().Named("draw_text_ext_transformed_color")) {
            const std::vector<double> args = Args(call);
            EXPECT_EQ(std::vector<double>(args.begin() + 3, args.end()), c.tail);
        }
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(Outline, ARequiredArgumentMissingIsTheRuntimesError) {
    // With two arguments the text (index 2) is missing, and the error names that index.
    Script(krl_Script_drawtxtoutline, 10, 20);
    ASSERT_FALSE(h.Errors().empty());
    EXPECT_THAT(h.Errors()[0], HasSubstr("referencing argument index out of range 2"));
}

// draw_settingicon on a settings widget: icon, selected frame and normal
// frame by selectalph and the press.
TEST_F(Outline, SettingIconFadesBetweenTheWidgetsFrames) {
    // The widget's sprite and position are set through a frame on it before the cases run.
    const Val id = h.Call("instance_create_depth", {200, 120, 0, obj::o_audiotoggle});
    DVObjectBase* widget = libtest::Instance(id);
    ASSERT_NE(widget, nullptr);
    {
        DVObjectBase* other = widget;
        gs::Frame F("library_test", 0, widget, other);
        F.me(bv::sprite_index) = spr::spr_settingbutton;
        F.me(bv::x) = 200;
        F.me(bv::y) = 120;
    }
    struct Case {
        const char* name;
        double selectalph, mouseover, keyover, held;
        std::vector<std::string> names;
        std::vector<std::vector<double>> args;
    };
    // white is the full colour value the widget draws its sprites with.
    const double icons = spr::spr_settingicons, own = spr::spr_settingbutton, white = 16777215;
    // At selectalph 0 (or within 0.000001 of it) the icon is drawn plainly and frame 1 gets alpha
    // 1 - selectalph. Otherwise frame 2 gets selectalph and frame 1 gets 1 - selectalph. A press
    // scales the icon and frame 2 to 0.9 only when selected and either pointed at or focused;
    // frame 1 always stays at 1.
    const Case cases[] = {
        {"not selected", 0, 0, 0, 0, {"draw_sprite", "draw_sprite_ext"},
         {{icons, 7, 200, 120}, {own, 1, 200, 120, 1, 1, 0, white, 1}}},
        {"held but not selected: no scale", 0, 1, 0, 1, {"draw_sprite", "draw_sprite_ext"},
         {{icons, 7, 200, 120}, {own, 1, 200, 120, 1, 1, 0, white, 1}}},
        {"selected within the epsilon of 0", 0.000001, 0, 0, 0, {"draw_sprite", "draw_sprite_ext"},
         {{icons, 7, 200, 120}, {own, 1, 200, 120, 1, 1, 0, white, 0.999999}}},
        {"fully selected", 1, 0, 0, 0, {"draw_sprite_ext", "draw_sprite_ext", "draw_sprite_ext"},
         {{icons, 7, 200, 120, 1, 1, 0, white, 1},
          {own, 2, 200, 120, 1, 1, 0, white, 1},
          {own, 1, 200, 120, 1, 1, 0, white, 0}}},
        {"half selected", 0.5, 0, 0, 0, {"draw_sprite_ext", "draw_sprite_ext", "draw_sprite_ext"},
         {{icons, 7, 200, 120, 1, 1, 0, white, 1},
          {own, 2, 200, 120, 1, 1, 0, white, 0.5},
          {own, 1, 200, 120, 1, 1, 0, white, 0.5}}},
        {"selected, pointer over and held", 1, 1, 0, 1, {"draw_sprite_ext", "draw_sprite_ext", "draw_sprite_ext"},
         {{icons, 7, 200, 120, 0.9, 0.9, 0, white, 1},
          {own, 2, 200, 120, 0.9, 0.9, 0, white, 1},
          {own, 1, 200, 120, 1, 1, 0, white, 0}}},
        {"selected, focused and held", 1, 0, 1, 1, {"draw_sprite_ext", "draw_sprite_ext", "draw_sprite_ext"},
         {{icons, 7, 200, 120, 0.9, 0.9, 0, white, 1},
          {own, 2, 200, 120, 0.9, 0.9, 0, white, 1},
          {own, 1, 200, 120, 1, 1, 0, white, 0}}},
        {"selected, held, neither over nor focused", 1, 0, 0, 1,
         {"draw_sprite_ext", "draw_sprite_ext", "draw_sprite_ext"},
         {{icons, 7, 200, 120, 1, 1, 0, white, 1},
          {own, 2, 200, 120, 1, 1, 0, white, 1},
          {own, 1, 200, 120, 1, 1, 0, white, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        libtest::SetInstanceVar(widget, v::selectalph, c.selectalph);
        libtest::SetInstanceVar(widget, v::i_mouseover, c.mouseover);
        libtest::SetInstanceVar(widget, v::i_keyover, c.keyover);
        libtest::SetInstanceVar(widget, v::i_held, c.held);
        h.Calls().Clear();
        // The argument 7 is the icon frame of spr_settingicons.
        ScriptOn(widget, krl_Script_draw_settingicon, 7);
        EXPECT_EQ(h.Calls().Names(), c.names);
        ASSERT_EQ(h.Calls().All().size(), c.args.size());
        for (size_t i = 0; i < c.args.size(); ++i) {
            const std::vector<double> got = Args(h.Calls().All()[i]);
            ASSERT_EQ(got.size(), c.args[i].size()) << i;
            // EXPECT_NEAR is used because 1 - 0.000001 is not exact in floating point.
            for (size_t j = 0; j < got.size(); ++j) EXPECT_NEAR(got[j], c.args[i][j], 1e-9) << i << "," << j;
        }
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace

}  // namespace game_outline_test
