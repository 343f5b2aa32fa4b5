// The credits on the right screen of the level select: their opening after
// the final level, the fade, the scrolling speeds, the layout of the rows,
// the end by themselves once fully open and scrolled far enough, and
// creditsend by menu state. And the thank-you screen of the end-screen room.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/instance/instance.h"
#include "tests/game/levels/levels_support.h"

namespace game_credits_test {

using gs::Val;
using harness::BuiltinCall;
using harness::GameHarness;
using levels_test::Num;
using levels_test::Occurrences;
using levels_test::SetAt;
using levels_test::SetVar;
using levels_test::Text;
using levels_test::Var;
using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;
namespace vk = harness::vk;

namespace {

class Credits : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.Started());
        h.Step(2);
    }
    // The level select, its start-up over (the buttons have risen).
    void EnterLevelSelect() {
        h.Goto(rm::LevelSelect);
        h.Step(1);
    }
    Val Find(int32_t object) { return gs::Val(h.Find(object, 0)); }
    Val CreditsObj() { return Find(obj::o_credits); }
    Val Manager() { return Find(obj::o_levelselect); }
    double C(const char* name) { return Num(Var(h, CreditsObj(), name)); }
    // The texts the credits drew (draw_text_ext right of the grid screen).
    std::vector<std::string> Drawn() {
        std::vector<std::string> out;
        for (const BuiltinCall& c : h.Calls().Named("draw_text_ext"))
            if (c.Num(0) >= 1280) out.push_back(c.args.at(2).text);
        return out;
    }
    // scr_credits called with the o_credits instance as self.
    Val LayOut(const std::vector<Val>& entries) {
        DVObjectBase* self = Instance_FindById(static_cast<int32_t>(Num(CreditsObj())));
        DVObjectBase* other = self;
        gs::Frame F("credits_test", 0, self, other);
        std::vector<const ScriptValue*> raw;
        for (const Val& e : entries) raw.push_back(e.raw());
        return F.CallScript(krl_Script_scr_credits, static_cast<int32_t>(raw.size()), raw.data());
    }
    double Height(int32_t font, const char* text, double width) {
        h.Call("draw_set_font", {font});
        return Num(h.Call("string_height_ext", {text, -1, width}));
    }

    GameHarness h;
};

TEST_F(Credits, TheFinalLevelOpensThemAndTheBackKeyClosesThem) {
    SetAt(h, v::completed, static_cast<int32_t>(Num(h.Global(v::winlevel))), -1);
    EnterLevelSelect();  // the manager's alarm opens them in its first step
    EXPECT_EQ(Occurrences(h.Log(), "Showing credits"), 1);
    EXPECT_EQ(Num(Var(h, Manager(), "menu_state")), 2);
    EXPECT_EQ(Num(Var(h, Manager(), "camtarget")), 1280);
    EXPECT_EQ(C("show"), 1);
    EXPECT_EQ(C("y"), C("ystart") - 0.5) << "back at the start, then one step of scrolling";

    // The open level rises 0.05 a step and the camera slides 64 a step:
    // both arrive in 20 steps; the back button shows a few steps after the
    // opening (its alarm of 5 counts down in the engine's alarm sweep).
    int open = 0;  // steps counted from the opening one
    bool backAfter2 = true, backAfter5 = false;
    for (int after = 0; after <= 30 && open == 0; ++after) {
        if (C("alph") >= 1 - 1e-9) open = after + 1;
        const bool back = Num(Var(h, Find(obj::o_backbutton), "visible")) > 0.5;
        if (after == 2) backAfter2 = back;
        if (after == 5) backAfter5 = back;
        if (!open) h.Step(1);
    }
    EXPECT_EQ(open, 20);
    EXPECT_FALSE(backAfter2);
    EXPECT_TRUE(backAfter5);
    EXPECT_EQ(Num(h.Global(v::camx)), 1280);

    // The top rows: the title with the version, the author, the first heading.
    h.Calls().Clear();
    h.Step(1);
    const std::string version = "v2.0.2 (2021-11-19) (" + Text(h.Call("os_get_config")) + ")";
    EXPECT_THAT(Drawn(), Contains("Quevora"));
    EXPECT_THAT(Drawn(), Contains(version));
    EXPECT_THAT(Drawn(), Contains("Illusions"));

    // The back key ends them: the camera returns, the list fades out.
    h.SetGlobal(v::inputmethod, 1);
    h.Tap(vk::Escape);
    EXPECT_EQ(Num(Var(h, Manager(), "menu_state")), 0);
    EXPECT_EQ(Num(Var(h, Manager(), "camtarget")), 0);
    EXPECT_EQ(C("show"), 0);
    EXPECT_EQ(Num(Var(h, Find(obj::o_backbutton), "visible")), 0);
    h.Step(20);
    EXPECT_EQ(Num(h.Global(v::camx)), 0);
    EXPECT_NEAR(C("alph"), 0, 1e-9);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_THAT(Drawn(), IsEmpty());
    EXPECT_EQ(h.Room(), rm::LevelSelect);

    // Shown once: the next visit opens nothing.
    EnterLevelSelect();
    h.Step(3);
    EXPECT_EQ(Occurrences(h.Log(), "Showing credits"), 1);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(Credits, TheListScrollsFasterWhileThePointerOrTheSwitchKeyIsHeld) {
    struct Case {
        const char* what;
        bool mouse, tab;
        double perStep;
    };
    const Case cases[] = {
        {"nothing held", false, false, 0.5},
        {"the pointer button held", true, false, 4},
        {"the switch key held under focus navigation", false, true, 4},
    };
    EnterLevelSelect();
    h.Step(60);
    h.MouseTo(640, 700);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.SetGlobal(v::inputmethod, c.tab ? 1 : 0);
        if (c.mouse) h.MouseDown(harness::mb::Left);
        if (c.tab) h.Press(vk::Tab);
        h.Step(1);
        const double y0 = C("y");
        h.Step(10);
        EXPECT_DOUBLE_EQ(y0 - C("y"), 10 * c.perStep);
        if (c.mouse) h.MouseUp(harness::mb::Left);
        if (c.tab) h.Release(vk::Tab);
        h.Step(1);
    }
    EXPECT_EQ(C("alph"), 0) << "scrolling goes on while closed";
}

