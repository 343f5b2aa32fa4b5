// The directional choice (distance + 1 + 4.5 per degree off the pressed
// direction, the distance limit, unfocusable and screen-space widgets,
// vertical wrapping, the level grid's side bias) and the focus mark (its
// corner, the glide over five drawings, the select-held image, screen-space
// widgets, wrapping into the room, and the states that draw nothing).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/focus/focus_support.h"

namespace game_choice_and_highlight_test {

using focustest::Get;
using focustest::GetB;
using focustest::Num;
using focustest::Scene;
using focustest::Set;
using focustest::SetB;
using ::testing::IsEmpty;

namespace vk = harness::vk;

namespace {

// A widget for the choice: where it stands and its choice flags.
struct W {
    double x, y;
    // Flags default to 0 and fill in brace order, so {740, 360, 1} is an unfocusable widget, {811,
    // 610, 0, 0, 1} a screen-space one, and target 4 marks a level button in the level-grid cases.
    double unfocusable = 0, wraphorizontal = 0, drawgui = 0, target = 0;
};

// A move and a refused move each play one click, so this count tells a silent move apart from
// either.
int ClickSounds(harness::CallLog& calls) {
    int n = 0;
    for (const harness::BuiltinCall& c : calls.Named("audio_play_sound_on"))
        if (c.Num(1) == snd::snd_click) ++n;
    return n;
}

// Widget 1 holds the focus; one key is pressed; the focus goes to the
// expected widget (1: it stays, with the failure sound).
TEST(FocusChoice, TheLowestScoreTakesTheFocus) {
    // Ten degrees in radians puts candidates on a ray 10 degrees above the right direction. At 4.5
    // per degree the angle adds 45, so 60 there scores about 106 and loses to 100 straight ahead
    // (101), while 50 there scores about 96 and wins.
    const double d10 = 10 * M_PI / 180;
    struct Case {
        const char* name;
        int32_t room;
        int key;
        // Entry i is the scene's widget i + 1, and entry 0 holds the focus. Without the wrap,
        // widget 2 sits 700 above and far off the right direction, so widget 3, 350 straight
        // ahead, wins.
        std::vector<W> widgets;
        // The local name expected to hold the focus afterwards; 1 means the press was refused.
        int32_t to;
    };
    // Traced cases: pressing up, (700, 300) is about 85 away but 45 degrees off, about 288 in all,
    // against 161 for (640, 200). From (10, 10), (811, 610) lies about 1000.8 away and is skipped,
    // while (810, 610) is exactly 1000 (800 by 600). In the level grid, 10 above scores about 127
    // and 20 below about 154 without the bias, so choosing the lower one shows the bias.
    const Case cases[] = {
        {"100 ahead beats 60 at 10 degrees", rm::EndScreen, vk::Right,
         {{640, 360}, {740, 360}, {640 + 60 * std::cos(d10), 360 - 60 * std::sin(d10)}}, 2},
        {"50 at 10 degrees beats 100 ahead", rm::EndScreen, vk::Right,
         {{640, 360}, {740, 360}, {640 + 50 * std::cos(d10), 360 - 50 * std::sin(d10)}}, 3},
        {"nearer but far off the direction loses", rm::EndScreen, vk::Up,
         {{640, 360}, {700, 300}, {640, 200}}, 3},
        {"equal scores: the earlier widget", rm::EndScreen, vk::Left, {{640, 360}, {500, 360}, {500, 360}}, 2},
        {"unfocusable is never chosen", rm::EndScreen, vk::Right, {{640, 360}, {740, 360, 1}}, 1},
        {"unfocusable is passed over", rm::EndScreen, vk::Right, {{640, 360}, {740, 360, 1}, {900, 360}}, 3},
        {"beyond 1000 is skipped", rm::EndScreen, vk::Down, {{10, 10}, {811, 610}}, 1},
        {"at exactly 1000 is scored", rm::EndScreen, vk::Down, {{10, 10}, {810, 610}}, 2},
        {"a screen-space candidate is never too far", rm::EndScreen, vk::Down, {{10, 10}, {811, 610, 0, 0, 1}}, 2},
        {"from a screen-space widget nothing is too far", rm::EndScreen, vk::Down,
         {{10, 10, 0, 0, 1}, {811, 610}}, 2},
        {"wrapping vertically: measured from a room height up", rm::EndScreen, vk::Right,
         {{100, 710}, {300, 10, 0, 1}, {450, 710}}, 2},
        {"without wrapping the near one wins", rm::EndScreen, vk::Right, {{100, 710}, {300, 10}, {450, 710}}, 3},
        {"level grid: a level button favours below on right", rm::LevelSelect, vk::Right,
         {{640, 360, 0, 0, 0, 4}, {740, 350}, {740, 380}}, 3},
        {"level grid: any other widget has no bias", rm::LevelSelect, vk::Right,
         {{640, 360}, {740, 350}, {740, 380}}, 2},
        {"elsewhere a level button has no bias", rm::EndScreen, vk::Right,
         {{640, 360, 0, 0, 0, 4}, {740, 350}, {740, 380}}, 2},
    };
    for (const Case& c : cases) {
        std::vector<focustest::Placed> placed;
        for (size_t i = 0; i < c.widgets.size(); ++i) placed.push_back({obj::o_shape, 10, 10});
        Scene s(placed, c.room);
        for (size_t i = 0; i < c.widgets.size(); ++i) {
            const W& w = c.widgets[i];
            const int32_t id = s.Id(static_cast<int32_t>(i) + 1);
            SetB(id, bv::x, w.x);
            SetB(id, bv::y, w.y);
            Set(id, v::unfocusable, w.unfocusable);
            Set(id, v::wraphorizontal, w.wraphorizontal);
            Set(id, v::i_drawgui, w.drawgui);
            Set(id, v::target, w.target);
        }
        // The focus moves silently and a step runs before the log is cleared, so only the press's
        // sound is counted.
        s.FocusOn(1);
        s.h.Step(1);
        s.h.Calls().Clear();
        s.h.Press(c.key);
        s.h.Step(1);
        EXPECT_EQ(s.Focus(), c.to) << c.name;
        // Only a real move away from a screen-space widget expects no click; every other case
        // expects exactly one.
        const bool fromGui = c.widgets[0].drawgui != 0;
        EXPECT_EQ(ClickSounds(s.h.Calls()), fromGui && c.to != 1 ? 0 : 1)
            << c.name << ": a move or the failure sound; a move from screen space is silent";
        EXPECT_THAT(s.h.Errors(), IsEmpty()) << c.name;
    }
}

// The positions of the focus mark drawn (sprite, x, y), in order.
struct Mark {
    // Taken from draw_sprite arguments 0, 2 and 3. The defaulted == and PrintTo let gtest compare
    // whole vectors and print them on failure.
    double sprite, x, y;
    bool operator==(const Mark&) const = default;
};
void PrintTo(const Mark& m, std::ostream* os) { *os << "{" << m.sprite << " @ " << m.x << "," << m.y << "}"; }

// Only the two cursor sprites are kept, in call order, so other drawing in the step is ignored.
std::vector<Mark> Marks(harness::CallLog& calls) {
    std::vector<Mark> out;
    for (const harness::BuiltinCall& c : calls.Named("draw_sprite"))
        if (c.Num(0) == spr::spr_cursor || c.Num(0) == spr::spr_cursorhand) out.push_back({c.Num(0), c.Num(2), c.Num(3)});
    return out;
}

// An audible move glides the mark from the old corner (x + i_right - 8,
// y + i_bottom - 8) to the new one over five drawings, then it rests; a
// silent move jumps.
TEST(FocusHighlight, TheMarkGlidesOverFiveDrawings) {
    Scene s(focustest::Grid());
    s.FocusOn(1);
    s.h.Step(1);
    s.h.Calls().Clear();
    s.h.Press(vk::Right);
    s.h.Step(1);
    s.h.Release(vk::Right);
    s.h.Step(5);
    // Widgets 1 and 2 stand at (340, 160) and (640, 160), so the corners are x 364 and 664 at y
    // 184. The mark moves (664 - 364) / 5 = 60 per drawing, and the sixth drawing rests at 664.
    const double y = 160 + 24;
    EXPECT_EQ(Marks(s.h.Calls()), (std::vector<Mark>{{30, 424, y}, {30, 484, y}, {30, 544, y}, {30, 604, y},
                                                     {30, 664, y}, {30, 664, y}}));
    EXPECT_EQ(Num(Get(s.manager, v::drawx)), 664);
    EXPECT_EQ(Num(Get(s.manager, v::drawy)), y);

    // Widget 9 stands at (940, 560), so the jump lands at once on its corner (964, 584).
    s.FocusOn(9);  // silent
    s.h.Calls().Clear();
    s.h.Step(1);
    EXPECT_EQ(Marks(s.h.Calls()), (std::vector<Mark>{{30, 940 + 24, 560 + 24}}));
    EXPECT_THAT(s.h.Errors(), IsEmpty());
}

// Where the mark rests and which image it uses, one drawing after a silent
// move onto widget 1.
TEST(FocusHighlight, CornersImagesAndWhatDrawsNothing) {
    struct Case {
        const char* name;
        int32_t object;
        double x, y, cursorposx, cursorposy, drawgui;
        bool select, won, transition;
        std::vector<Mark> marks;
        bool counterMoves;
        // These default to the 32 that Widget gives every instance. counterMoves says
        // timesincelastjump should read 101 after the drawn step rather than 100.
        double right = 32, bottom = 32;
    };
    // Traced: the corner is (300 + 32 - 8, 200 + 32 - 8) = (324, 224). With both offsets set, the
    // mark sits at the start position (100, 100) plus (10, 20). The wrapped corner (1300, 732)
    // comes back as (20, 12).
    const Case cases[] = {
        {"hit box corner", obj::o_shape, 300, 200, 0, 0, 0, false, false, false, {{30, 324, 224}}, true},
        {"select held", obj::o_shape, 300, 200, 0, 0, 0, true, false, false, {{32, 324, 224}}, true},
        {"cursor offsets from the start position", obj::o_shape, 300, 200, 10, 20, 0, false, false, false,
         {{30, 110, 120}}, true},
        {"one offset alone is not used", obj::o_shape, 300, 200, 10, 0, 0, false, false, false, {{30, 324, 224}},
         true},
        {"wrapped into the room", obj::o_shape, 1000, 600, 0, 0, 0, false, false, false, {{30, 20, 12}}, true, 308, 140},
        {"screen-space widget: no image, the counter moves", obj::o_shape, 300, 200, 0, 0, 1, false, false, false,
         {}, true},
        {"won: nothing", obj::o_shape, 300, 200, 0, 0, 0, false, true, false, {}, false},
        {"transition: nothing", obj::o_shape, 300, 200, 0, 0, 0, false, false, true, {}, false},
    };
    for (const Case& c : cases) {
        Scene s({{c.object, 100, 100}, {c.object, 640, 100}});
        const int32_t id = s.Id(1);
        SetB(id, bv::x, c.x);
        SetB(id, bv::y, c.y);
        Set(id, v::cursorposx, c.cursorposx);
        Set(id, v::cursorposy, c.cursorposy);
        Set(id, v::i_drawgui, c.drawgui);
        Set(id, v::i_right, c.right);
        Set(id, v::i_bottom, c.bottom);
        // Clearing the focus and then focusing with 0 is a silent move, so one drawing shows where
        // the mark rests.
        libtest::Script(krl_Script_move_focus, focustest::kNoone);
        libtest::Script(krl_Script_move_focus, id, 0);
        // Won, a transition instance and a held select are set after the move and before the
        // single drawn step.
        if (c.won) s.h.SetGlobal(v::won, 1);
        if (c.transition) s.h.Call("instance_create_depth", {0, 0, 0, obj::o_transition});
        if (c.select) s.h.Press(vk::Space);
        s.h.Calls().Clear();
        s.h.Step(1);
        EXPECT_EQ(Marks(s.h.Calls()), c.marks) << c.name;
        EXPECT_EQ(Num(Get(s.manager, v::timesincelastjump)), c.counterMoves ? 101 : 100) << c.name;
        EXPECT_THAT(s.h.Errors(), IsEmpty()) << c.name;
    }
}

// A level-family widget rests the mark at its sprite box's lower right
// corner, inset by 8.
TEST(FocusHighlight, LevelWidgetsUseTheirSpriteBox) {
    Scene s({{obj::o_audiotoggle, 300, 200}, {obj::o_audiotoggle, 640, 200}});
    const int32_t id = s.Id(1);
    libtest::Script(krl_Script_move_focus, focustest::kNoone);
    libtest::Script(krl_Script_move_focus, id, 0);
    s.h.Calls().Clear();
    s.h.Step(1);
    // The sprite box's lower-right corner, size minus origin offset, inset by 8; the expected mark
    // is rounded to whole pixels.
    const double x = Num(GetB(id, bv::x)) + Num(GetB(id, bv::sprite_width)) - Num(GetB(id, bv::sprite_xoffset)) - 8;
    const double y = Num(GetB(id, bv::y)) + Num(GetB(id, bv::sprite_height)) - Num(GetB(id, bv::sprite_yoffset)) - 8;
    EXPECT_EQ(Marks(s.h.Calls()), (std::vector<Mark>{{30, std::round(x), std::round(y)}}));
    EXPECT_THAT(s.h.Errors(), IsEmpty());
}

}  // namespace

}  // namespace game_choice_and_highlight_test
