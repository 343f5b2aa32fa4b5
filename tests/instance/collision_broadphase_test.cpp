// The broadphase of the indexed collision pass (the grid) against the
// spatial tree it replaced there: on randomized rooms that move, create and
// destroy instances, both find the same pairs in the same order and run the
// same events, and the queries, which search the lazily updated tree, give
// the same answers as with the tree kept current at every change.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/instance/collision.h"
#include "engine/instance/collision_grid.h"
#include "engine/instance/collision_query.h"
#include "engine/instance/instance_commands.h"
#include "tests/instance/instance_fixture.h"

namespace instance_collision_broadphase_test {

namespace {

using namespace inst_test;

// One pass as seen from outside: the pairs (ids, in order) and the events.
struct PassRecord {
    std::vector<int32_t> pairs;
    std::vector<std::string> events;
    bool operator==(const PassRecord&) const = default;
};

// The answers of a round of queries, one string per query.
using QueryRecord = std::vector<std::string>;

enum class Mode { Grid, TreeSorted, TreeOrder };

struct SceneRun {
    std::vector<PassRecord> passes;
    std::vector<QueryRecord> queries;
    int32_t multiPartnerSearches = 0;
};

// `spread` widens the room, `fewBeams` makes the wide boxes rare (so the
// grid's cells follow the small ones), and with `objectChanges` every fourth
// step moves nothing and instead changes some instances between object 0
// and object 5, which shares its sprite and has no Collision events: the
// boxes stay, the partners change. With `collisionsOff` object 1's
// collisions are off from the fourth step to the eighth: its instances
// still search, from where they are, while their entries stay where they
// were.
struct SceneShape {
    float spread = 1.0f;
    bool fewBeams = false;
    bool objectChanges = false;
    bool collisionsOff = false;
};

class CollisionBroadphaseTest : public InstanceTest {
protected:
    // A room of `count` instances of five objects (two solid, one a child
    // whose parent has handlers, boxes from 4 to 40 pixels, one object with
    // a box larger than any cell), stepped `steps` times: most instances
    // move, a few are destroyed or made each step, and Collision events of
    // one object move its instances. Every `queryEvery` steps a round of
    // queries runs (0: none until the end). Without `movingEvents` no event
    // moves anything, so the order of pairs decides nothing else.
    // The shape varies the room (see SceneShape).
    SceneRun Simulate(uint32_t seed, Mode mode, int32_t count, int32_t steps, int32_t queryEvery, bool solids,
                      bool movingEvents = true, SceneShape shape = {}) {
        Reset();
        UseCompiledFunctions(kFunctions);
        Room_CurrentInstances = &room_;
        Header_StateForLoad().header.featureBits = 0;
        Collision_SetRoundingOption((seed & 1) != 0);
        std::mt19937 rng(seed);
        const int32_t sprites[] = {AddSprite(4, 4, 2, 2), AddSprite(16, 16, 8, 8), AddSprite(40, 12, 0, 6),
                                   AddSprite(9, 31, 4, 0), AddSprite(300, 20, 150, 10)};
        AddObject(0, -1, {{EventType::Collision, 1}, {EventType::Collision, 2}, {EventType::Collision, 0}})
            ->spriteIndex = sprites[1];
        CObject* one = AddObject(1, -1, {{EventType::Collision, 3, kActionCode}});
        one->spriteIndex = sprites[2];
        CObject* wall = AddObject(2, -1, {{EventType::Collision, 0}});
        wall->spriteIndex = sprites[3];
        if (solids) wall->flags |= ObjectFlag::Solid;
        AddObject(3, 2)->spriteIndex = sprites[0];  // handlers of 0 and 1 widen to it
        CObject* beam = AddObject(4, -1, {{EventType::Collision, 1}});
        beam->spriteIndex = sprites[4];
        AddObject(5)->spriteIndex = sprites[1];
        Collision_SetReferencePass(mode != Mode::Grid, mode == Mode::TreeSorted);
        Collision_SetIndexOption(true);
        Prepare();
        // The game's own rooms are a few thousand pixels wide at most; the
        // scene also reaches into negative coordinates.
        const float side = std::sqrt(static_cast<float>(count) * 500.0f) * shape.spread;
        std::uniform_real_distribution<float> pos(-side / 4, side), vel(-7.0f, 7.0f), unit(0.0f, 1.0f);
        std::vector<CInstance*> live;
        auto make = [&](bool inRoom) {
            int32_t object = static_cast<int32_t>(rng() % 5);
            if (shape.fewBeams && object == 4 && unit(rng) < 0.95f) object = 0;
            CInstance* i = Make(object, pos(rng), pos(rng));
            i->hspeed = vel(rng);
            i->vspeed = vel(rng);
            if (unit(rng) < 0.2f) i->imageXScale = -1.5f;
            if (unit(rng) < 0.1f) i->imageAngle = 30.0f;
            if (inRoom) Collision_AddInstance(i);
            live.push_back(i);
        };
        for (int32_t k = 0; k < count; ++k) make(false);
        Collision_RebuildTree(true);
        if (movingEvents) {
            g_Action = [&](CInstance* self, CInstance*) { self->SetPosition(self->x + 3.0f, self->y - 2.0f); };
        }

        SceneRun run;
        for (int32_t step = 0; step < steps; ++step) {
            if (shape.collisionsOff && (step == 3 || step == 7)) one->flags ^= ObjectFlag::CollisionsEnabled;
            if (shape.objectChanges && step % 4 == 3) {
                for (CInstance* i : live) {
                    i->xprevious = i->x;
                    i->yprevious = i->y;
                    if (unit(rng) < 0.4f && (i->objectIndex == 0 || i->objectIndex == 5)) {
                        i->ChangeObject(5 - i->objectIndex);
                    }
                }
                RecordPass(&run);
                continue;
            }
            for (CInstance* i : live) {
                i->xprevious = i->x;
                i->yprevious = i->y;
                if (unit(rng) < 0.85f) i->SetPosition(i->x + i->hspeed, i->y + i->vspeed);
            }
            for (int k = 0; k < 3 && !live.empty(); ++k) {
                const size_t victim = rng() % live.size();
                Instance_DestroyOne(live[victim]);
                delete live[victim];
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(victim));
                make(true);
            }
            RecordPass(&run);
            if ((queryEvery > 0 && step % queryEvery == queryEvery - 1) || step == steps - 1) {
                run.queries.push_back(Queries(live, &rng));
            }
        }
        g_Action = nullptr;
        return run;
    }