TEST_F(Credits, RowsAreLaidOutAgainstTheSeparatorAndFadeAtTheEdges) {
    EnterLevelSelect();
    // One two-column row, one heading, one blank row.
    const double name = Height(fnt::fnt_title, "Name", 250);
    // The room is three screens wide: texts wrap at 3840 - 350.
    const double text = Height(fnt::fnt_body, "Text\r\nsecond line", 3490);
    const double heading = Height(fnt::fnt_title, "Heading", 3490);
    const double blank = Height(fnt::fnt_title, "", 3490);
    const double half = std::max(name, text) / 2;
    const std::vector<Val> rows = {"Name", "Text\r\nsecond line", "", "Heading", "", ""};

    SetVar(h, CreditsObj(), "y", 300);
    h.Calls().Clear();
    const Val r = LayOut(rows);
    EXPECT_EQ(C("xoff"), 1280);
    const double pos1 = 300 + half;
    const double pos2 = pos1 + half + 30 + heading / 2;
    EXPECT_DOUBLE_EQ(Num(r), pos2 + heading / 2 + 30 + blank + 30);
    const auto texts = h.Calls().Named("draw_text_ext");
    ASSERT_EQ(texts.size(), 4u) << "name, text, heading, the blank row's empty text";
    EXPECT_EQ(std::vector<double>({texts[0].Num(0), texts[0].Num(1), texts[0].Num(4)}),
              std::vector<double>({1570, pos1 - 100, 250}));
    EXPECT_EQ(std::vector<double>({texts[1].Num(0), texts[1].Num(1), texts[1].Num(4)}),
              std::vector<double>({1590, pos1 - 100, 3490}));
    EXPECT_EQ(std::vector<double>({texts[2].Num(0), texts[2].Num(1)}), std::vector<double>({1540, pos2 - 100}));
    const auto lines = h.Calls().Named("draw_line");
    ASSERT_EQ(lines.size(), 1u) << "a separator for the two-column row only";
    EXPECT_EQ(std::vector<double>({lines[0].Num(0), lines[0].Num(1), lines[0].Num(2), lines[0].Num(3)}),
              std::vector<double>({1580, pos1 - 100 - half, 1580, pos1 - 100 + half}));

    // Where the first row lands decides its alpha; past the bottom limit
    // (the room's bottom + 200) the walk stops before measuring more.
    struct Case {
        const char* what;
        double pos;    // the first row's position
        int drawn;     // texts drawn for the row
        double alpha;  // the row's alpha; -1: not drawn
        int measured;  // string_height_ext calls
    };
    const Case cases[] = {
        {"above the top: measured only", -10, 0, -1, 3},
        {"in the top band", 50, 2, 0.5, 3},
        {"in the middle", 400, 2, 1, 3},
        {"in the bottom band: the next row is past the limit", 870, 2, 0.5, 3},
        {"past the limit: the walk stops", 930, 0, -1, 2},
    };
    const std::vector<Val> one = {"Name", "Text\r\nsecond line", "", "Heading"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetVar(h, CreditsObj(), "y", c.pos - half);
        h.Calls().Clear();
        const double end = Num(LayOut(one));
        int drawn = 0;
        for (const BuiltinCall& t : h.Calls().Named("draw_text_ext"))
            if (t.Num(1) == c.pos - 100) ++drawn;
        EXPECT_EQ(drawn, c.drawn);
        const auto alphas = h.Calls().Named("draw_set_alpha");
        if (c.alpha >= 0) {
            EXPECT_DOUBLE_EQ(alphas.at(0).Num(0), c.alpha);
        }
        if (c.pos > 920) {
            EXPECT_THAT(alphas, IsEmpty());
            EXPECT_DOUBLE_EQ(end, c.pos);
        }
        EXPECT_EQ(h.Calls().Count("string_height_ext"), c.measured);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(Credits, TheyEndByThemselvesOnlyOnceFullyOpen) {
    EnterLevelSelect();
    levels_test::UserEvent(Find(obj::o_creditstoggle), 0);
    EXPECT_EQ(Num(Var(h, Manager(), "menu_state")), 2);
    // Scrolled so far that the list's end is above the middle at once.
    SetVar(h, CreditsObj(), "y", -6000);
    int ended = 0;
    for (int step = 1; step <= 40 && !ended; ++step) {
        h.Step(1);
        if (Num(Var(h, Manager(), "menu_state")) == 0) ended = step;
    }
    EXPECT_EQ(ended, 20) << "the step the open level reaches 1";
    EXPECT_EQ(C("show"), 0);
    EXPECT_EQ(Num(Var(h, Manager(), "camtarget")), 0);

    // From the start position the end of the list lies far below the room.
    levels_test::UserEvent(Find(obj::o_creditstoggle), 0);
    h.Step(60);
    EXPECT_EQ(Num(Var(h, Manager(), "menu_state")), 2);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(Credits, CreditsEndByMenuState) {
    struct Case {
        const char* what;
        double state;
        bool musicAndFocus;
    };
    const Case cases[] = {
        {"the credits open", 2, true},
        {"the level grid", 0, false},
        {"the settings panel", 1, false},
    };
    EnterLevelSelect();
    h.Step(60);
    const Val controller = Find(obj::o_KESTRAVO);
    const Val toggle = Find(obj::o_creditstoggle);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetVar(h, Manager(), "menu_state", c.state);
        SetVar(h, Manager(), "camtarget", 1280);
        SetVar(h, CreditsObj(), "show", 1);
        SetVar(h, Find(obj::o_backbutton), "visible", 1);
        SetVar(h, controller, "audionext", 5);
        SetVar(h, Find(obj::o_focus), "focusedinstance", -4);
        h.Call("file_delete", {"user-default/save.ini"});
        const size_t logStart = h.Log().size();
        h.Calls().Clear();
        levels_test::Script(krl_Script_creditsend);
        EXPECT_EQ(Num(Var(h, controller, "audionext")), c.musicAndFocus ? 0 : 5);
        // The focus goes to the credits button (named by its object).
        const double focused = Num(Var(h, Find(obj::o_focus), "focusedinstance"));
        if (c.musicAndFocus)
            EXPECT_TRUE(focused == static_cast<double>(obj::o_creditstoggle) || focused == Num(toggle)) << focused;
        else
            EXPECT_EQ(focused, -4);
        EXPECT_EQ(C("show"), 0);
        EXPECT_EQ(Num(Var(h, Find(obj::o_backbutton), "visible")), 0);
        EXPECT_EQ(Num(Var(h, Manager(), "camtarget")), 0);
        EXPECT_EQ(Num(Var(h, Manager(), "menu_state")), 0);
        EXPECT_TRUE(h.SaveFile("user-default/save.ini").exists);
        EXPECT_EQ(Occurrences(h.Log().substr(logStart), "Cleared input."), 1);
        int drawer = 0;
        for (const BuiltinCall& call : h.Calls().Named("audio_play_sound_on"))
            if (call.Num(1) == static_cast<double>(snd::snd_drawer)) ++drawer;
        EXPECT_EQ(drawer, 1);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(Credits, HeadingsFollowTheLanguage) {
    levels_test::Script(krl_Script_translation_dutch);
    EnterLevelSelect();
    levels_test::UserEvent(Find(obj::o_creditstoggle), 0);
    h.Step(2);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_THAT(Drawn(), Contains("Een game van het Quevora-team"));
    EXPECT_THAT(Drawn(), Contains("Illusies"));
    EXPECT_THAT(Drawn(), Not(Contains("Illusions")));
}

TEST_F(Credits, TheListEndsWithTheThanks) {
    EnterLevelSelect();
    levels_test::UserEvent(Find(obj::o_creditstoggle), 0);
    h.Step(1);
    // Scrolled further and further until the last row comes into view at
    // the bottom; the list's end is then still below the middle.
    std::vector<std::string> drawn;
    double y = 0;
    for (; y > -8000; y -= 100) {
        SetVar(h, CreditsObj(), "y", y);
        h.Calls().Clear();
        h.Step(1);
        drawn = Drawn();
        if (std::find(drawn.begin(), drawn.end(), "Thanks for playing!") != drawn.end()) break;
    }
    ASSERT_GT(y, -8000) << "the last row was never drawn";
    EXPECT_THAT(drawn, Contains("...and you!"));
    EXPECT_EQ(drawn.back(), "Thanks for playing!");
    EXPECT_EQ(Num(Var(h, Manager(), "menu_state")), 2);
}

// The thank-you screen: entered when the last stage of the ultimate shuffle
// is won (the transition's target -5), drawn every frame, deaf to input.
TEST(ThankYou, TheEndScreenShowsTheTextEmblemAndIllustrations) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    h.Step(2);
    const Val t = h.Call("instance_create_depth", {0, 0, 0, obj::o_transition});
    SetVar(h, t, "target", -5);
    h.Step(40);
    ASSERT_EQ(h.Room(), rm::EndScreen);
    ASSERT_EQ(h.Count(obj::o_thankyou), 1);
    const Val ty = gs::Val(h.Find(obj::o_thankyou, 0));
    const double x = Num(Var(h, ty, "x")), y = Num(Var(h, ty, "y"));

    h.Calls().Clear();
    h.Step(1);
    const auto texts = h.Calls().Named("draw_text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].args.at(2).text, "Thanks for playing!");
    EXPECT_EQ(texts[0].Num(0), x);
    EXPECT_EQ(texts[0].Num(1), y - 100);
    bool emblem = false;
    for (const BuiltinCall& c : h.Calls().Named("draw_sprite"))
        if (c.Num(0) == static_cast<double>(spr::spr_logo) && c.Num(1) == 0 && c.Num(2) == x && c.Num(3) == y + 25) emblem = true;
    EXPECT_TRUE(emblem);
    std::vector<std::vector<double>> images;
    for (const BuiltinCall& c : h.Calls().Named("draw_sprite_ext"))
        if (c.Num(0) == static_cast<double>(spr::spr_thankyou))
            images.push_back({c.Num(1), c.Num(2) - x, c.Num(3) - y, c.Num(4), c.Num(5), c.Num(6), c.Num(8)});
    EXPECT_EQ(images, (std::vector<std::vector<double>>{{0, -375, -170, 1, 1, 20, 1},
                                                        {1, 0, -240, 1, 1, 0, 1},
                                                        {2, 375, -170, 1, 1, -20, 1},
                                                        {3, -375, 170, 1, 1, -20, 1},
                                                        {4, 0, 240, 1, 1, 0, 1},
                                                        {5, 375, 170, 1, 1, 20, 1}}));

    // Keys and the pointer change nothing; a language change shows in the
    // next frame.
    for (int key : {vk::Escape, vk::Space, vk::Enter, vk::Tab}) h.Tap(key);
    h.MouseTo(x, y);
    h.Click(harness::mb::Left);
    h.Step(30);
    EXPECT_EQ(h.Room(), rm::EndScreen);
    EXPECT_EQ(h.Count(obj::o_transition), 0);
    levels_test::Script(krl_Script_translation_dutch);
    h.Calls().Clear();
    h.Step(1);
    ASSERT_EQ(h.Calls().Count("draw_text"), 1);
    EXPECT_EQ(h.Calls().Named("draw_text")[0].args.at(2).text, "Bedankt voor het spelen!");
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace

}  // namespace game_credits_test
