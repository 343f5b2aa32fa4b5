/*
 * Drives the priority builtins through the DsTest Call helpers and checks the order in which pairs
 * come out. Ties on priority go to the pair added first, and deleting a pair moves the last pair
 * into its place. Searches compare keys within the fixture's precision of 1e-08 and treat a
 * numeric string priority as its number. Copies and the write and read string forms are checked to
 * stay independent of their source.
 */
#include "tests/data/ds_test_support.h"

namespace data_ds_priority_test {

namespace {

class DsPriorityTest : public DsTest {};

TEST_F(DsPriorityTest, MinimumTiesKeepTheFirstPair) {
    Val p = Call("ds_priority_create", {});
    Call("ds_priority_add", {p, S("a"), R(5)});
    Call("ds_priority_add", {p, S("b"), R(1)});
    Call("ds_priority_add", {p, S("c"), R(1)});
    EXPECT_EQ(Text("ds_priority_find_min", {p}), "b");
    EXPECT_EQ(Text("ds_priority_delete_min", {p}), "b");
    EXPECT_EQ(Text("ds_priority_delete_min", {p}), "c");
    EXPECT_EQ(Text("ds_priority_delete_min", {p}), "a");
    // On an empty queue delete_min answers the real 0, while find_min and find_max answer
    // undefined; none of them reports a bad handle.
    Val none = Call("ds_priority_delete_min", {p});
    EXPECT_EQ(none.kind(), ValueKind::Real);
    EXPECT_EQ(none.real(), 0);
    EXPECT_TRUE(Call("ds_priority_find_min", {p}).undefined());
    EXPECT_TRUE(Call("ds_priority_find_max", {p}).undefined());
    EXPECT_FALSE(ReportedBadHandle());
}

TEST_F(DsPriorityTest, MaximumTiesKeepTheFirstPair) {
    Val p = Call("ds_priority_create", {});
    Call("ds_priority_add", {p, S("a"), R(1)});
    Call("ds_priority_add", {p, S("b"), R(3)});
    Call("ds_priority_add", {p, S("c"), R(3)});
    // b and c tie on 3 and b was added first, so b comes out before c.
    EXPECT_EQ(Text("ds_priority_find_max", {p}), "b");
    EXPECT_EQ(Text("ds_priority_delete_max", {p}), "b");
    EXPECT_EQ(Text("ds_priority_delete_max", {p}), "c");
}

TEST_F(DsPriorityTest, DeletingMovesTheLastPairIntoTheHole) {
    Val p = Call("ds_priority_create", {});
    Call("ds_priority_add", {p, S("a"), R(4)});
    Call("ds_priority_add", {p, S("b"), R(3)});
    Call("ds_priority_add", {p, S("c"), R(2)});
    Call("ds_priority_add", {p, S("d"), R(1)});
    // Deleting b moves the last pair, d, into b's slot; the absent key in the next two calls
    // changes nothing, so 3 pairs remain.
    Call("ds_priority_delete_value", {p, S("b")});
    Call("ds_priority_delete_value", {p, S("absent")});
    Call("ds_priority_change_priority", {p, S("absent"), R(100)});
    EXPECT_EQ(Num("ds_priority_size", {p}), 3);
    // Pairs now a, d, c: with d raised to a's priority, a stands first.
    Call("ds_priority_change_priority", {p, S("d"), R(4)});
    EXPECT_EQ(Text("ds_priority_find_max", {p}), "a");
    EXPECT_EQ(Num("ds_priority_find_priority", {p, S("d")}), 4);
    EXPECT_TRUE(Call("ds_priority_find_priority", {p, S("b")}).undefined());
}

TEST_F(DsPriorityTest, SearchesUseThePrecisionAndMixedKinds) {
    Val p = Call("ds_priority_create", {});
    Call("ds_priority_add", {p, R(1), R(10)});
    Call("ds_priority_add", {p, R(2), S("9")});
    // 1 + 1e-9 differs from the key 1 by less than the 1e-08 precision the fixture sets, so the
    // search finds priority 10.
    EXPECT_EQ(Num("ds_priority_find_priority", {p, R(1 + 1e-9)}), 10);
    EXPECT_EQ(Num("ds_priority_find_min", {p}), 2) << "the string priority compares by its number";
}

TEST_F(DsPriorityTest, CopyAndStringForm) {
    Val p = Call("ds_priority_create", {});
    Call("ds_priority_add", {p, S("x"), R(2)});
    Call("ds_priority_add", {p, S("y"), R(1)});
    Val q = Call("ds_priority_create", {});
    // q gets its own pairs: deleting from p afterwards still leaves q with 2.
    Call("ds_priority_copy", {q, p});
    Call("ds_priority_delete_min", {p});
    EXPECT_EQ(Num("ds_priority_size", {q}), 2);
    Val r = Call("ds_priority_create", {});
    Call("ds_priority_read", {r, S(Text("ds_priority_write", {q}).c_str())});
    EXPECT_EQ(Text("ds_priority_find_min", {r}), "y");
    EXPECT_EQ(Text("ds_priority_write", {r}), Text("ds_priority_write", {q}));
    Val l = Call("ds_list_create", {});
    // The priority read refuses a list's string form, so r keeps its 2 pairs.
    Call("ds_priority_read", {r, S(Text("ds_list_write", {l}).c_str())});
    EXPECT_EQ(Num("ds_priority_size", {r}), 2);
}

}  // namespace

}  // namespace data_ds_priority_test