    // Runs the collision pass and records its pairs and events.
    static void RecordPass(SceneRun* run) {
        HandleCollision();
        PassRecord pass;
        std::vector<const CInstance*> pairs(4096);
        const int32_t n = Collision_LastPassPairs(pairs.data(), 2048);
        for (int32_t p = 0; p < std::min(n, 2048); ++p) {
            pass.pairs.push_back(pairs[2 * p]->id);
            pass.pairs.push_back(pairs[2 * p + 1]->id);
            if (p > 0 && pairs[2 * p] == pairs[2 * p - 2]) ++run->multiPartnerSearches;
        }
        for (const std::string& e : g_Log) {
            if (e.rfind("4.", 0) == 0) pass.events.push_back(e);
        }
        g_Log.clear();
        run->passes.push_back(std::move(pass));
    }

    // place_meeting, instance_place, collision_rectangle and its list form
    // on several targets, from a few instances.
    static QueryRecord Queries(const std::vector<CInstance*>& live, std::mt19937* rng) {
        QueryRecord out;
        std::uniform_real_distribution<float> d(-30.0f, 30.0f);
        for (int k = 0; k < 12 && !live.empty(); ++k) {
            CInstance* self = live[(*rng)() % live.size()];
            const int32_t target = static_cast<int32_t>((*rng)() % 6) - 1;  // -1 stands for all (-3)
            const int32_t t = target < 0 ? -3 : target;
            const float px = self->x + d(*rng), py = self->y + d(*rng);
            out.push_back("meet " + std::to_string(self->PlaceMeeting(t, px, py)));
            std::vector<CInstance*> placed;
            CInstance* first = self->InstancePlace(t, &placed, px, py);
            CInstance* one = self->InstancePlace(t, nullptr, px, py);
            out.push_back("place " + Ids(placed) + " first " + std::to_string(first == nullptr) + " one in list " +
                          std::to_string(one == nullptr || std::count(placed.begin(), placed.end(), one) == 1));
            const float x1 = px - 40.0f, y1 = py - 25.0f;
            std::vector<CInstance*> inRect;
            Collision_QueryRectangle(self, t, false, true, &inRect, x1, y1, px + 40.0f, py + 25.0f);
            CInstance* any = Collision_QueryRectangle(self, t, false, true, nullptr, x1, y1, px + 40.0f, py + 25.0f);
            out.push_back("rect " + Ids(inRect) + " any in list " +
                          std::to_string(any == nullptr ? inRect.empty()
                                                        : std::count(inRect.begin(), inRect.end(), any) == 1));
        }
        return out;
    }

