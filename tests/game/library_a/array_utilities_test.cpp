// The array utilities: append, random index, remove at an index, remove a
// value from a two-dimensional array; none changes the array it is given.
#include <gmock/gmock.h>

#include "tests/game/library_a/library_a_support.h"

namespace game_array_utilities_test {

using harness::GameHarness;
using library_a_test::Arr;
using library_a_test::Arr2;
using library_a_test::Caller;
using library_a_test::Height;
using library_a_test::Row;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

TEST(LibraryArrays, PushAppendsToACopy) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Global());

    const gs::Val input = Arr(h, {1, 2});
    const gs::Val pushed = c.F.script(krl_Script_array_push, input, 3);
    EXPECT_THAT(Row(h, pushed), ElementsAre(1, 2, 3));
    EXPECT_THAT(Row(h, input), ElementsAre(1, 2));

    // No array, or an empty one: a new array of the value.
    EXPECT_THAT(Row(h, c.F.script(krl_Script_array_push, gs::Val(), 5)), ElementsAre(5));
    EXPECT_THAT(Row(h, c.F.script(krl_Script_array_push, Arr(h, {}), 5)), ElementsAre(5));

    // Two dimensions: row 0 grows, the other rows come along; the input stays.
    const gs::Val grid = Arr2(h, {{1, 2}, {3}});
    const gs::Val grown = c.F.script(krl_Script_array_push, grid, 9);
    EXPECT_THAT(Row(h, grown, 0), ElementsAre(1, 2, 9));
    EXPECT_THAT(Row(h, grown, 1), ElementsAre(3));
    EXPECT_THAT(Row(h, grid, 0), ElementsAre(1, 2));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryArrays, RandomIndexUsesOneValueOfTheSeededList) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Global());
    const gs::Val list = h.Call("ds_list_create");
    for (double u : {0.1, 0.5, 0.9, 0.2}) h.Call("ds_list_add", {list, u});
    h.SetGlobal(v::randomlist, list);

    struct Case {
        int32_t length;
        int32_t pointer;
        int32_t index;  // floor(u * length), u the value after the pointer
        int32_t after;  // the pointer after the call
    } const cases[] = {
        {3, 0, 1, 1},  // u 0.5
        {3, 1, 2, 2},  // u 0.9
        {3, 3, 0, 0},  // wraps to position 0: u 0.1
        {0, 0, 0, 1},  // an empty array: 0, and still one value used
        {1, 1, 0, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "length " << k.length << " pointer " << k.pointer);
        h.SetGlobal(v::randompointer, k.pointer);
        gs::Val a = h.Call("array_create", {k.length});
        EXPECT_EQ(c.F.script(krl_Script_array_randomindex, a), k.index);
        EXPECT_EQ(h.Global(v::randompointer), k.after);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryArrays, RemoveLeavesOutOnePosition) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Global());
    struct Case {
        double index;
        std::vector<double> kept;
    } const cases[] = {
        {1, {5, 7}},     {1.000001, {5, 7}},                  // within the epsilon of 1
        {0, {6, 7}},     {2, {5, 6}},        {3, {5, 6, 7}},  // no such position: a full copy
        {-1, {5, 6, 7}}, {1.5, {5, 6, 7}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        const gs::Val input = Arr(h, {5, 6, 7});
        gs::Val result = c.F.script(krl_Script_array_remove, input, k.index);
        EXPECT_THAT(Row(h, result), ElementsAreArray(k.kept));
        // A new array: writing to it leaves the input alone.
        result.at(0) = 99;
        EXPECT_THAT(Row(h, input), ElementsAre(5, 6, 7));
    }
    EXPECT_THAT(Row(h, c.F.script(krl_Script_array_remove, gs::Val("no array"), 0)), IsEmpty());
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryArrays, Remove2dDropsEqualElementsAndLogsEach) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Global());

    // Row 0 closes up; the log names row and column of each removal, in order.
    const gs::Val grid = Arr2(h, {{1, 2, 1}, {3}});
    const gs::Val r = c.F.script(krl_Script_array_remove_2d, grid, 1);
    ASSERT_EQ(Height(h, r), 2);
    EXPECT_THAT(Row(h, r, 0), ElementsAre(2));
    EXPECT_THAT(Row(h, r, 1), ElementsAre(3));
    EXPECT_THAT(Row(h, grid, 0), ElementsAre(1, 2, 1));
    const std::string log = h.Log();
    const size_t first = log.find("0-0: 1 removed from array.");
    const size_t second = log.find("0-2: 1 removed from array.");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_LT(first, second);

    // An emptied last row is not made; an emptied first row stays, empty.
    const gs::Val lastGone = c.F.script(krl_Script_array_remove_2d, Arr2(h, {{1}, {2}}), 2);
    ASSERT_EQ(Height(h, lastGone), 1);
    EXPECT_THAT(Row(h, lastGone, 0), ElementsAre(1));
    const gs::Val firstGone = c.F.script(krl_Script_array_remove_2d, Arr2(h, {{1}, {2}}), 1);
    ASSERT_EQ(Height(h, firstGone), 2);
    EXPECT_THAT(Row(h, firstGone, 0), IsEmpty());
    EXPECT_THAT(Row(h, firstGone, 1), ElementsAre(2));

    // Nothing equal: a row-by-row copy and no log line.
    const size_t logLength = h.Log().size();
    const gs::Val copy = c.F.script(krl_Script_array_remove_2d, Arr2(h, {{4, 5}, {6}}), 7);
    EXPECT_THAT(Row(h, copy, 0), ElementsAre(4, 5));
    EXPECT_THAT(Row(h, copy, 1), ElementsAre(6));
    EXPECT_THAT(h.Log().substr(logLength), Not(HasSubstr("removed from array")));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryArrays, AMissingArgumentIsTheArgumentError) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Global());
    c.F.script(krl_Script_array_push, Arr(h, {1}));
    ASSERT_EQ(h.Errors().size(), 1u);
    EXPECT_THAT(h.Errors()[0], HasSubstr("referencing argument index out of range 1"));
}

}  // namespace game_array_utilities_test
