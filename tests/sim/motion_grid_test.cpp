// The motion-planning grid builtins: marking and clearing cells and
// rectangles, marking instances, the path search with and without
// diagonals, the copy into a ds_grid, and the messages of bad arguments.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/data/ds_grid.h"
#include "engine/data/ds_handle_table.h"
#include "engine/foundation/console.h"
#include "engine/sim/motion_grid.h"
#include "engine/sim/path.h"
#include "engine/sim/simulation.h"
#include "tests/capture_console.h"
#include "tests/instance/instance_fixture.h"

namespace sim_motion_grid_test {

namespace {

using Points = std::vector<std::pair<float, float>>;

// Each test calls the grid builtins through Call, as a script would, and inspects the results
// through MotionGrid_Get and PathResource_Get.
class MotionGridTest : public inst_test::InstanceTest {
protected:
    // Resetting motion planning here gives each test's first grid handle 0, which several tests
    // expect. The console is swapped for console_ so TakeReports can read what the builtins write.
    void SetUp() override {
        InstanceTest::SetUp();
        int32_t id = -1;
        if (!Function_Find("mp_grid_create", &id)) MotionPlanning_RegisterBuiltins();
        MotionPlanning_Reset();
        PathResource_FreeAll();
        saved_ = MainConsole;
        MainConsole = &console_;
    }
    // Also frees data structures, so ds_grids made by a test do not carry over.
    void TearDown() override {
        MainConsole = saved_;
        MotionPlanning_Reset();
        PathResource_FreeAll();
        FreeAllDataStructures();
        InstanceTest::TearDown();
    }
    // Unlike the fuzz harness, Call does not check the argument count against the builtin's. It is
    // static because it uses no fixture state.
    static double Call(const char* name, std::vector<double> args, CInstance* self = nullptr) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        std::vector<ScriptValue> values;
        for (double a : args) values.push_back(ScriptValue::Real(a));
        ScriptValue result = ScriptValue::Undefined();
        fn(result, self, self, static_cast<int>(values.size()), values.data());
        // -999 stands for any non-real result, such as the Undefined left by a builtin that sets
        // nothing. It must differ from every real result a test expects.
        return result.is(ValueKind::Real) ? result.real : -999;  // -999: no result
    }
    // The forbidden cells, column by column.
    static std::vector<std::pair<int, int>> Forbidden(double grid) {
        std::vector<std::pair<int, int>> out;
        // A missing grid gives a null pointer, which the loop condition turns into an empty list.
        const CGrid* g = MotionGrid_Get(static_cast<int32_t>(grid));
        // Walking h outside v lists cells sorted by column, then row, which is the order the
        // expected lists are written in. A cell counts as forbidden when it reads -1.
        for (int h = 0; g && h < g->HCells(); ++h)
            for (int v = 0; v < g->VCells(); ++v)
                if (g->GetCell(h, v) == -1) out.emplace_back(h, v);
        return out;
    }
    static Points PathPoints(int32_t path) {
        Points out;
        // A missing path gives an empty list.
        const CPath* p = PathResource_Get(path);
        for (int32_t i = 0; p && i < p->GetCount(); ++i) out.emplace_back(p->GetPoint(i).x, p->GetPoint(i).y);
        return out;
    }
    // The message of the last report, and forgets it.
    std::string TakeReports() {
        // Returns all console text since the last take, not just one report, then clears it and
        // resets the error state.
        std::string text = console_.text;
        console_.text.clear();
        Error_ResetState();
        return text;
    }

    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(MotionGridTest, CellsAreAddedAndClearedInsideTheGridOnly) {
    // The grid has 4 columns by 3 rows of 10 by 10 cells, starting at (0, 0).
    const double g = Call("mp_grid_create", {0, 0, 4, 3, 10, 10});
    EXPECT_EQ(g, 0);
    Call("mp_grid_add_cell", {g, 1, 2});
    Call("mp_grid_add_cell", {g, 3, 0});
    Call("mp_grid_add_cell", {g, 4, 0});   // one column past the grid
    Call("mp_grid_add_cell", {g, 0, -1});  // one row above it
    EXPECT_EQ(Forbidden(g), (std::vector<std::pair<int, int>>{{1, 2}, {3, 0}}));
    struct Case {
        double h, v, value;
    } cases[] = {{1, 2, -1}, {0, 0, 0}, {4, 0, -1}, {0, 3, -1}, {-1, 0, -1}};
    for (const Case& c : cases) EXPECT_EQ(Call("mp_grid_get_cell", {g, c.h, c.v}), c.value) << c.h << "," << c.v;
    EXPECT_EQ(Call("mp_grid_get_cell", {7, 0, 0}), -1) << "no such grid";

    Call("mp_grid_clear_cell", {g, 1, 2});
    EXPECT_EQ(Forbidden(g), (std::vector<std::pair<int, int>>{{3, 0}}));
    // The rectangle reaches x 39 and y 29, which fall in column 39 / 10 = 3 and row 29 / 10 = 2.
    // So it covers all 4 * 3 = 12 cells.
    Call("mp_grid_add_rectangle", {g, 0, 0, 39, 29});
    EXPECT_EQ(Forbidden(g).size(), 12u);
    Call("mp_grid_clear_all", {g});
    EXPECT_TRUE(Forbidden(g).empty());

    // Calls on a missing grid do nothing; a destroyed grid's slot is taken again.
    for (const char* name : {"mp_grid_add_cell", "mp_grid_clear_cell"}) Call(name, {5, 0, 0});
    // With slot 0 in use the second grid gets 1. Destroying grid 0 then frees that slot for the
    // next create.
    const double second = Call("mp_grid_create", {0, 0, 1, 1, 1, 1});
    EXPECT_EQ(second, 1);
    Call("mp_grid_destroy", {g});
    EXPECT_EQ(MotionGrid_Count(), 1);
    EXPECT_EQ(Call("mp_grid_create", {0, 0, 2, 2, 5, 5}), 0);
    EXPECT_EQ(MotionGrid_Count(), 2);
    // None of these calls, not even those on missing grids, writes a report.
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(MotionGridTest, RectanglesCoverTheCellsBetweenTheirCorners) {
    using Cells = std::vector<std::pair<int, int>>;
    // left moves the grid's own left edge. corners are the rectangle's x1, y1, x2, y2 in room
    // coordinates.
    struct Case {
        const char* what;
        double left;
        std::vector<double> corners;
        Cells cells;
    };
    // The expected cells follow division by the 10-pixel cell size, truncated toward zero. -9 and
    // -1 both give 0, so that rectangle touches column and row 0, while -20 and -10 give -2 and
    // -1, wholly before the grid. 1000 gives 100, held to column 3 and row 2.
    const Case cases[] = {
        {"inside", 0, {5, 5, 15, 25}, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}},
        {"corners swapped", 0, {15, 25, 5, 5}, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}},
        {"up to a cell before the grid reaches column and row 0", 0, {-9, -9, -1, -1}, {{0, 0}}},
        {"more than a cell before it reaches nothing", 0, {-20, 0, -10, 5}, {}},
        {"held to the last column and row", 0, {35, 25, 1000, 1000}, {{3, 2}}},
        {"the grid's own corner", 100, {100, 0, 109, 9}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        const double g = Call("mp_grid_create", {c.left, 0, 4, 3, 10, 10});
        std::vector<double> args{g};
        args.insert(args.end(), c.corners.begin(), c.corners.end());
        Call("mp_grid_add_rectangle", args);
        EXPECT_EQ(Forbidden(g), c.cells) << c.what;
        // The whole grid is filled, then the same corners are cleared, which must free exactly the
        // cells the add marked.
        Call("mp_grid_add_rectangle", {g, 0 + c.left, 0, 39 + c.left, 29});
        args[0] = g;
        Call("mp_grid_clear_rectangle", args);
        EXPECT_EQ(Forbidden(g).size(), 12 - c.cells.size()) << c.what << ": cleared the same cells";
        // Destroying the grid frees its slot, so each case's grid is created in the same slot.
        Call("mp_grid_destroy", {g});
    }
}

// Each refused size returns -1, reports the message and takes no slot. That is why the count is 0
// and the 0 by 0 grid afterwards gets handle 0.
TEST_F(MotionGridTest, GridsOfImpossibleSizesAreRefused) {
    struct Case {
        std::vector<double> args;
    } cases[] = {
        {{0, 0, 4, 3, 0, 10}},           // cells 0 wide: every later division by zero
        {{0, 0, 4, 3, 10, -1}},          // negative height
        {{0, 0, -4, 3, 10, 10}},         // negative count
        {{0, 0, 100000, 100000, 1, 1}},  // 10^10 cells
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call("mp_grid_create", c.args), -1);
        EXPECT_NE(TakeReports().find("mp_grid_create() - grid size out of range"), std::string::npos);
    }
    EXPECT_EQ(MotionGrid_Count(), 0);
    const double empty = Call("mp_grid_create", {0, 0, 0, 0, 1, 1});
    EXPECT_EQ(empty, 0) << "a grid of no cells is harmless";
    // Every cell of a grid with no columns lies outside it, so the read gives -1.
    EXPECT_EQ(Call("mp_grid_get_cell", {empty, 0, 0}), -1);
}

// Maps: '#' forbidden, 'S' the start's cell, 'G' the goal's; cells 10 x 10
// from (0, 0), start and goal at their cells' centres.
struct SearchCase {
    const char* what;
    // Rows run top to bottom, and the character at index h of row v is cell (h, v).
    std::vector<std::string> map;
    // Passed to mp_grid_path as its last argument, 1 to allow diagonal steps.
    bool diagonal;
    Points between;  // the cell centres between start and goal
};

TEST_F(MotionGridTest, ShortestPathsWithAndWithoutDiagonals) {
    // In "round a wall, diagonals" the step from (1, 1) to (2, 2) would pass the forbidden (2, 1),
    // so the path drops to (1, 2) first. Its second diagonal goes from (3, 2) up to (4, 1), whose
    // corners (3, 1) and (4, 2) are free.
    const SearchCase cases[] = {
        {"same cell", {"S.", ".."}, false, {}},
        {"a row", {"S..G"}, false, {{15, 5}, {25, 5}}},
        // Equal routes: the way back prefers left, then right, up, down, so
        // the path keeps to the left column and then the bottom row.
        {"square, no diagonals", {"S..", "...", "..G"}, false, {{5, 15}, {5, 25}, {15, 25}}},
        {"square, diagonals", {"S..", "...", "..G"}, true, {{15, 15}}},
        {"round a wall", {"S.#.G", "..#..", "....."}, false,
         {{5, 15}, {5, 25}, {15, 25}, {25, 25}, {35, 25}, {35, 15}, {35, 5}}},
        {"round a wall, diagonals", {"S.#.G", "..#..", "....."}, true,
         {{15, 15}, {15, 25}, {25, 25}, {35, 25}, {45, 15}}},
        // The shortest way back has two diagonal choices at (1, 1)'s
        // neighbour (2, 2); the one past the forbidden corner (1, 2) is not
        // taken.
        {"no diagonal past a forbidden corner", {"......", "G..#S.", ".#...."}, true,
         {{45, 5}, {35, 5}, {25, 5}, {15, 15}}},
    };
    for (const SearchCase& c : cases) {
        // The width in cells is the length of the first row and the height is the number of rows,
        // so every row must be as long as the first.
        const auto w = static_cast<double>(c.map[0].size()), h = static_cast<double>(c.map.size());
        const double g = Call("mp_grid_create", {0, 0, w, h, 10, 10});
        double sx = 0, sy = 0, gx = 0, gy = 0;
        for (size_t v = 0; v < c.map.size(); ++v) {
            for (size_t hh = 0; hh < c.map[v].size(); ++hh) {
                const char cell = c.map[v][hh];
                if (cell == '#') Call("mp_grid_add_cell", {g, static_cast<double>(hh), static_cast<double>(v)});
                // The centre of column hh is 10 * hh + 5, so column 2 gives 25.
                if (cell == 'S') sx = 10.0 * hh + 5, sy = 10.0 * v + 5;
                if (cell == 'G') gx = 10.0 * hh + 5, gy = 10.0 * v + 5;
            }
        }
        // The "same cell" map has no G, so its goal is put 2 right of and 3 below the start, still
        // in the start's cell. The path then holds only those two points.
        if (std::string(c.what) == "same cell") gx = sx + 2, gy = sy + 3;
        const auto before = Forbidden(g);
        const int32_t path = PathResource_Add();
        // Kind 1 is set first, so reading 0 after the search shows that the search itself sets it.
        PathResource_Get(path)->SetKind(1);  // made straight and open by the search
        EXPECT_EQ(Call("mp_grid_path", {g, static_cast<double>(path), sx, sy, gx, gy, c.diagonal ? 1.0 : 0.0}), 1)
            << c.what;
        // The path begins at the exact start and ends at the exact goal, with the cell centres in
        // between.
        Points expected{{static_cast<float>(sx), static_cast<float>(sy)}};
        expected.insert(expected.end(), c.between.begin(), c.between.end());
        expected.emplace_back(static_cast<float>(gx), static_cast<float>(gy));
        EXPECT_EQ(PathPoints(path), expected) << c.what;
        EXPECT_EQ(PathResource_Get(path)->GetKind(), 0) << c.what;
        EXPECT_FALSE(PathResource_Get(path)->GetClosed()) << c.what;
        // The second point carries a speed of 100.
        EXPECT_EQ(PathResource_Get(path)->GetPoint(1).speed, 100.0f) << c.what;
        EXPECT_EQ(Forbidden(g), before) << c.what << ": the search leaves no mark";
        // After the search no cell reads above 0 through mp_grid_get_cell.
        for (int hh = 0; hh < static_cast<int>(w); ++hh)
            for (int v = 0; v < static_cast<int>(h); ++v)
                EXPECT_LE(Call("mp_grid_get_cell", {g, static_cast<double>(hh), static_cast<double>(v)}), 0);
        Call("mp_grid_destroy", {g});
    }
}

TEST_F(MotionGridTest, SearchesThatCannotSucceedLeaveThePathAlone) {
    // Cells 5 x 7 from (100, 50); the right column is walled off.
    const double g = Call("mp_grid_create", {100, 50, 4, 3, 5, 7});
    for (double v : {0, 1, 2}) Call("mp_grid_add_cell", {g, 2, v});
    const int32_t path = PathResource_Add();
    // The path holds one point at (1, 2) beforehand, and each failed search must leave it so.
    PathResource_Get(path)->AddPoint(1, 2, 3);
    // Goal x 116 falls in column (116 - 100) / 5 = 3, beyond the wall, and (111, 64) is column 2,
    // row 2. x 120 is column 4 and y 71 is row 3, both past the grid, and x 99 lies left of it.
    struct Case {
        const char* what;
        double sx, sy, gx, gy;
    } cases[] = {
        {"no way through", 100, 50, 116, 50},
        {"goal on a forbidden cell", 100, 50, 111, 64},
        {"goal right of the grid", 100, 50, 120, 50},
        {"goal below the grid", 100, 50, 100, 71},
        {"start left of the grid", 99, 50, 100, 60},
    };
    for (const Case& c : cases) {
        // Each case must fail both with and without diagonals.
        for (double diagonal : {0, 1}) {
            EXPECT_EQ(Call("mp_grid_path", {g, static_cast<double>(path), c.sx, c.sy, c.gx, c.gy, diagonal}), 0)
                << c.what;
            EXPECT_EQ(PathPoints(path), (Points{{1, 2}})) << c.what;
        }
    }
    // Cell centres use the integer halves of the cell size.
    EXPECT_EQ(Call("mp_grid_path", {g, static_cast<double>(path), 100, 50, 109, 64, 0}), 1);
    EXPECT_EQ(PathPoints(path), (Points{{100, 50}, {102, 60}, {102, 67}, {109, 64}}));
    // A missing grid fails with 0 and no report.
    EXPECT_EQ(Call("mp_grid_path", {42, static_cast<double>(path), 100, 50, 109, 64, 0}), 0) << "no such grid";
    EXPECT_TRUE(TakeReports().empty());

    // A missing path is reported and answers nothing.
    EXPECT_EQ(Call("mp_grid_path", {g, 99, 100, 50, 109, 64, 0}), -999);
    EXPECT_NE(TakeReports().find("Trying to assign to a non-existing path."), std::string::npos);
}

TEST_F(MotionGridTest, InstancesMarkTheCellsTheirShapeCovers) {
    const int32_t plain = AddSprite(20, 20, 10, 10);
    const int32_t turned = AddSprite(20, 20, 10, 10, 1, false, true);  // tested as a rotated rectangle
    AddObject(0);
    AddObject(1);
    using Cells = std::vector<std::pair<int, int>>;
    // Columns and rows 3 to 6 cover x and y 30 to 69 around the instance at (50, 50).
    Cells box;  // the 4 x 4 cells of the box round a diamond at (50, 50)
    for (int h = 3; h <= 6; ++h)
        for (int v = 3; v <= 6; ++v) box.emplace_back(h, v);
    // The diamond is the box without its four corner cells, 12 of its 16.
    Cells diamond;
    for (const auto& c : box)
        if (!((c.first == 3 || c.first == 6) && (c.second == 3 || c.second == 6))) diamond.push_back(c);
    struct Case {
        const char* what;
        int32_t sprite, mask;
        bool precise;
        Cells cells;
    };
    // The third argument of mp_grid_add_instances is the precise flag. With no sprite, the plain
    // call marks only the cell of the position, (50 / 10, 50 / 10) = (5, 5), and the precise call
    // marks nothing.
    const Case cases[] = {
        {"a rotated rectangle is tested cell by cell", turned, -1, false, diamond},
        {"so it is when precise", turned, -1, true, diamond},
        {"another sprite fills its box", plain, -1, false, box},
        {"so does a mask sprite", turned, turned, false, box},
        {"no sprite: the cell of its place", -1, -1, false, {{5, 5}}},
        {"no sprite, precise: nothing", -1, -1, true, {}},
    };
    for (const Case& c : cases) {
        const double g = Call("mp_grid_create", {0, 0, 10, 10, 10, 10});
        CInstance* i = Make(0, 50, 50);
        i->SetSpriteIndex(c.sprite);
        i->SetMaskIndex(c.mask);
        i->SetImageAngle(45);
        // Passes object 0, with the instance as self.
        Call("mp_grid_add_instances", {g, 0, c.precise ? 1.0 : 0.0}, i);
        EXPECT_EQ(Forbidden(g), c.cells) << c.what;
        // Each case deletes its instance so the next grid sees only its own.
        delete i;
        Call("mp_grid_destroy", {g});
    }

    // By object, by id and all; deactivated and destroyed instances do not count.
    const double g = Call("mp_grid_create", {0, 0, 10, 10, 10, 10});
    // These objects have no sprites, so each instance marks only the cell of its position: a at
    // (15, 15) gives (1, 1) and b at (85, 85) gives (8, 8).
    CInstance* a = Make(0, 15, 15);
    CInstance* b = Make(1, 85, 85);
    CInstance* off = Make(0, 55, 55);
    off->SetDeactivated(true);
    CInstance* dead = Make(1, 35, 75);
    dead->flags |= InstanceFlag::Deleted;
    // By object 0 only a is marked, because off, also of object 0, is deactivated.
    Call("mp_grid_add_instances", {g, 0, 0}, a);
    EXPECT_EQ(Forbidden(g), (Cells{{1, 1}}));
    // By b's id, b's cell is added to a's.
    Call("mp_grid_add_instances", {g, static_cast<double>(b->id), 0}, a);
    EXPECT_EQ(Forbidden(g), (Cells{{1, 1}, {8, 8}}));
    Call("mp_grid_clear_all", {g});
    // -3 marks every instance, yet the result matches a and b alone. off and dead, at (55, 55) and
    // (35, 75), leave cells (5, 5) and (3, 7) free.
    Call("mp_grid_add_instances", {g, -3, 0}, a);
    EXPECT_EQ(Forbidden(g), (Cells{{1, 1}, {8, 8}}));
}

TEST_F(MotionGridTest, TheGridCopiedIntoADsGrid) {
    // The call reads the grid and the ds_grid: it is registered with both.
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("mp_grid_to_ds_grid", &id));
    BuiltinEntry* entry = nullptr;
    BuiltinFunction fn = nullptr;
    int32_t argc = 0;
    Function_GetEntry(id, &entry, &fn, &argc);
    EXPECT_EQ(argc, 2);