    // The ids as a sorted list: list results come in index order, which the
    // tree's history decides.
    static std::string Ids(std::vector<CInstance*> found) {
        std::vector<int32_t> ids;
        for (const CInstance* i : found) ids.push_back(i->id);
        std::sort(ids.begin(), ids.end());
        std::string s;
        for (int32_t id : ids) s += std::to_string(id) + ",";
        return s;
    }
};

// The grid against the tree kept current at every change, partners in id
// order in both: every pass, every event and every query answer the same,
// solid put-backs, events that move instances, changes of object that
// leave every box where it was and instances that search from elsewhere
// than their entries included, in small and wide rooms.
TEST_F(CollisionBroadphaseTest, GridGivesTheTreesPairsEventsAndQueryAnswers) {
    int32_t pairs = 0, multi = 0;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        const int32_t count = seed <= 5 ? 60 : 400;
        const bool solids = seed % 3 != 0;
        const int32_t queryEvery = seed % 4 == 0 ? 0 : 3;
        SceneShape shape;
        if (seed > 10) shape = {seed % 2 == 0 ? 8.0f : 1.0f, true, seed <= 14, seed >= 14};
        const SceneRun tree = Simulate(seed, Mode::TreeSorted, count, 12, queryEvery, solids, true, shape);
        const SceneRun grid = Simulate(seed, Mode::Grid, count, 12, queryEvery, solids, true, shape);
        ASSERT_EQ(tree.passes.size(), grid.passes.size());
        for (size_t s = 0; s < tree.passes.size(); ++s) {
            EXPECT_EQ(tree.passes[s].pairs, grid.passes[s].pairs) << "seed " << seed << " step " << s;
            EXPECT_EQ(tree.passes[s].events, grid.passes[s].events) << "seed " << seed << " step " << s;
            pairs += static_cast<int32_t>(tree.passes[s].pairs.size() / 2);
        }
        EXPECT_EQ(tree.queries, grid.queries) << "seed " << seed;
        multi += tree.multiPartnerSearches;
    }
    EXPECT_GT(pairs, 500) << "the scenes meet pairs";
    EXPECT_GT(multi, 20) << "and searches with several partners";
}

