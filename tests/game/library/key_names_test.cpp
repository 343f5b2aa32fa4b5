// Key names and icons: the name and picture of key codes (the table's
// rows, the character range, gamepad codes, the fallback), the bound-key
// drawing with its picture or labelled blank cap, and the prompt icons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/library/library_support.h"

namespace game_key_names_test {

using harness::BuiltinCall;
using harness::GameHarness;
using libtest::Args;
using libtest::Num;
using libtest::Script;
using libtest::Text;
using libtest::Val;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class KeyNames : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.Started()); }
    // The calls recorded, but for the icon's new array.
    std::vector<std::string> DrawCalls() {
        std::vector<std::string> out;
        for (const std::string& n : h.Calls().Names())
            if (n != "@@NewKRLArray@@") out.push_back(n);
        return out;
    }
    GameHarness h;
};

TEST_F(KeyNames, KeyToStringNamesEveryKindOfCode) {
    const struct {
        double code;
        const char* name;
    } cases[] = {
        {65, "A"},          {90, "Z"},
        {49, "1"},          {48, "#48"},
        {63, "?"},          {59, ";"},
        {91, "Command"},    {92, "#92"},
        {0, "ERROR"},       {8, "Backspace"},
        {19, "Pause/ Break"}, {29, "Non-con- version"},
        {96, "Num- pad 0"}, {105, "Num- pad 9"},
        {108, "#108"},      {112, "F1"},
        {121, "F10"},       {128, "F17"},  // this runner's F11
        {129, "F18"},       {143, "F32"},
        {167, "Page Foward"}, {171, "~ + *"},
        {188, ","},         {220, "\\"},
        {223, "` (AZERTY)"}, {226, "\\ (left)"},
        {244, "Kanji"},     {245, "#245"},
        {255, "#255"},      {-1, "#-1"},
        {-4, "#-4"},        {-5, "1"},
        {-23, "19"},        {65.000001, "A"},
        {13.5, "#13.50"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(Script(krl_Script_key_to_string, c.code)), c.name) << c.code;
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(KeyNames, KeyToIconGivesANewSpriteFramePair) {
    const struct {
        double code;
        double sprite, frame;
    } cases[] = {
        {48, 164, 0},  {57, 164, 9},   {65, 165, 1},  {90, 165, 26}, {112, 150, 0}, {123, 161, 0},
        {59, -4, 0},   {-3, -4, 0},    {128, -4, 0},  {129, -4, 0},  {8, 135, 0},   {13, 147, 0},
        {188, 106, 0}, {190, 107, 0},  {186, 117, 0}, {221, 138, 0}, {144, 109, 0}, {165, 129, 0},
        {107, 113, 0}, {36, 162, 0},   {0, -4, 0},    {300, -4, 0},
    };
    for (const auto& c : cases) {
        const Val icon = Script(krl_Script_key_to_icon, c.code);
        EXPECT_EQ(Num(h.Call("array_length_1d", {icon})), 2) << c.code;
        EXPECT_EQ(Num(icon[0]), c.sprite) << c.code;
        EXPECT_EQ(Num(icon[1]), c.frame) << c.code;
    }
    // Every call makes its own array.
    Val first = Script(krl_Script_key_to_icon, 65);
    const Val second = Script(krl_Script_key_to_icon, 65);
    first.at(1) = 99;
    EXPECT_EQ(Num(second[1]), 1);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A key with a picture draws it at half size and changes no draw state; a
// key without one draws the blank cap, its outlined label and leaves the
// label's colour, font and alignment set.
TEST_F(KeyNames, DrawKeyremapKeyDrawsThePictureOrALabelledBlankCap) {
    h.Step(1);
    h.Calls().Clear();
    Script(krl_Script_draw_keyremap_key, 300, 100, 65, 0.5);
    EXPECT_THAT(DrawCalls(), ElementsAre("draw_sprite_ext"));
    EXPECT_THAT(Args(h.Calls().Named("draw_sprite_ext")[0]), ElementsAre(165, 1, 300, 100, 0.5, 0.5, 0, 16777215, 0.5));

    h.Call("draw_set_colour", {255});
    h.Call("draw_set_alpha", {0.75});
    h.Calls().Clear();
    Script(krl_Script_draw_keyremap_key, 300, 100, 59, 0.5);
    const std::vector<std::string> names = DrawCalls();
    ASSERT_GE(names.size(), 7u);
    EXPECT_THAT(std::vector<std::string>(names.begin(), names.begin() + 5),
                ElementsAre("draw_sprite_ext", "draw_set_colour", "draw_set_font", "draw_set_halign",
                            "draw_set_valign"));
    std::vector<BuiltinCall> all;
    for (const BuiltinCall& c : h.Calls().All())
        if (c.name != "@@NewKRLArray@@") all.push_back(c);
    EXPECT_THAT(Args(all[0]), ElementsAre(163, 0, 300, 100, 0.5, 0.5, 0, 16777215, 0.5)) << "the blank cap";
    EXPECT_EQ(all[1].Num(0), 16777215);
    EXPECT_EQ(all[2].Num(0), fnt::fnt_keycap);
    EXPECT_EQ(all[3].Num(0), 1);
    EXPECT_EQ(all[4].Num(0), 1);
    const std::vector<BuiltinCall> outline = h.Calls().Named("draw_text_ext_transformed_color");
    ASSERT_EQ(outline.size(), 8u);
    for (const BuiltinCall& c : outline) {
        EXPECT_EQ(c.args[2].text, ";");
        EXPECT_EQ(c.Num(3), 16) << "line distance";
        EXPECT_EQ(c.Num(4), 40) << "wrap width";
        EXPECT_EQ(c.Num(8), 0) << "black";
        EXPECT_EQ(c.Num(12), 1) << "always opaque";
    }
    EXPECT_EQ(outline[0].Num(0), 326);
    EXPECT_EQ(outline[0].Num(1), 123);
    const std::vector<BuiltinCall> label = h.Calls().Named("draw_text_ext");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(names.back(), "draw_text_ext") << "the label on top of its outline";
    EXPECT_EQ(label[0].Num(0), 325);
    EXPECT_EQ(label[0].Num(1), 122);
    EXPECT_EQ(label[0].args[2].text, ";");
    EXPECT_EQ(label[0].Num(3), 16);
    EXPECT_EQ(label[0].Num(4), 40);
    // The state the label leaves.
    EXPECT_EQ(Num(h.Call("draw_get_colour")), 16777215);
    EXPECT_NEAR(Num(h.Call("draw_get_alpha")), 0.75, 0.01) << "the label takes the current alpha";
    EXPECT_EQ(Num(h.Call("draw_get_font")), fnt::fnt_keycap);
    EXPECT_EQ(Num(h.Call("draw_get_halign")), 1);
    EXPECT_EQ(Num(h.Call("draw_get_valign")), 1);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A prompt names its action's input from the live key map, centred on the
// point as a half-size cap or button: the gamepad's only while
// promptstodisplay is 1. Frame 0 is the switch action, 1 select, 2 back; a
// frame of no action draws nothing. The draw colour and alpha stay.
TEST_F(KeyNames, PromptsNameTheirActionsInputFromTheLiveKeyMap) {
    h.Step(1);
    const Val defaultKeys = h.Global(v::key);
    const struct {
        double prompts;
        int frame;
        int bindTab;  // added to the switch action's keyboard row; 0 none
        std::vector<double> args;
    } cases[] = {
        {0, 0, 0, {spr::spr_key_tab, 0, 15, 38, 0.5, 0.5, 0, 16777215, 1}},
        {0, 1, 0, {spr::spr_key_space, 0, 15, 38, 0.5, 0.5, 0, 16777215, 1}},
        {0, 2, 0, {spr::spr_key_escape, 0, 15, 38, 0.5, 0.5, 0, 16777215, 1}},
        {2, 2, 0, {spr::spr_key_escape, 0, 15, 38, 0.5, 0.5, 0, 16777215, 1}},
        {0, 0, 'G', {spr::spr_keycap_letters, 'G' - 64, 15, 38, 0.5, 0.5, 0, 16777215, 1}},
        {1, 0, 'G', {spr::spr_padbuttons, 10, 40, 38, 0.5, 0.5, 0, 16777215, 1}},
        {1, 1, 0, {spr::spr_padbuttons, 5, 40, 38, 0.5, 0.5, 0, 16777215, 1}},
        {1.000001, 2, 0, {spr::spr_padbuttons, 11, 40, 38, 0.5, 0.5, 0, 16777215, 1}},
        {0, 3, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "prompts " << c.prompts << ", frame " << c.frame);
        Val keys = defaultKeys;
        if (c.bindTab != 0) keys.at(6, 1) = c.bindTab;
        h.SetGlobal(v::key, keys);
        h.SetGlobal(v::promptstodisplay, c.prompts);
        h.Call("draw_set_colour", {255});
        h.Call("draw_set_alpha", {0.5});
        h.Calls().Clear();
        Script(krl_Script_draw_keyicon, 40, 60, c.frame);
        const auto draws = h.Calls().Named("draw_sprite_ext");
        ASSERT_EQ(draws.size(), c.args.empty() ? 0u : 1u);
        if (!c.args.empty()) {
            EXPECT_EQ(Args(draws[0]), c.args);
        }
        EXPECT_EQ(Num(h.Call("draw_get_colour")), 255);
        EXPECT_NEAR(Num(h.Call("draw_get_alpha")), 0.5, 0.01);
    }
    // A prompt near the bottom of the GUI stands inside it, its cap (44
    // high) ending two pixels above the edge: the endless drawer's, beside
    // its lowest toggle 20 pixels above the bottom.
    h.SetGlobal(v::key, defaultKeys);
    h.SetGlobal(v::promptstodisplay, 0);
    for (const double gap : {20.0, 60.0}) {
        SCOPED_TRACE(gap);
        const double height = Num(h.Call("display_get_gui_height"));
        h.Calls().Clear();
        Script(krl_Script_draw_keyicon, 85, height - gap, 0);
        const auto draws = h.Calls().Named("draw_sprite_ext");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].Num(3), gap == 20 ? height - 46 : height - gap - 22);
    }
    // A key without a picture: the blank cap with the key's name.
    Val keys = defaultKeys;
    keys.at(6, 1) = 101;
    h.SetGlobal(v::key, keys);
    h.SetGlobal(v::promptstodisplay, 0);
    h.Calls().Clear();
    Script(krl_Script_draw_keyicon, 40, 60, 0);
    ASSERT_EQ(h.Calls().Count("draw_text_ext"), 1);
    EXPECT_EQ(h.Calls().Named("draw_text_ext")[0].args[2].text, "Num- pad 5");
    EXPECT_EQ(Num(h.Call("draw_get_colour")), 255);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace

}  // namespace game_key_names_test