    const double g = Call("mp_grid_create", {0, 0, 10, 5, 8, 8});
    Call("mp_grid_add_cell", {g, 9, 4});
    Call("mp_grid_add_cell", {g, 2, 0});
    // The ds_grid has the same 10 by 5 size as the grid.
    const int32_t ds = DsGrid_Create(10, 5);
    Call("mp_grid_to_ds_grid", {g, static_cast<double>(ds)});
    int32_t used = 0;
    // The table is indexed by ds_grid handle, and used receives its length, which the test does
    // not check.
    CDS_Grid* copy = DsGrid_GetTable(&used)[ds];
    for (int h = 0; h < 10; ++h)
        for (int v = 0; v < 5; ++v) {
            const ScriptValue* cell = copy->Cell(h, v);
            ASSERT_TRUE(cell->is(ValueKind::Real));
            // Every cell is written as a real: -1 for the two forbidden cells and 0 elsewhere.
            EXPECT_EQ(cell->real, (h == 9 && v == 4) || (h == 2 && v == 0) ? -1 : 0) << h << "," << v;
        }
    EXPECT_TRUE(TakeReports().empty());

    // Sizes must match in both directions, so 5 by 10 (swapped) and 10 by 4 both fail, while ds 77
    // and -1 and grid 3 do not exist. The size message ends in a space, which the search includes.
    struct Case {
        double grid, ds;
        const char* message;
    } cases[] = {
        {g, static_cast<double>(DsGrid_Create(5, 10)), "Error, grid sizes do not match (mp_grid_to_ds_grid) "},
        {g, static_cast<double>(DsGrid_Create(10, 4)), "Error, grid sizes do not match (mp_grid_to_ds_grid) "},
        {g, 77, "Invalid source or destination grid"},
        {g, -1, "Invalid source or destination grid"},
        {3, static_cast<double>(ds), "Invalid source or destination grid"},
    };
    for (const Case& c : cases) {
        Call("mp_grid_to_ds_grid", {c.grid, c.ds});
        EXPECT_NE(TakeReports().find(c.message), std::string::npos) << c.message;
    }
}