// Against the tree's own order (the pass before the grid). From the same
// state both make the same searches in the same order, each with the same
// partners; only the order of one search's partners may differ (tree order
// there, id order now). That order also decides which instances search
// first in the next pass, so later passes are compared as what a script
// sees when no event moves anything: the same pairs met and the same
// events run.
TEST_F(CollisionBroadphaseTest, TreeOrderDiffersOnlyWithinOneSearch) {
    auto unordered = [](const std::vector<int32_t>& pairs) {
        std::multiset<std::pair<int32_t, int32_t>> out;
        for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
            out.insert({std::min(pairs[k], pairs[k + 1]), std::max(pairs[k], pairs[k + 1])});
        }
        return out;
    };
    int32_t reordered = 0;
    for (uint32_t seed = 21; seed <= 26; ++seed) {
        const SceneRun tree = Simulate(seed, Mode::TreeOrder, 300, 10, 0, false, false);
        const SceneRun grid = Simulate(seed, Mode::Grid, 300, 10, 0, false, false);
        ASSERT_EQ(tree.passes.size(), grid.passes.size());
        // The first pass: runs of one searching instance, partners put in id
        // order, give the grid's sequence.
        std::vector<int32_t> sorted = tree.passes[0].pairs;
        for (size_t a = 0; a < sorted.size();) {
            size_t b = a;
            while (b < sorted.size() && sorted[b] == sorted[a]) b += 2;
            std::vector<int32_t> partners;
            for (size_t k = a + 1; k < b; k += 2) partners.push_back(sorted[k]);
            std::sort(partners.begin(), partners.end());
            for (size_t k = 0; k < partners.size(); ++k) sorted[a + 1 + 2 * k] = partners[k];
            a = b;
        }
        EXPECT_EQ(sorted, grid.passes[0].pairs) << "seed " << seed;
        if (sorted != tree.passes[0].pairs) ++reordered;
        for (size_t s = 0; s < tree.passes.size(); ++s) {
            EXPECT_EQ(unordered(tree.passes[s].pairs), unordered(grid.passes[s].pairs))
                << "seed " << seed << " step " << s;
            std::multiset<std::string> te(tree.passes[s].events.begin(), tree.passes[s].events.end());
            std::multiset<std::string> ge(grid.passes[s].events.begin(), grid.passes[s].events.end());
            EXPECT_EQ(te, ge) << "seed " << seed << " step " << s;
        }
        EXPECT_EQ(tree.queries, grid.queries) << "seed " << seed;
    }
    EXPECT_GT(reordered, 0) << "the scenes hold searches whose partners the tree gives in another order";
}

