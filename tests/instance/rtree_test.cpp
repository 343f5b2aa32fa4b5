/*
 * Tests the instance R-tree through its public calls and its exposed nodes: inserts, removals,
 * rectangle and segment searches, and growth of the node pool. Helpers turn small integers into
 * entry pointers and back, gather search hits into sorted id vectors, and walk the node structure
 * to check the tree's invariants after each scenario. CheckTree also ties that walk to the tree's
 * own node count. The last test replays random operations against a map of live rectangles and
 * compares every query with a brute-force overlap check.
 */
#include "engine/instance/rtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace instance_rtree_test {

namespace {

using Tree = CInstanceRTree;
using Rect = Tree::Rect;

// Leaves point at instances the tree never reads: stand-in addresses do.
CInstance* Item(int32_t n) { return reinterpret_cast<CInstance*>(static_cast<uintptr_t>(n) * 16u); }
// Inverts Item by dividing the address by 16, so Item(7) is address 112 and ItemId maps it back to
// 7; the ids used here are small enough for the round trip to be exact.
int32_t ItemId(CInstance* p) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p) / 16u); }

// Search callback that appends each hit's id to the std::vector<int32_t> passed as context;
// returning true lets the search go on to every overlapping entry.
bool Collect(CInstance* data, void* context) {
    static_cast<std::vector<int32_t>*>(context)->push_back(ItemId(data));
    return true;
}

std::vector<int32_t> Found(const Tree& t, const Rect& r) {
    std::vector<int32_t> out;
    // Starts at -1 so the count check below fails if Search never writes it; the ids are then
    // sorted because the order of hits follows the tree's layout, not insertion order.
    int32_t count = -1;
    EXPECT_TRUE(t.Search(r, Collect, &out, &count));
    EXPECT_EQ(count, static_cast<int32_t>(out.size()));
    std::sort(out.begin(), out.end());
    return out;
}

