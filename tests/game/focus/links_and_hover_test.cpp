// The neighbour-link scripts on rows and grids of instances (the links name
// the instances at the computed places, noone past the last one), and the
// pointer hover count with the pointer it shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/focus/focus_support.h"

namespace game_links_and_hover_test {

using focustest::Get;
using focustest::Num;
using focustest::Set;
using focustest::Val;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The place (0-based index among the instances) a link names, or -1 for
// noone.
int32_t PlaceOf(harness::GameHarness& h, const Val& link, int32_t n) {
    // Fixture locals 1 to n are places 0 to n - 1, in placement order.
    for (int32_t p = 0; p < n; ++p)
        if (Num(link) == h.FixtureId(p + 1)) return p;
    // kNoone maps to -1. Any other id maps to -2, which no case expects, so a link to a stranger
    // fails.
    return Num(link) == -4 ? -1 : -2;
}

TEST(FocusLinks, WrapScriptsLinkAlongRowsAndThroughTheRing) {
    struct Case {
        const char* name;
        int32_t n;       // instances of the object
        int32_t iid;     // the caller's place as the controller numbered it
        bool leftright;  // else up-down
        // The arguments after the object: the column count, or for up-down the step and an
        // optional place.
        std::vector<Val> extra;  // columns, or step [, place]
        int32_t first, second;   // left, right or up, down (-1 noone)
        bool tooEarlyLog;
    };
    // Traced: in a row of 4, place 0 links to 3 and 1, wrapping at the ends. In the second row of
    // 3 (places 3 to 5), place 3 goes left to 5. Place 6 of 7 is alone in its row, so both links
    // are noone. Up-down with step 3 takes place 1 up to 7 and down to 4. An explicit place 0
    // outranks the caller's iid 3.
    const Case cases[] = {
        {"row of 4, place 0", 4, 0, true, {4}, 3, 1, false},
        {"row of 4, place 3", 4, 3, true, {4}, 2, 0, false},
        {"second row of 3 columns, place 3", 9, 3, true, {3}, 5, 4, false},
        {"second row of 3 columns, place 5", 9, 5, true, {3}, 4, 3, false},
        {"7 in 3 columns, place 6 alone in its row", 7, 6, true, {3}, -1, -1, false},
        {"not numbered yet (iid -4)", 6, -4, true, {3}, 2, -1, true},
        {"9 by 3, place 1", 9, 1, false, {3}, 7, 4, false},
        {"9 by 3, place 7", 9, 7, false, {3}, 4, 1, false},
        {"5 by 1 at an explicit place 0", 5, 3, false, {1, 0}, 4, 1, false},
        {"a single column, place 4 of 5", 5, 4, false, {1}, 3, 0, false},
        {"not numbered yet, up-down", 5, -4, false, {1}, 0, -1, true},
    };
    for (const Case& c : cases) {
        std::vector<focustest::Placed> row;
        for (int32_t i = 0; i < c.n; ++i) row.push_back({obj::o_interactableparent, 100 + 100 * i, 300});
        harness::GameHarness h(focustest::Room(row, rm::Startup));
        ASSERT_TRUE(h.Started());
        // Widget sets iid to -4 on every instance; only the caller's iid is changed after that.
        for (int32_t i = 0; i < c.n; ++i) focustest::Widget(h.FixtureId(i + 1));
        // An unnumbered caller (iid -4) is the first instance.
        const int32_t self = h.FixtureId((c.iid >= 0 ? c.iid : 0) + 1);
        Set(self, v::iid, c.iid);
        std::vector<Val> args{obj::o_interactableparent};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        libtest::ScriptOnWith(focustest::Inst(self),
                              c.leftright ? krl_Script_focus_wrap_leftright : krl_Script_focus_wrap_updown, args);
        // Left-right fills the left and right links; up-down fills the up and down ones.
        const gs::GameVar a = c.leftright ? v::leftoverwrite : v::upoverwrite;
        const gs::GameVar b = c.leftright ? v::rightoverwrite : v::downoverwrite;
        EXPECT_EQ(PlaceOf(h, Get(self, a), c.n), c.first) << c.name;
        EXPECT_EQ(PlaceOf(h, Get(self, b), c.n), c.second) << c.name;
        EXPECT_EQ(h.Log().find("Auto-wrapper got negative values, you called it too early!") != std::string::npos,
                  c.tooEarlyLog)
            << c.name;
        EXPECT_THAT(h.Errors(), IsEmpty()) << c.name;
    }
}

TEST(FocusLinks, UpDownWithoutItsStepIsTheArgumentError) {
    harness::GameHarness h(focustest::Room({{obj::o_interactableparent, 100, 100}}, rm::Startup));
    ASSERT_TRUE(h.Started());
    focustest::Widget(h.FixtureId(1));
    Set(h.FixtureId(1), v::iid, 0);
    // Only the object is passed, and the error names index 1, so the step argument is required.
    libtest::ScriptOn(focustest::Inst(h.FixtureId(1)), krl_Script_focus_wrap_updown, obj::o_interactableparent);
    ASSERT_FALSE(h.Errors().empty());
    EXPECT_THAT(h.Errors()[0], HasSubstr("referencing argument index out of range 1"));
}

// The hover count and the pointer after a sequence of starts (+1), single
// ends (0) and clearing ends (2), under the mouse or keys, with the game's
// pointer sprites or the window pointer.
TEST(CursorHover, TheCountDecidesWhenTheNormalPointerReturns) {
    struct Case {
        const char* name;
        double inputMethod, setCursor;
        // 1 runs addcursorhover; 0 runs removecursorhover with 0, and 2 runs it with 1 to clear
        // every hover.
        std::vector<int> ops;
        double count;
        // -1 means the scripts left the pointer sprite at the -1 preset below.
        double cursorSprite;               // checked with the game's pointer
        std::vector<double> windowCursors;  // window_set_cursor calls, in order
    };
    // With the window pointer, window_set_cursor is called by the two starts and by the end that
    // brings the count to 0; the end from 2 to 1 makes no call. An end without a start leaves the
    // count at 0.
    const Case cases[] = {
        {"two overlapping hovers", 0, 1, {1, 1, 0}, 1, spr::spr_cursorhand, {}},
        {"both ended", 0, 1, {1, 1, 0, 0}, 0, spr::spr_cursor, {}},
        {"an end without a start", 0, 1, {0}, 0, spr::spr_cursor, {}},
        {"clearing ends every hover", 0, 1, {1, 1, 1, 2}, 0, spr::spr_cursor, {}},
        {"window pointer", 0, 0, {1, 1, 0, 0}, 0, -1, {-21, -21, 0}},
        {"under keys the count moves, the pointer stays", 1, 1, {1, 1, 0}, 1, -1, {}},
        {"under keys, window pointer", 1, 0, {1, 0, 0}, 0, -1, {}},
    };
    for (const Case& c : cases) {
        harness::GameHarness h;
        ASSERT_TRUE(h.Started());
        h.SetGlobal(v::inputmethod, c.inputMethod);
        h.SetGlobal(v::set_cursor, c.setCursor);
        h.SetGlobal(v::cursorhover, 0);
        libtest::SetInstanceVar(GC_GetGlobalObject(), v::i, 0);
        {
            DVObjectBase* self = GC_GetGlobalObject();
            DVObjectBase* other = self;
            gs::Frame F("focus_test", 0, self, other);
            F.me(bv::cursor_sprite) = -1;
        }
        // The log is cleared after setup, so only the scripts' window_set_cursor calls are
        // collected.
        h.Calls().Clear();
        for (int op : c.ops) {
            if (op == 1)
                libtest::Script(krl_Script_addcursorhover);
            else
                libtest::Script(krl_Script_removecursorhover, op == 2 ? 1 : 0);
        }
        EXPECT_EQ(Num(h.Global(v::cursorhover)), c.count) << c.name;
        EXPECT_EQ(Num(libtest::GlobalBuiltin(bv::cursor_sprite)), c.cursorSprite) << c.name;
        std::vector<double> window;
        for (const harness::BuiltinCall& call : h.Calls().Named("window_set_cursor")) window.push_back(call.Num(0));
        EXPECT_EQ(window, c.windowCursors) << c.name;
    }
}

TEST(CursorHover, RemovingNeedsItsArgument) {
    harness::GameHarness h;
    ASSERT_TRUE(h.Started());
    h.SetGlobal(v::cursorhover, 1);
    // No argument is passed, and the error names index 0, so the clearing flag is required.
    libtest::Script(krl_Script_removecursorhover);
    ASSERT_FALSE(h.Errors().empty());
    EXPECT_THAT(h.Errors()[0], HasSubstr("referencing argument index out of range 0"));
}

}  // namespace

}  // namespace game_links_and_hover_test
