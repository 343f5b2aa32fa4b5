/*
 * Checks the list builtins: how positions outside the list are ignored, filled or reported, how
 * storage grows, and how searches and sorts use the precision. It also covers how
 * ds_list_mark_as_list and ds_list_mark_as_map make an element own a nested container. The
 * ownership tests cover which operations destroy owned containers, copies that duplicate them, and
 * lists and maps that own themselves or each other. The tests go through the builtins by name and
 * reach into the list table only to read capacities and stored kind words.
 */
#include <algorithm>

#include "engine/data/ds_list.h"
#include "tests/data/ds_test_support.h"

namespace data_ds_list_test {

namespace {

class DsListTest : public DsTest {
protected:
    // ds_exists takes the kind second; these helpers use 2 for lists and 1 for maps.
    static bool ListAlive(double h) { return Num("ds_exists", {R(h), R(2)}) == 1; }
    static bool MapAlive(double h) { return Num("ds_exists", {R(h), R(1)}) == 1; }
};

TEST_F(DsListTest, AddInsertReplaceDelete) {
    Val l = Call("ds_list_create", {});
    Call("ds_list_add", {l, S("a"), S("b")});
    EXPECT_EQ(Num("ds_list_size", {l}), 2);
    // The list traces as [a,b], then c appended at 2 (equal to the size), 4 ignored as past the
    // end, z inserted at the front, A replacing index 1, 9 ignored, index 2 deleted and -1
    // ignored, leaving [z,A,c].
    Call("ds_list_insert", {l, R(2), S("c")});
    Call("ds_list_insert", {l, R(4), S("never")});
    Call("ds_list_insert", {l, R(0), S("z")});
    Call("ds_list_replace", {l, R(1), S("A")});
    Call("ds_list_replace", {l, R(9), S("never")});
    Call("ds_list_delete", {l, R(2)});
    Call("ds_list_delete", {l, R(-1)});
    ASSERT_EQ(Num("ds_list_size", {l}), 3);
    EXPECT_EQ(Text("ds_list_find_value", {l, R(0)}), "z");
    EXPECT_EQ(Text("ds_list_find_value", {l, R(1)}), "A");
    EXPECT_EQ(Text("ds_list_find_value", {l, R(2)}), "c");
    // Reading past the end gives undefined rather than a report.
    EXPECT_TRUE(Call("ds_list_find_value", {l, R(3)}).undefined());
    // With no value after the handle, ds_list_add is expected to raise the bad-handle report.
    Call("ds_list_add", {l});
    EXPECT_TRUE(ReportedBadHandle());
}

TEST_F(DsListTest, SetPastTheEndFillsWithWhatTheSlotsHold) {
    Val l = Call("ds_list_create", {});
    // Setting index 3 on an empty list grows it to size 4, and the new slots 0 to 2 come from
    // fresh storage that reads as the real 0.
    Call("ds_list_set", {l, R(3), S("x")});
    ASSERT_EQ(Num("ds_list_size", {l}), 4);
    for (int i = 0; i < 3; ++i) {
        Val e = Call("ds_list_find_value", {l, R(i)});
        EXPECT_EQ(e.kind(), ValueKind::Real);
        EXPECT_EQ(e.real(), 0);
    }
    // Slots left by a clear are undefined.
    Call("ds_list_clear", {l});
    Call("ds_list_set", {l, R(3), S("x")});
    EXPECT_TRUE(Call("ds_list_find_value", {l, R(1)}).undefined());
}

// What a set past the end finds in the slots between: a read leaves fresh
// storage of exactly the size read, a copy brings the source's slots along.
TEST_F(DsListTest, SetPastTheEndAfterReadAndCopy) {
    Val one = Call("ds_list_create", {});
    Call("ds_list_add", {one, S("a")});
    // Text of a one-element list, read back into another list below.
    std::string text = Text("ds_list_write", {one});

    Val cleared = Call("ds_list_create", {});
    Call("ds_list_add", {cleared, R(1), R(2), R(3), R(4), R(5)});
    // Clear keeps the five-slot storage with undefined slots, so after the add only slot 0 holds a
    // value and slots 1 to 4 stay undefined.
    Call("ds_list_clear", {cleared});
    Call("ds_list_add", {cleared, S("a")});

    Val read = Call("ds_list_create", {});
    Call("ds_list_add", {read, R(1), R(2), R(3), R(4), R(5)});
    Call("ds_list_clear", {read});
    Call("ds_list_read", {read, S(text.c_str())});
    // Read replaces the old storage with exactly one slot. A later set past the end therefore
    // grows fresh storage that reads as 0, instead of uncovering the cleared slots.
    EXPECT_EQ(DsList_Table().Get(static_cast<int32_t>(read.real()))->Capacity(), 1);

    Val copy = Call("ds_list_create", {});
    // The copy takes the cleared list's slots along, undefined tail included.
    Call("ds_list_copy", {copy, cleared});

    struct Case {
        const char* name;
        const Val& list;
        bool undefinedBetween;
    } cases[] = {{"read", read, false}, {"copy of a cleared list", copy, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Call("ds_list_set", {c.list, R(3), S("x")});
        ASSERT_EQ(Num("ds_list_size", {c.list}), 4);
        EXPECT_EQ(Text("ds_list_find_value", {c.list, R(0)}), "a");
        for (int i = 1; i < 3; ++i) {
            Val e = Call("ds_list_find_value", {c.list, R(i)});
            if (c.undefinedBetween) {
                EXPECT_TRUE(e.undefined()) << i;
            } else {
                EXPECT_EQ(e.kind(), ValueKind::Real) << i;
                EXPECT_EQ(e.real(), 0) << i;
            }
        }
    }
}

// A position whose slot count leaves the int32 range takes the allocator's
// failure report instead of wrapping the size round.
TEST_F(DsListTest, HugePositionsAreAnAllocationFailure) {
    Val l = Call("ds_list_create", {});
    Call("ds_list_add", {l, R(1)});
    // 2147483647 is the int32 maximum, so one more slot already overflows. 2147483631 is 16 below
    // it, where the size fits but a 16-slot growth step does not. Either way exactly one
    // allocation failure is expected and the list keeps its single element.
    for (double pos : {2147483647.0, 2147483631.0}) {
        SCOPED_TRACE(pos);
        s_fatal.clear();
        Call("ds_list_set_post", {l, R(pos), R(2)});
        ASSERT_EQ(s_fatal.size(), 1u);
        EXPECT_EQ(s_fatal[0].rfind("Memory allocation failed: Attempting to allocate ", 0), 0u) << s_fatal[0];
        EXPECT_EQ(Num("ds_list_size", {l}), 1);
    }
}

TEST_F(DsListTest, NegativePositions) {
    Val l = Call("ds_list_create", {});
    {
        ConsoleCapture out;
        // ds_list_set with a negative position prints to the console, changes nothing and raises
        // no fatal report.
        Call("ds_list_set", {l, R(-1), R(5)});
        EXPECT_EQ(out.Take(), "LIST 0 index is negative (-1)\n");
    }
    EXPECT_EQ(Num("ds_list_size", {l}), 0);
    EXPECT_TRUE(s_fatal.empty());
    // ds_list_set_pre reports the same case through the fatal channel with a different prefix. It
    // still returns the value it was given and leaves the list empty.
    Val pre = Call("ds_list_set_pre", {l, R(-2), R(7)});
    ASSERT_EQ(s_fatal.size(), 1u);
    EXPECT_EQ(s_fatal[0], "DS_LIST index is negative (-2)\n");
    EXPECT_EQ(pre.real(), 7);
    EXPECT_EQ(Num("ds_list_size", {l}), 0);
}

TEST_F(DsListTest, FindIndexUsesThePrecisionAndNumericStrings) {
    Val l = Call("ds_list_create", {});
    Call("ds_list_add", {l, S("q"), R(1)});
    // 1 + 1e-9 lies within the default precision and the string "1" compares as the number 1, so
    // both find index 1; "q" at index 0 never matches.
    EXPECT_EQ(Num("ds_list_find_index", {l, R(1 + 1e-9)}), 1);
    EXPECT_EQ(Num("ds_list_find_index", {l, S("1")}), 1);
    EXPECT_EQ(Num("ds_list_find_index", {l, R(2)}), -1);
}

TEST_F(DsListTest, SortIsStableAscendingAndReversesTiesDescending) {
    Val l = Call("ds_list_create", {});
    Call("ds_list_add", {l, R(3), R(1), R(2)});
    // A second argument of 1 sorts ascending and 0 descending, as the checks below show.
    Call("ds_list_sort", {l, R(1)});
    // Compares written text against a list built in the expected order, so kinds as well as values
    // must match.
    EXPECT_EQ(Text("ds_list_write", {l}), [] {
        Val ref = Call("ds_list_create", {});
        Call("ds_list_add", {ref, R(1), R(2), R(3)});
        return Text("ds_list_write", {ref});
    }());

    // Two reals equal within the precision but with different bits.
    const double a = 1.0, b = 1.0 + 1e-12;
    Val t = Call("ds_list_create", {});
    Call("ds_list_add", {t, R(a), R(b)});
    Call("ds_list_sort", {t, R(1)});
    // a and b compare equal within the precision. An ascending sort keeps them in insertion order
    // with a first, while a descending sort reverses the tie and puts b first.
    EXPECT_EQ(Num("ds_list_find_value", {t, R(0)}), a);
    Call("ds_list_sort", {t, R(0)});
    EXPECT_EQ(Num("ds_list_find_value", {t, R(0)}), b);
    EXPECT_EQ(Num("ds_list_find_value", {t, R(1)}), a);
}

TEST_F(DsListTest, ShuffleIsSeededAndKeepsTheElements) {
    auto shuffled = [] {
        // Reseeding with the same value before each run must give the same order both times.
        Random_Seed(42);
        Val l = Call("ds_list_create", {});
        for (int i = 0; i < 10; ++i) Call("ds_list_add", {l, R(i)});
        Call("ds_list_shuffle", {l});
        std::vector<double> out;
        for (int i = 0; i < 10; ++i) out.push_back(Num("ds_list_find_value", {l, R(i)}));
        Call("ds_list_destroy", {l});
        return out;
    };
    std::vector<double> first = shuffled(), second = shuffled();
    EXPECT_EQ(first, second);
    std::vector<double> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
    EXPECT_NE(first, sorted);
}

// Adding, setting past the end and inserting at the end all grow the storage
// by 16 slots, then by an eighth, so a long list filled one element at a time
// is copied a logarithmic number of times.
TEST_F(DsListTest, CapacityGrowsBySixteenThenByAnEighth) {
    for (const char* how : {"add", "set", "insert"}) {
        SCOPED_TRACE(how);
        Val l = Call("ds_list_create", {});
        CDS_List* list = DsList_Table().Get(static_cast<int32_t>(l.real()));
        std::vector<int32_t> seen;
        // seen gets one entry each time the capacity changes, that is, once per reallocation.
        for (int i = 0; i < 170; ++i) {
            if (std::string(how) == "add") Call("ds_list_add", {l, R(i)});
            if (std::string(how) == "set") Call("ds_list_set", {l, R(i), R(i)});
            if (std::string(how) == "insert") Call("ds_list_insert", {l, R(i), R(i)});
            if (seen.empty() || seen.back() != list->Capacity()) seen.push_back(list->Capacity());
        }
        const int32_t first = std::string(how) == "set" ? 17 : 16;  // set reserves past the new size
        EXPECT_EQ(seen.front(), first);
        EXPECT_EQ(list->Size(), 170);
        EXPECT_LE(seen.size(), 12u);
        // With steps of max(16, previous/8), capacities run 16, 32, … 128, 144, 162, 182 for add
        // and insert, and 17, 33, … 129, 145, 163, 183 for set. That is 11 values each, within the
        // bound of 12.
        for (size_t k = 1; k < seen.size(); ++k)
            EXPECT_EQ(seen[k] - seen[k - 1], std::max(16, seen[k - 1] / 8)) << "step " << k;
        Call("ds_list_destroy", {l});
    }
}

TEST_F(DsListTest, MarkedContainersDieWithTheListButNotWithADelete) {
    Val l = Call("ds_list_create", {});
    Val inner = Call("ds_list_create", {});
    Val innerMap = Call("ds_map_create", {});
    Call("ds_list_add", {l, inner, innerMap, R(0)});
    // Marking returns the element's own value, here the nested list's handle, and the result
    // carries no mark in its kind word.
    EXPECT_EQ(Num("ds_list_mark_as_list", {l, R(0)}), inner.real());
    EXPECT_EQ(Call("ds_list_mark_as_map", {l, R(1)}).v.kindWord, 0u) << "results carry no marks";
    // An index past the end and a handle with no list both give -1, and any errors they raise are
    // cleared before going on.
    EXPECT_EQ(Num("ds_list_mark_as_map", {l, R(10)}), -1);
    EXPECT_EQ(Num("ds_list_mark_as_map", {R(99), R(0)}), -1);
    ClearErrors();

    // other marks the same nested list, but deleting that element removes it without destroying
    // inner, leaving l as its only owner.
    Val other = Call("ds_list_create", {});
    Call("ds_list_add", {other, inner});
    Call("ds_list_mark_as_list", {other, R(0)});
    Call("ds_list_delete", {other, R(0)});
    EXPECT_TRUE(ListAlive(inner.real()));

    // Destroying l takes every container its marked elements own, lists and maps alike, and leaves
    // other alone.
    Call("ds_list_destroy", {l});
    EXPECT_FALSE(ListAlive(inner.real()));
    EXPECT_FALSE(MapAlive(innerMap.real()));
    EXPECT_TRUE(ListAlive(other.real()));
}

// Clearing, destroying and reading over a list take the containers its
// elements own; deleting or overwriting an element leaves them alive.
TEST_F(DsListTest, WhichOperationsTakeOwnedContainers) {
    struct Case {
        const char* how;
        bool kept;
    } cases[] = {{"clear", false}, {"destroy", false}, {"read", false}, {"delete", true}, {"replace", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Val l = Call("ds_list_create", {});
        Val inner = Call("ds_list_create", {});
        Val innerMap = Call("ds_map_create", {});
        Call("ds_list_add", {l, inner, innerMap});
        Call("ds_list_mark_as_list", {l, R(0)});
        Call("ds_list_mark_as_map", {l, R(1)});
        std::string h = c.how;
        if (h == "clear") Call("ds_list_clear", {l});
        if (h == "destroy") Call("ds_list_destroy", {l});
        if (h == "read") Call("ds_list_read", {l, S("2E01000000000000")});
        if (h == "delete") {
            Call("ds_list_delete", {l, R(1)});
            Call("ds_list_delete", {l, R(0)});
        }
        if (h == "replace") {
            // Overwriting both marked elements with -1 drops the handles but, like a delete,
            // destroys nothing.
            Call("ds_list_replace", {l, R(0), R(-1)});
            Call("ds_list_replace", {l, R(1), R(-1)});
        }
        EXPECT_EQ(ListAlive(inner.real()), c.kept);
        EXPECT_EQ(MapAlive(innerMap.real()), c.kept);
        FreeAllDataStructures();
    }
}

TEST_F(DsListTest, SetPostHandsBackTheStoredMarks) {
    Val l = Call("ds_list_create", {});
    Val inner = Call("ds_list_create", {});
    Call("ds_list_add", {l, inner});
    Call("ds_list_mark_as_list", {l, R(0)});
    // set_post returns the value that was in the slot before, with its List mark still in the kind
    // word.
    Val old = Call("ds_list_set_post", {l, R(0), R(-5)});
    EXPECT_EQ(old.v.kindWord, KindMark::List);
    EXPECT_EQ(old.real(), inner.real());
    // Overwriting does not destroy the nested list.
    EXPECT_TRUE(ListAlive(inner.real()));
}

TEST_F(DsListTest, ContainersThatOwnThemselvesOrEachOtherAreDestroyedOnce) {
    Val self = Call("ds_list_create", {});
    // A list that owns itself: clearing it must not destroy the list being cleared, and destroying
    // it must free it exactly once.
    Call("ds_list_add", {self, self});
    Call("ds_list_mark_as_list", {self, R(0)});
    Call("ds_list_clear", {self});
    EXPECT_TRUE(ListAlive(self.real()));
    Call("ds_list_add", {self, self});
    Call("ds_list_mark_as_list", {self, R(0)});
    Call("ds_list_destroy", {self});
    EXPECT_FALSE(ListAlive(self.real()));

    // A list and a map that own each other.
    Val a = Call("ds_list_create", {});
    Val m = Call("ds_map_create", {});
    Call("ds_list_add", {a, m});
    Call("ds_list_mark_as_map", {a, R(0)});
    // The map owns the list through ds_map_add_list while the list owns the map through its mark.
    // Destroying a must free both once and leave the unrelated bystander alive.
    Call("ds_map_add_list", {m, S("back"), a});
    Val bystander = Call("ds_list_create", {});
    Call("ds_list_destroy", {a});
    EXPECT_FALSE(ListAlive(a.real()));
    EXPECT_FALSE(MapAlive(m.real()));
    EXPECT_TRUE(ListAlive(bystander.real()));
}

TEST_F(DsListTest, CopyGetsItsOwnNestedContainers) {
    Val src = Call("ds_list_create", {});
    Val inner = Call("ds_list_create", {});
    Call("ds_list_add", {inner, S("deep")});
    Call("ds_list_add", {src, inner, R(3)});
    Call("ds_list_mark_as_list", {src, R(0)});

    Val dst = Call("ds_list_create", {});
    // Copying a marked element makes a new nested list with the same contents, so the copy holds a
    // different handle.
    Call("ds_list_copy", {dst, src});
    ASSERT_EQ(Num("ds_list_size", {dst}), 2);
    Val nestedCopy = Call("ds_list_find_value", {dst, R(0)});
    EXPECT_NE(nestedCopy.real(), inner.real());
    EXPECT_EQ(Text("ds_list_find_value", {nestedCopy, R(0)}), "deep");

    // Destroying the source takes its own nested list only.
    Call("ds_list_destroy", {src});
    EXPECT_FALSE(ListAlive(inner.real()));
    EXPECT_TRUE(ListAlive(nestedCopy.real()));
    Call("ds_list_destroy", {dst});
    EXPECT_FALSE(ListAlive(nestedCopy.real()));
}

// A mark on a value that names no number cannot own anything: copying it
// keeps the value without the mark and reports nothing.
TEST_F(DsListTest, CopyOfAMarkedTextKeepsItPlainly) {
    Val src = Call("ds_list_create", {});
    Call("ds_list_add", {src, S("words")});
    Call("ds_list_mark_as_list", {src, R(0)});
    Val dst = Call("ds_list_create", {});
    Call("ds_list_copy", {dst, src});
    EXPECT_TRUE(s_fatal.empty());
    EXPECT_EQ(Text("ds_list_find_value", {dst, R(0)}), "words");
    // The stored kind word is plain String, so the copied element carries no List mark.
    EXPECT_EQ(DsList_Table().Get(static_cast<int32_t>(dst.real()))->GetItem(0)->kindWord,
              static_cast<uint32_t>(ValueKind::String));
}

TEST_F(DsListTest, CopyOfASelfOwningListTerminates) {
    Val src = Call("ds_list_create", {});
    Call("ds_list_add", {src, src});
    Call("ds_list_mark_as_list", {src, R(0)});
    Val dst = Call("ds_list_create", {});
    // Copying an element that owns src itself must finish rather than follow that element back
    // into src again and again.
    Call("ds_list_copy", {dst, src});
    // The copy holds the handle without owning anything.
    Call("ds_list_destroy", {dst});
    EXPECT_TRUE(ListAlive(src.real()));
}

TEST_F(DsListTest, ReadClearsNestedContainersAndIgnoresOtherKinds) {
    Val l = Call("ds_list_create", {});
    Val inner = Call("ds_list_create", {});
    Call("ds_list_add", {l, inner});
    Call("ds_list_mark_as_list", {l, R(0)});
    std::string text = Text("ds_list_write", {l});

    Val m = Call("ds_map_create", {});
    Call("ds_map_add", {m, R(1), R(2)});
    // Text written by a map is not taken as list data, so the list, its single element and the
    // nested list it owns stay as they were.
    Call("ds_list_read", {l, S(Text("ds_map_write", {m}).c_str())});
    EXPECT_TRUE(ListAlive(inner.real()));
    EXPECT_EQ(Num("ds_list_size", {l}), 1);

    // Reading the list's own text clears the current contents first, which destroys the owned
    // nested list.
    Call("ds_list_read", {l, S(text.c_str())});
    EXPECT_FALSE(ListAlive(inner.real()));
    // The handle comes back as a plain, unmarked real.
    Val e = Call("ds_list_find_value", {l, R(0)});
    EXPECT_EQ(e.real(), inner.real());
    EXPECT_EQ(DsList_Table().Get(static_cast<int32_t>(l.real()))->GetItem(0)->kindWord, 0u);
}

}  // namespace

}  // namespace data_ds_list_test