bool Contains(const Rect& outer, const Rect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// Walks the tree: every inner rectangle covers its child's entries, leaves
// sit at level 0 at the same depth, nodes other than the root hold 2 to 6
// entries. Answers the number of nodes and of leaf entries.
void CheckNode(const Tree::Node* node, bool isRoot, int32_t* nodes, int32_t* entries) {
    ++*nodes;
    ASSERT_LE(node->count, 6);
    if (!isRoot) {
        ASSERT_GE(node->count, 2);
    }
    // Level 0 nodes hold entries rather than children, so their counts are summed into the entry
    // total and the walk stops here.
    if (node->level == 0) {
        *entries += node->count;
        return;
    }
    if (isRoot) {
        ASSERT_GE(node->count, 2) << "an inner root with one child collapses";
    }
    for (int32_t i = 0; i < node->count; ++i) {
        const Tree::Node* child = node->branch[i].child;
        ASSERT_EQ(child->level, node->level - 1);
        ASSERT_GT(child->count, 0);
        // NodeCover gives the bounding rectangle of the child's own entries; if the parent's
        // stored rectangle did not enclose it, a search pruning on the parent would skip entries
        // it should report.
        ASSERT_TRUE(Contains(node->branch[i].rect, Tree::NodeCover(child)));
        CheckNode(child, false, nodes, entries);
    }
}

void CheckTree(const Tree& t, int32_t expectedEntries) {
    int32_t nodes = 0, entries = 0;
    CheckNode(t.Root(), true, &nodes, &entries);
    EXPECT_EQ(entries, expectedEntries);
    EXPECT_EQ(nodes, t.NodesInUse()) << "every node is in the tree, on the free list or never used";
}

TEST(RTree, NewTreeIsAnEmptyLeafRoot) {
    // Even an empty tree already reports one block, and a search with no hits may pass a null
    // callback and still answers true with a count of 0.
    Tree t(1024);
    EXPECT_EQ(t.Root()->count, 0);
    EXPECT_EQ(t.RootLevel(), 0);
    int32_t count = -1;
    EXPECT_TRUE(t.Search({-1000, -1000, 1000, 1000}, nullptr, nullptr, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(t.BlockCount(), 1);
}

TEST(RTree, SeventhEntrySplitsTheLeafAndGrowsTheRoot) {
    Tree t(1024);
    // A node holds at most 6 entries, so six fill the leaf root at level 0; the seventh forces a
    // split into two leaves of at least 2 each under a new root at level 1.
    for (int32_t i = 0; i < 6; ++i) t.Insert({i * 10, 0, i * 10 + 5, 5}, Item(i + 1));
    EXPECT_EQ(t.RootLevel(), 0);
    t.Insert({100, 0, 105, 5}, Item(7));
    ASSERT_EQ(t.RootLevel(), 1);
    ASSERT_EQ(t.Root()->count, 2);
    EXPECT_GE(t.Root()->branch[0].child->count, 2);
    EXPECT_GE(t.Root()->branch[1].child->count, 2);
    CheckTree(t, 7);
}

TEST(RTree, IdenticalRectanglesSplitByTheTieRules) {
    Tree t(1024);
    for (int32_t i = 0; i < 7; ++i) t.Insert({3, 3, 8, 8}, Item(i));
    ASSERT_EQ(t.RootLevel(), 1);
    const Tree::Node* keep = t.Root()->branch[0].child;
    const Tree::Node* split = t.Root()->branch[1].child;
    // Seeds 0 and 1; every other candidate ties and joins group 0 until it
    // holds 5, and the last goes to group 1.
    std::vector<int32_t> groupA, groupB;
    for (int32_t i = 0; i < keep->count; ++i) groupA.push_back(ItemId(keep->branch[i].data));
    for (int32_t i = 0; i < split->count; ++i) groupB.push_back(ItemId(split->branch[i].data));
    // Group 0 stops at 5 because 7 entries minus the minimum of 2 that group 1 must still get
    // leaves 5; group 1 already has seed 1, so the last entry, 6, is forced into it.
    EXPECT_EQ(groupA, (std::vector<int32_t>{0, 2, 3, 4, 5}));
    EXPECT_EQ(groupB, (std::vector<int32_t>{1, 6}));
}

TEST(RTree, EdgesTouchingCountAsOverlapping) {
    Tree t(1024);
    t.Insert({0, 0, 10, 10}, Item(1));
    // A query whose left edge equals the entry's right edge (x = 10), or whose top equals its
    // bottom (y = 10), overlaps; starting one column past, at x = 11, does not.
    EXPECT_EQ(Found(t, {10, 5, 20, 6}), std::vector<int32_t>{1}) << "shared column";
    EXPECT_EQ(Found(t, {3, 10, 4, 30}), std::vector<int32_t>{1}) << "shared row";
    EXPECT_TRUE(Found(t, {11, 0, 20, 10}).empty());
}

TEST(RTree, StaleRectangleRemovesOnlyWithTheWholeTreeRetry) {
    Tree t(1024);
    for (int32_t i = 1; i <= 20; ++i) t.Insert({i * 20, 0, i * 20 + 5, 5}, Item(i));
    const Rect stale{-500, -500, -400, -400};
    // With false, the removal only descends where the given rectangle overlaps, so a rectangle far
    // from the entry's real one leaves entry 7 in place; with true it falls back to searching the
    // whole tree for the pointer.
    t.Remove(stale, Item(7), false);
    EXPECT_EQ(Found(t, {140, 0, 145, 5}), std::vector<int32_t>{7}) << "missed without the retry";
    t.Remove(stale, Item(7), true);
    EXPECT_TRUE(Found(t, {140, 0, 145, 5}).empty());
    CheckTree(t, 19);
    t.Remove({0, 0, 1000, 1000}, Item(999), true);  // absent: nothing happens
    CheckTree(t, 19);
}

TEST(RTree, UnderfullLeafIsReinsertedAndALoneChildBecomesTheRoot) {
    Tree t(1024);
    // Seven equal rectangles split 5 and 2 (entries 1 and 6 in the second leaf).
    for (int32_t i = 0; i < 7; ++i) t.Insert({3, 3, 8, 8}, Item(i));
    ASSERT_EQ(t.Root()->branch[1].child->count, 2);
    const int32_t freeBefore = t.FreeListLength();
    // Left with one entry, the leaf goes back to the pool and entry 6 is
    // inserted anew; the root, left with one child, gives way to it.
    t.Remove({3, 3, 8, 8}, Item(1), false);
    EXPECT_EQ(t.RootLevel(), 0);
    EXPECT_EQ(t.Root()->count, 6);
    EXPECT_EQ(t.FreeListLength(), freeBefore + 2) << "the emptied leaf and the old root";
    EXPECT_EQ(Found(t, {0, 0, 10, 10}), (std::vector<int32_t>{0, 2, 3, 4, 5, 6}));
    CheckTree(t, 6);
}

TEST(RTree, CallbackStopsTheSearch) {
    Tree t(1024);
    for (int32_t i = 1; i <= 30; ++i) t.Insert({i, i, i + 2, i + 2}, Item(i));
    int32_t calls = 0;
    int32_t count = 0;
    const bool completed = t.Search(
        {0, 0, 100, 100},
        [](CInstance*, void* c) {
            ++*static_cast<int32_t*>(c);
            // Answers false on the third call; Search then returns false, and the count includes
            // the call that stopped it.
            return *static_cast<int32_t*>(c) < 3;
        },
        &calls, &count);
    EXPECT_FALSE(completed);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(count, 3);
}

TEST(RTree, PoolGrowsOneBlockAtATime) {
    Tree t(4);
    auto fill = [&] {
        for (int32_t i = 1; i <= 200; ++i) t.Insert({i * 7 % 300, i * 13 % 300, i * 7 % 300 + 3, i * 13 % 300 + 3}, Item(i));
    };
    fill();
    EXPECT_GT(t.BlockCount(), 1);
    CheckTree(t, 200);
    // The given rectangle covers none of the entries, so every one of these removals relies on the
    // whole-tree retry enabled by true.
    for (int32_t i = 1; i <= 200; ++i) t.Remove({0, 0, 0, 0}, Item(i), true);
    CheckTree(t, 0);
    const int32_t blocks = t.BlockCount();
    fill();
    EXPECT_EQ(t.BlockCount(), blocks) << "returned nodes are taken again before new blocks";
}

TEST(RTree, LineSearchFiltersByTheSegment) {
    Tree t(1024);
    t.Insert({10, 10, 19, 19}, Item(1));   // on the segment
    t.Insert({10, 40, 19, 49}, Item(2));   // below it
    t.Insert({50, 0, 59, 100}, Item(3));   // a column the segment crosses
    t.Insert({-30, 10, -21, 19}, Item(4));  // left of its start
    std::vector<int32_t> got;
    // The arguments are a start point and a direction: from (0, 15) with dx 100 and dy 0, the
    // segment runs along y = 15 to x = 100, crossing entry 1 and entry 3's column while missing
    // entry 2 (y 40 to 49) and entry 4 (x below 0).
    t.LineSearch(0, 15, 100, 0, Collect, &got);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int32_t>{1, 3}));
    // A vertical segment divides by dx + 1, never by 0.
    got.clear();
    // From (15, -100) going 300 in y, the segment stays at x = 15 and passes through entries 1 and
    // 2 only.
    t.LineSearch(15, -100, 0, 300, Collect, &got);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int32_t>{1, 2}));
}