// The grid alone: random boxes of every size, negative corners included,
// packed densely into a small area or spread thinly over a wide one (the
// dense table and the hashed buckets), and queries from a point to wider
// than the whole area, a few boxes taller than any cell among them; each
// overlapping box is reported exactly once, with its instance's object and
// the order last set for it; the boxes marked to search from are each
// visited once by ForEachSearch, in storage order.
TEST_F(CollisionBroadphaseTest, GridReportsEveryOverlapOnce) {
    const int32_t spr = AddSprite(4, 4, 0, 0);
    AddObject(0)->spriteIndex = spr;
    Prepare();
    struct Round {
        int32_t boxes, spread, maxSize;
        bool dense;
    };
    const Round rounds[] = {
        // With few boxes the tall ones lift the mean extent, and so the cell.
        {50, 2000, 30, true},   {200, 2000, 30, true},  {350, 2000, 30, false},   {500, 2000, 600, true},
        {650, 2000, 600, true}, {800, 2000, 600, true}, {800, 300, 30, true},     {3000, 700, 12, true},
        {40, 200000, 8, false}, {1000, 20000, 30, false},
    };
    std::mt19937 rng(7);
    for (const Round& round : rounds) {
        std::vector<CInstance*> boxes;
        std::uniform_int_distribution<int32_t> corner(-round.spread, round.spread);
        std::uniform_int_distribution<int32_t> size(0, round.maxSize);
        for (int32_t k = 0; k < round.boxes; ++k) {
            CInstance* i = Make(0);
            i->indexBox[0] = corner(rng);
            i->indexBox[1] = corner(rng);
            i->indexBox[2] = i->indexBox[0] + size(rng);
            i->indexBox[3] = i->indexBox[1] + (k < 3 ? 5000 : size(rng));
            boxes.push_back(i);
        }
        CollisionGrid grid;
        std::vector<CollisionGridBox> given;
        for (const CInstance* i : boxes) given.push_back({i->indexBox[0], i->indexBox[1], i->indexBox[2], i->indexBox[3]});
        grid.Build(boxes.data(), given.data(), static_cast<int32_t>(boxes.size()));
        EXPECT_EQ(grid.Dense(), round.dense) << round.boxes << " boxes over " << round.spread;
        EXPECT_GT(grid.LargeCount(), 0);
        std::vector<int32_t> orders(boxes.size(), CollisionGridEntry::kNoOrder);
        std::map<const CInstance*, size_t> slotOf;
        for (size_t k = 0; k < boxes.size(); ++k) slotOf[boxes[k]] = k;
        for (int32_t q = 0; q < 200; ++q) {
            const int32_t l = corner(rng), t = corner(rng);
            const int32_t extent = q % 10 == 0 ? 3 * round.spread : q % 3 == 0 ? 0 : static_cast<int32_t>(rng() % 200);
            const int32_t r = l + extent, b = t + extent / 2;
            std::vector<CInstance*> want, got;
            for (CInstance* i : boxes) {
                if (i->indexBox[2] >= l && r >= i->indexBox[0] && i->indexBox[3] >= t && b >= i->indexBox[1]) {
                    want.push_back(i);
                }
            }
            grid.ForEachOverlap(l, t, r, b, [&](const CollisionGridEntry& e) {
                got.push_back(e.instance);
                ASSERT_EQ(slotOf.count(e.instance), 1u);
                EXPECT_EQ(e.order, orders[slotOf[e.instance]]);
                EXPECT_EQ(e.objectIndex, e.instance->objectIndex);
                EXPECT_EQ(e.id, e.instance->id);
                EXPECT_EQ(e.object, e.instance->object);
            });
            std::sort(want.begin(), want.end());
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got, want) << round.boxes << " boxes over " << round.spread << ", query " << q;
            const int32_t marked = static_cast<int32_t>(rng() % boxes.size());
            grid.SetOrder(marked, q, q % 2 == 0);
            orders[static_cast<size_t>(marked)] = q;
        }
        // The marked boxes, each once: the dense ones in cell order (top-left
        // corners row by row), then the large ones.
        std::set<int32_t> marked;
        std::vector<CInstance*> searched;
        grid.ForEachSearch([&](const CollisionGridBox& box, const CollisionGridEntry& e) {
            EXPECT_TRUE(std::equal(e.instance->indexBox, e.instance->indexBox + 4, &box.left));
            EXPECT_EQ(e.order % 2, 0);
            searched.push_back(e.instance);
        });
        for (size_t k = 0; k < boxes.size(); ++k) {
            if (orders[k] != CollisionGridEntry::kNoOrder && orders[k] % 2 == 0) marked.insert(static_cast<int32_t>(k));
        }
        ASSERT_EQ(searched.size(), marked.size());
        std::set<int32_t> seen;
        bool large = false;
        int64_t lastCell = INT64_MIN;
        for (CInstance* i : searched) {
            seen.insert(static_cast<int32_t>(slotOf[i]));
            const int32_t* b = i->indexBox;
            const bool isLarge = b[2] - b[0] >= (1 << grid.CellShift()) || b[3] - b[1] >= (1 << grid.CellShift());
            if (isLarge) large = true;
            EXPECT_FALSE(large && !isLarge) << "the large boxes come last";
            if (!round.dense || isLarge) continue;
            const int64_t cell = (int64_t{b[1] >> grid.CellShift()} << 32) + (b[0] >> grid.CellShift());
            EXPECT_LE(lastCell, cell) << "in cell order";
            lastCell = cell;
        }
        EXPECT_EQ(seen, marked);
        grid.Refresh();
        grid.ForEachOverlap(INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2, [&](const CollisionGridEntry& e) {
            EXPECT_EQ(e.order, CollisionGridEntry::kNoOrder);
            EXPECT_FALSE(e.searchesHere);
        });
        for (CInstance* i : boxes) delete i;
    }
}

}  // namespace

}  // namespace instance_collision_broadphase_test