// A grid without cells may count 2^31 columns or rows. Every call over it
// costs nothing: no walk steps through its columns.
TEST_F(MotionGridTest, GridsWithoutCellsCostNothingToWalk) {
    AddObject(0);
    CInstance* inst = Make(0, 50, 50);
    const int32_t path = PathResource_Add();
    PathResource_Get(path)->AddPoint(1, 2, 3);
    for (const bool wide : {true, false}) {
        // One dimension is 2^31 - 1 and the other is 0. The grid then has no cells, yet its column
        // or row count is as large as an int32_t allows.
        const double h = wide ? 2147483647.0 : 0, v = wide ? 0 : 2147483647.0;
        SCOPED_TRACE(wide ? "2^31 - 1 columns, no rows" : "no columns, 2^31 - 1 rows");
        // Cells are 1 by 1, and creation must accept these sizes since there are no cells to
        // store.
        const double g = Call("mp_grid_create", {0, 0, h, v, 1, 1});
        ASSERT_GE(g, 0);
        // The ds_grid has the same size, so mp_grid_to_ds_grid passes its size check.
        const int32_t ds = DsGrid_Create(static_cast<int32_t>(h), static_cast<int32_t>(v));
        struct Use {
            const char* name;
            std::vector<double> args;
            double result;  // -999: none
        } uses[] = {
            {"mp_grid_add_rectangle", {g, 0, 0, 2147483647.0, 2147483647.0}, -999},
            {"mp_grid_clear_rectangle", {g, -2147483647.0, -5, 2147483647.0, 5}, -999},
            {"mp_grid_clear_all", {g}, -999},
            {"mp_grid_add_cell", {g, 0, 0}, -999},
            {"mp_grid_get_cell", {g, 0, 0}, -1},
            {"mp_grid_add_instances", {g, 0, 0}, -999},
            {"mp_grid_add_instances", {g, 0, 1}, -999},
            {"mp_grid_path", {g, static_cast<double>(path), 0, 0, 100, 0, 1}, 0},
            {"mp_grid_to_ds_grid", {g, static_cast<double>(ds)}, -999},
            {"mp_grid_draw", {g}, -999},
        };
        for (const Use& u : uses) {
            // MotionGrid_ColumnSteps counts the columns walked, and each use must add none.
            const uint64_t before = MotionGrid_ColumnSteps();
            EXPECT_EQ(Call(u.name, u.args, inst), u.result) << u.name;
            EXPECT_EQ(MotionGrid_ColumnSteps() - before, 0u) << u.name;
        }
        // Every path search failed, so the path still holds only its first point.
        EXPECT_EQ(PathPoints(path), (Points{{1, 2}}));
        EXPECT_TRUE(TakeReports().empty());
        Call("mp_grid_destroy", {g});
    }
    // Where there are cells the walks step through their columns.
    const double g = Call("mp_grid_create", {0, 0, 4, 3, 10, 10});
    const uint64_t before = MotionGrid_ColumnSteps();
    // The rectangle reaches x and y 25, which is column and row 2. So it walks columns 0 to 2
    // (three steps) and marks 3 * 3 = 9 cells.
    Call("mp_grid_add_rectangle", {g, 0, 0, 25, 25});
    EXPECT_EQ(MotionGrid_ColumnSteps() - before, 3u);
    EXPECT_EQ(Forbidden(g).size(), 9u);
    // Frees the instance that served as self for every use.
    delete inst;
}

}  // namespace

}  // namespace sim_motion_grid_test