// 100,000 random inserts, moves, removals (some with stale rectangles) and
// queries against a plain list of every live entry.
TEST(RTree, MatchesBruteForceOverRandomOperations) {
    std::mt19937 rng(12345);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto randomRect = [&]() {
        const int x = uniform(-2000, 2000), y = uniform(-2000, 2000);
        return Rect{x, y, x + uniform(0, 120), y + uniform(0, 120)};
    };
    Tree t(1024);
    std::map<int32_t, Rect> live;
    int32_t nextId = 1;
    int32_t queries = 0;
    for (int32_t op = 0; op < 100000; ++op) {
        const int kind = uniform(0, 99);
        if (kind < 35 || live.size() < 50) {
            const Rect r = randomRect();
            t.Insert(r, Item(nextId));
            live[nextId++] = r;
        } else if (kind < 60) {
            auto it = std::next(live.begin(), uniform(0, static_cast<int>(live.size()) - 1));
            const Rect moved = randomRect();
            // A move is a removal with the entry's current rectangle followed by an insert of the
            // same pointer at the new one.
            t.Remove(it->second, Item(it->first), true);
            t.Insert(moved, Item(it->first));
            it->second = moved;
        } else if (kind < 80 || live.size() > 3000) {
            auto it = std::next(live.begin(), uniform(0, static_cast<int>(live.size()) - 1));
            // Every fifth removal gives a rectangle the entry no longer has.
            const Rect given = uniform(0, 4) == 0 ? randomRect() : it->second;
            t.Remove(given, Item(it->first), true);
            live.erase(it);
        } else {
            const Rect q = randomRect();
            std::vector<int32_t> expected;
            for (const auto& [id, r] : live) {
                if (Tree::Overlap(r, q)) expected.push_back(id);
            }
            ASSERT_EQ(Found(t, q), expected) << "operation " << op;
            ++queries;
        }
        if (op % 10000 == 0) {
            CheckTree(t, static_cast<int32_t>(live.size()));
            // ASSERT failures inside CheckTree only leave the helper, so the test checks for them
            // and stops instead of running on with a broken tree.
            if (HasFatalFailure()) return;
        }
    }
    CheckTree(t, static_cast<int32_t>(live.size()));
    EXPECT_GT(queries, 5000);

    // The segment filter reports only entries it would report on their own.
    for (int32_t n = 0; n < 200; ++n) {
        float x = static_cast<float>(uniform(-2000, 2000)), y = static_cast<float>(uniform(-2000, 2000));
        const float dx = static_cast<float>(uniform(0, 1500)), dy = static_cast<float>(uniform(-1500, 1500));
        std::vector<int32_t> got;
        t.LineSearch(x, y, dx, dy, Collect, &got);
        std::sort(got.begin(), got.end());
        // The segment results are not compared with a brute-force answer; the test only checks
        // that each reported id is live and appears once.
        for (int32_t id : got) {
            ASSERT_TRUE(live.count(id)) << id;
        }
        EXPECT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << "each entry once";
    }
}

}  // namespace

}  // namespace instance_rtree_test
