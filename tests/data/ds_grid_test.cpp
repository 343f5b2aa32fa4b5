/*
 * Tests the script-level ds_grid functions through the DsTest fixture's Call, Num and Text
 * helpers. The tests cover creation, checked and unchecked access with their console reports,
 * regions and disks, cell operations, statistics, searches, sorting, resizing and copying,
 * shuffling, and the text form from ds_grid_write. They also cover grids whose width or height is
 * zero. Grids are built from row-major values with Grid and compared through Rows. The last tests
 * read DsGrid_WalkSteps before and after each call to show that grids without cells are never
 * walked.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/data/ds_grid.h"
#include "tests/data/ds_test_support.h"

namespace data_ds_grid_test {

namespace {

class DsGridTest : public DsTest {
protected:
    // The grid as rows of cell texts ("." for the real 0).
    static std::vector<std::string> Rows(const Val& g) {
        int w = static_cast<int>(Num("ds_grid_width", {g})), h = static_cast<int>(Num("ds_grid_height", {g}));
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < w; ++x) {
                Val c = Call("ds_grid_get", {g, R(x), R(y)});
                if (x) row += ' ';
                if (c.kind() == ValueKind::String)
                    row += c.text();
                else if (c.kind() == ValueKind::Real)
                    row += c.real() == 0 ? "." : std::to_string(static_cast<int>(c.real()));
                else
                    row += "?";
            }
            rows.push_back(row);
        }
        return rows;
    }
    // The i-th value goes to column i % w and row i / w, so with w = 2 the fifth value goes to (0,
    // 2).
    static Val Grid(int w, int h, std::initializer_list<double> cells) {
        Val g = Call("ds_grid_create", {R(w), R(h)});
        int i = 0;
        for (double c : cells) {
            Call("ds_grid_set", {g, R(i % w), R(i / w), R(c)});
            ++i;
        }
        return g;
    }
};

TEST_F(DsGridTest, CreateAndCheckedAccess) {
    Val g = Call("ds_grid_create", {R(3), R(2)});
    EXPECT_EQ(Rows(g), (std::vector<std::string>{". . .", ". . ."}));
    {
        ConsoleCapture out;
        // Column 3 is one past a width of 3, so the read is reported and answers undefined.
        EXPECT_TRUE(Call("ds_grid_get", {g, R(3), R(0)}).undefined());
        Call("ds_grid_set", {g, R(-1), R(0), R(5)});
        // ds_grid_add is checked as a write; row 2 is past a height of 2.
        Call("ds_grid_add", {g, R(0), R(2), R(5)});
        EXPECT_EQ(out.Take(),
                  "Grid 0, index out of bounds reading [3,0] - size is [3,2]\n"
                  "Grid 0, index out of bounds writing [-1,0] - size is [3,2]\n"
                  "Grid 0, index out of bounds writing [0,2] - size is [3,2]\n");
    }
    EXPECT_EQ(Rows(g), (std::vector<std::string>{". . .", ". . ."}));
    // set_pre answers the new value 4; set_post answers the value before its write, 4, and then
    // stores 6.
    EXPECT_EQ(Num("ds_grid_set_pre", {g, R(1), R(1), R(4)}), 4);
    EXPECT_EQ(Num("ds_grid_set_post", {g, R(1), R(1), R(6)}), 4);
    EXPECT_EQ(Num("ds_grid_get", {g, R(1), R(1)}), 6);
}

TEST_F(DsGridTest, UncheckedAccessorsSkipReportsButStayInsideTheGrid) {
    Val g = Call("ds_grid_create", {R(2), R(2)});
    // With unchecked accessors, out-of-range writes and the bad handle 55 are dropped with no
    // report and no bad-handle flag. Out-of-range reads still give undefined.
    DsGrid_SelectAccessors(false);
    ConsoleCapture out;
    Call("ds_grid_set", {g, R(1), R(1), R(3)});
    Call("ds_grid_set", {g, R(2), R(0), R(9)});
    Call("ds_grid_set", {R(55), R(0), R(0), R(9)});
    EXPECT_TRUE(Call("ds_grid_get", {g, R(5), R(5)}).undefined());
    EXPECT_EQ(Num("ds_grid_get", {g, R(1), R(1)}), 3);
    EXPECT_EQ(out.Take(), "");
    EXPECT_FALSE(ReportedBadHandle());
    // Checks are switched back on before Rows reads the grid.
    DsGrid_SelectAccessors(true);
    EXPECT_EQ(Rows(g), (std::vector<std::string>{". .", ". 3"}));
}

TEST_F(DsGridTest, DirectCellEntriesFollowTheChecksSwitch) {
    Val g = Call("ds_grid_create", {R(2), R(1)});
    ScriptValue seven = R(7).v;
    // The direct entries take the grid handle first; grid 0 is the grid created here, as the
    // reports show.
    DsGrid_SetCell(0, 1, 0, seven);
    Val out = S("old");
    DsGrid_GetCell(out.v, 0, 1, 0);
    EXPECT_EQ(out.real(), 7);
    ConsoleCapture cap;
    // An out-of-range direct read leaves out undefined and is reported.
    DsGrid_GetCell(out.v, 0, 2, 0);
    EXPECT_TRUE(out.undefined());
    DsGrid_SetCell(9, 0, 0, seven);
    EXPECT_TRUE(ReportedBadHandle());
    // Only the start of the capture is checked: the read report must come first.
    EXPECT_EQ(cap.Take().rfind("Grid 0, index out of bounds reading [2,0] - size is [2,1]\n", 0), 0u);
}

TEST_F(DsGridTest, RegionsAndDisks) {
    Val g = Call("ds_grid_create", {R(3), R(2)});
    // Corners (5,1) and (-2,0) are reordered and clamped, so the whole 3 x 2 grid gets 7.
    Call("ds_grid_set_region", {g, R(5), R(1), R(-2), R(0), R(7)});
    EXPECT_EQ(Rows(g), (std::vector<std::string>{"7 7 7", "7 7 7"}));

    Val d = Call("ds_grid_create", {R(3), R(3)});
    // Radius 1 around (0,0) takes the in-grid cells at squared distance 0 or 1.
    Call("ds_grid_set_disk", {d, R(0), R(0), R(1), R(9)});
    EXPECT_EQ(Rows(d), (std::vector<std::string>{"9 9 .", "9 . .", ". . ."}));
    Call("ds_grid_clear", {d, R(0)});
    Call("ds_grid_set_disk", {d, R(1), R(1), R(0), R(5)});
    EXPECT_EQ(Rows(d), (std::vector<std::string>{". . .", ". 5 .", ". . ."}));
    Call("ds_grid_clear", {d, R(0)});
    // With centre (0.5,0) and radius 0.5, cells (0,0) and (1,0) are both 0.5 away.
    Call("ds_grid_set_disk", {d, R(0.5), R(0), R(0.5), R(2)});
    EXPECT_EQ(Rows(d), (std::vector<std::string>{"2 2 .", ". . .", ". . ."}));
    Call("ds_grid_add_disk", {d, R(0.5), R(0), R(0.5), R(3)});
    // Column 0, rows 0 to 2, times 2: the 5 at (0,0) becomes 10, while (1,0) keeps its 5.
    Call("ds_grid_multiply_region", {d, R(0), R(0), R(0), R(2), R(2)});
    EXPECT_EQ(Rows(d), (std::vector<std::string>{"10 5 .", ". . .", ". . ."}));
    // Huge or invalid radii and centres stay inside the grid.
    Call("ds_grid_set_disk", {d, R(1e300), R(-1e300), R(5), R(1)});
    Call("ds_grid_set_disk", {d, R(1), R(1), R(std::nan("")), R(1)});
    Call("ds_grid_add_region", {d, R(-2147483647.0), R(-2147483647.0), R(2147483647.0), R(2147483647.0), R(1)});
    EXPECT_EQ(Rows(d), (std::vector<std::string>{"11 6 1", "1 1 1", "1 1 1"}));
}

// A disk takes the cells of its bounding square whose squared distance is at
// most r squared, whatever the sign of r.
TEST_F(DsGridTest, DiskSelectionByRadius) {
    // With radius 1 the cells at squared distance 1 form a plus sign. With radius 1.5 the squared
    // radius is 2.25, which also takes the corners at 2.
    struct Case {
        double xm, ym, r;
        std::vector<std::string> rows;
    } cases[] = {
        {1, 1, 0, {". . .", ". 1 .", ". . ."}},
        {1, 1, -0.3, {". . .", ". 1 .", ". . ."}},
        {1, 1, -2, {". . .", ". . .", ". . ."}},
        {1, 1, 1, {". 1 .", "1 1 1", ". 1 ."}},
        {1, 1, 1.5, {"1 1 1", "1 1 1", "1 1 1"}},
        {0.5, 0, 0.5, {"1 1 .", ". . .", ". . ."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        Val g = Call("ds_grid_create", {R(3), R(3)});
        Call("ds_grid_set_disk", {g, R(c.xm), R(c.ym), R(c.r), R(1)});
        EXPECT_EQ(Rows(g), c.rows);
        // ds_grid_get_disk_sum over the same disk must count exactly the cells that were set, so
        // setting and summing select the same cells.
        int count = 0;
        for (const std::string& row : c.rows) count += static_cast<int>(std::count(row.begin(), row.end(), '1'));
        EXPECT_EQ(Num("ds_grid_get_disk_sum", {g, R(c.xm), R(c.ym), R(c.r)}), count);
        Call("ds_grid_destroy", {g});
    }
}

TEST_F(DsGridTest, CellOperations) {
    Val g = Call("ds_grid_create", {R(2), R(1)});
    Call("ds_grid_set", {g, R(0), R(0), S("cd")});
    // Add joins the two texts with the cell's text first: "cd" then "ab".
    Call("ds_grid_add", {g, R(0), R(0), S("ab")});
    EXPECT_EQ(Text("ds_grid_get", {g, R(0), R(0)}), "cdab");
    Call("ds_grid_multiply", {g, R(0), R(0), R(3)});
    EXPECT_EQ(Text("ds_grid_get", {g, R(0), R(0)}), "cdab");
    // A real added to a string cell replaces the string with the real.
    Call("ds_grid_add", {g, R(0), R(0), R(5)});
    EXPECT_EQ(Num("ds_grid_get", {g, R(0), R(0)}), 5);
    // A string added to a cell holding the real 0 gives the string.
    Call("ds_grid_add", {g, R(1), R(0), S("s")});
    EXPECT_EQ(Text("ds_grid_get", {g, R(1), R(0)}), "s");
    std::string big(800, 'x');
    Call("ds_grid_set", {g, R(0), R(0), S(big.c_str())});
    Call("ds_grid_add", {g, R(0), R(0), S(big.c_str())});
    // 800 + 800 bytes are cut to 1023.
    EXPECT_EQ(Text("ds_grid_get", {g, R(0), R(0)}), std::string(1023, 'x'));
}

TEST_F(DsGridTest, Statistics) {
    Val g = Call("ds_grid_create", {R(3), R(1)});
    Call("ds_grid_set", {g, R(0), R(0), R(1)});
    Call("ds_grid_set", {g, R(1), R(0), S("2")});
    Call("ds_grid_set", {g, R(2), R(0), R(3)});
    {
        ConsoleCapture out;
        // Max skips the string and warns about the mix; 3 is the larger of 1 and 3.
        EXPECT_EQ(Num("ds_grid_get_max", {g, R(0), R(0), R(2), R(0)}), 3);
        EXPECT_EQ(out.Take(), "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n");
    }
    {
        ConsoleCapture out;
        // Radius 1 around (1,0) covers all three cells; the minimum is 1, with the same warning.
        EXPECT_EQ(Num("ds_grid_get_disk_min", {g, R(1), R(0), R(1)}), 1);
        EXPECT_EQ(out.Take(),
                  "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n");
    }
    EXPECT_EQ(Num("ds_grid_get_mean", {g, R(0), R(0), R(2), R(0)}), 2);
    // The region sum of 6 counts the string "2" as 2. The disk sum 4 and disk mean 2 over the same
    // three cells come from 1 and 3 alone.
    EXPECT_EQ(Num("ds_grid_get_sum", {g, R(0), R(0), R(2), R(0)}), 6);
    EXPECT_EQ(Num("ds_grid_get_disk_sum", {g, R(1), R(0), R(1)}), 4);
    EXPECT_EQ(Num("ds_grid_get_disk_mean", {g, R(1), R(0), R(1)}), 2);
    // For a region entirely outside the grid, max is undefined and sum and mean are 0.
    EXPECT_TRUE(Call("ds_grid_get_max", {g, R(5), R(5), R(6), R(6)}).undefined());
    EXPECT_EQ(Num("ds_grid_get_sum", {g, R(5), R(5), R(6), R(6)}), 0);
    EXPECT_EQ(Num("ds_grid_get_mean", {g, R(5), R(5), R(6), R(6)}), 0);
    // Without run-time checks the warning goes.
    Function_SetChecksEnabled(false);
    ConsoleCapture out;
    EXPECT_EQ(Num("ds_grid_get_max", {g, R(0), R(0), R(2), R(0)}), 3);
    EXPECT_EQ(out.Take(), "");
}

TEST_F(DsGridTest, SearchesScanColumnByColumn) {
    Val g = Call("ds_grid_create", {R(3), R(4)});
    Call("ds_grid_set", {g, R(2), R(0), R(8)});
    Call("ds_grid_set", {g, R(1), R(3), R(8 + 1e-9)});
    EXPECT_EQ(Num("ds_grid_value_exists", {g, R(0), R(0), R(2), R(3), R(8)}), 1);
    // Each column is scanned before the next, so the value at (1,3) is found before the one at
    // (2,0); 8 + 1e-9 counts as equal to 8.
    EXPECT_EQ(Num("ds_grid_value_x", {g, R(0), R(0), R(2), R(3), R(8)}), 1);
    EXPECT_EQ(Num("ds_grid_value_y", {g, R(0), R(0), R(2), R(3), R(8)}), 3);
    EXPECT_EQ(Num("ds_grid_value_x", {g, R(0), R(0), R(2), R(3), R(99)}), -1);
    EXPECT_EQ(Num("ds_grid_value_exists", {g, R(0), R(0), R(2), R(3), R(99)}), 0);
    // Radius 0.5 around (2,0) takes only that cell. Around (0,0) it finds no 8.
    EXPECT_EQ(Num("ds_grid_value_disk_exists", {g, R(2), R(0), R(0.5), R(8)}), 1);
    EXPECT_EQ(Num("ds_grid_value_disk_x", {g, R(2), R(0), R(0.5), R(8)}), 2);
    EXPECT_EQ(Num("ds_grid_value_disk_y", {g, R(0), R(0), R(0.5), R(8)}), -1);
}

TEST_F(DsGridTest, SortMovesWholeRows) {
    Val g = Grid(2, 3, {3, 30, 1, 10, 2, 20});
    // Sorting on column 0 with 1 gives ascending keys, and each row moves whole, keeping 10, 20
    // and 30 beside their keys.
    Call("ds_grid_sort", {g, R(0), R(1)});
    EXPECT_EQ(Rows(g), (std::vector<std::string>{"1 10", "2 20", "3 30"}));
    // With 0 the order is descending.
    Call("ds_grid_sort", {g, R(0), R(0)});
    EXPECT_EQ(Rows(g), (std::vector<std::string>{"3 30", "2 20", "1 10"}));
    // Columns 2 and -1 do not exist, so the order stays.
    Call("ds_grid_sort", {g, R(2), R(1)});
    Call("ds_grid_sort", {g, R(-1), R(1)});
    EXPECT_EQ(Rows(g), (std::vector<std::string>{"3 30", "2 20", "1 10"}));
    // Keys without a consistent order still end in bounds with every row kept.
    Val m = Grid(1, 4, {1, 0, 2, 0});
    Call("ds_grid_set", {m, R(0), R(1), S("a")});
    Call("ds_grid_set", {m, R(0), R(3), S("b")});
    // With strings mixed among numbers only the set of rows is checked, after sorting the rendered
    // rows.
    Call("ds_grid_sort", {m, R(0), R(1)});
    std::vector<std::string> rows = Rows(m);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"1", "2", "a", "b"}));
}

TEST_F(DsGridTest, ResizeCopyAndGridRegions) {
    Val g = Grid(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Narrowing keeps the left columns, and the added row is 0.
    Call("ds_grid_resize", {g, R(2), R(4)});
    EXPECT_EQ(Rows(g), (std::vector<std::string>{"1 2", "4 5", "7 8", ". ."}));

    Val c = Grid(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The region (0,0)-(1,1) is copied onto its own grid at (1,1), so source and target overlap.
    // The result uses the values from before the copy: 1 2 / 4 5 land at (1,1).
    Call("ds_grid_set_grid_region", {c, c, R(0), R(0), R(1), R(1), R(1), R(1)});
    EXPECT_EQ(Rows(c), (std::vector<std::string>{"1 2 3", "4 1 2", "7 4 5"}));
    Val up = Grid(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The region (1,1)-(2,2) moves to the top left as 5 6 / 8 9.
    Call("ds_grid_set_grid_region", {up, up, R(1), R(1), R(2), R(2), R(0), R(0)});
    EXPECT_EQ(Rows(up), (std::vector<std::string>{"5 6 3", "8 9 6", "7 8 9"}));
    Val sum = Grid(2, 2, {1, 1, 1, 1});
    // The 3 x 3 region is placed at (-1,-1), so only its lower-right 2 x 2, 9 6 / 8 9, lands on
    // sum: 1 + 9 = 10, 1 + 6 = 7, 1 + 8 = 9 and 1 + 9 = 10.
    Call("ds_grid_add_grid_region", {sum, up, R(0), R(0), R(2), R(2), R(-1), R(-1)});
    EXPECT_EQ(Rows(sum), (std::vector<std::string>{"10 7", "9 10"}));

    // Copying resizes g to 3 x 3 and gives it c's cells.
    Call("ds_grid_copy", {g, c});
    EXPECT_EQ(Rows(g), Rows(c));
    Call("ds_grid_copy", {g, g});
    EXPECT_EQ(Rows(g), (std::vector<std::string>{". . .", ". . .", ". . ."}));
}

TEST_F(DsGridTest, ShuffleDrawsFourNumbersPerRound) {
    Val g = Grid(1, 1, {5});
    Random_Seed(7);
    Call("ds_grid_shuffle", {g});
    // A 1 x 1 shuffle still draws 32 numbers: the draw after it equals the 33rd draw from the same
    // seed.
    uint32_t after = Random_Next();
    Random_Seed(7);
    for (int i = 0; i < 32; ++i) Random_Next();
    EXPECT_EQ(after, Random_Next());
    EXPECT_EQ(Num("ds_grid_get", {g, R(0), R(0)}), 5);

    Val big = Grid(3, 2, {1, 2, 3, 4, 5, 6});
    Call("ds_grid_shuffle", {big});
    // Shuffling keeps every value, so the sum stays 1 + 2 + ... + 6 = 21.
    EXPECT_EQ(Num("ds_grid_get_sum", {big, R(0), R(0), R(2), R(1)}), 21);
}

TEST_F(DsGridTest, SizesThatCannotBeStoredGiveAnEmptyGrid) {
    struct Case {
        double w, h;
    } cases[] = {{-3, 2}, {2, -1}, {65536, 65536}, {2147483647.0, 2}};
    for (const Case& c : cases) {
        Val g = Call("ds_grid_create", {R(c.w), R(c.h)});
        int64_t cells = static_cast<int64_t>(Num("ds_grid_width", {g})) * static_cast<int64_t>(Num("ds_grid_height", {g}));
        EXPECT_EQ(cells, 0) << c.w << " x " << c.h;
        Call("ds_grid_set", {g, R(0), R(0), R(1)});
        // A set and a resize with width and height swapped must still return on the empty grid.
        Call("ds_grid_resize", {g, R(c.h), R(c.w)});
        Call("ds_grid_destroy", {g});
    }
    // No cells but a huge height: every walk over the grid stays instant.
    Val g = Call("ds_grid_create", {R(1), R(1)});
    Call("ds_grid_resize", {g, R(0), R(2147483647.0)});
    // The height is kept although there are no cells.
    EXPECT_EQ(Num("ds_grid_height", {g}), 2147483647.0);
    Call("ds_grid_shuffle", {g});
    Call("ds_grid_clear", {g, R(1)});
    EXPECT_EQ(Text("ds_grid_write", {g}), "5A02000000000000FFFFFF7F");
    int visited = 0;
    // Counts every value visited across all grids; none has cells now, so the count is 0.
    DsTables_VisitValues([](ScriptValue*, void* n) { ++*static_cast<int*>(n); }, &visited);
    EXPECT_EQ(visited, 0);
}

TEST_F(DsGridTest, StringFormRoundTripsAndRefusesOtherText) {
    Val g = Call("ds_grid_create", {R(2), R(2)});
    Call("ds_grid_set", {g, R(1), R(0), S("x")});
    Call("ds_grid_set", {g, R(0), R(1), R(4)});
    std::string text = Text("ds_grid_write", {g});
    Val back = Call("ds_grid_create", {R(1), R(1)});
    Call("ds_grid_read", {back, S(text.c_str())});
    EXPECT_EQ(Rows(back), Rows(g));
    Val l = Call("ds_list_create", {});
    // Text written for a list is refused, and the grid keeps its contents.
    Call("ds_grid_read", {back, S(Text("ds_list_write", {l}).c_str())});
    EXPECT_EQ(Rows(back), Rows(g));
    // A size the text cannot hold is refused and leaves the grid as it was:
    // more cells than characters (65535 x 65535, and 5 x 5 in 24 of them),
    // and a negative size.
    for (const char* refused : {"5A020000FFFF0000FFFF0000", "5A0200000500000005000000", "5A020000FFFFFFFF01000000"}) {
        Call("ds_grid_read", {back, S(refused)});
        // Each refused text leaves the 2 x 2 grid and its cells as they were.
        ASSERT_EQ(Num("ds_grid_width", {back}), 2) << refused;
        ASSERT_EQ(Num("ds_grid_height", {back}), 2) << refused;
        EXPECT_EQ(Rows(back), Rows(g)) << refused;
    }
    // A grid without cells holds nothing the text must carry: whatever its
    // width or height, it reads back as ds_grid_write gave it.
    struct Empty {
        double w, h;
        const char* text;
    } empties[] = {
        {24, 0, "5A0200001800000000000000"},           {25, 0, "5A0200001900000000000000"},
        {0, 25, "5A0200000000000019000000"},           {2147483647.0, 0, "5A020000FFFFFF7F00000000"},
        {0, 2147483647.0, "5A02000000000000FFFFFF7F"}, {0, 0, "5A0200000000000000000000"},
    };
    for (const Empty& e : empties) {
        Val made = Call("ds_grid_create", {R(e.w), R(e.h)});
        EXPECT_EQ(Text("ds_grid_write", {made}), e.text);
        Val into = Call("ds_grid_create", {R(2), R(2)});
        // The empty grid's text, read into a 2 x 2 grid, gives exactly the width and height it was
        // written with.
        Call("ds_grid_read", {into, S(e.text)});
        EXPECT_EQ(Num("ds_grid_width", {into}), e.w) << e.text;
        EXPECT_EQ(Num("ds_grid_height", {into}), e.h) << e.text;
        Call("ds_grid_destroy", {made});
        Call("ds_grid_destroy", {into});
    }
}

// Grids without cells may be 2^31 columns wide or rows high. Every call
// over them costs nothing: no walk steps through their columns or rows.
TEST_F(DsGridTest, GridsWithoutCellsCostNothingToWalk) {
    const Val full = Grid(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // far is 2^31 - 1 for region corners, and big is a radius of 1e9.
    const Val v = R(1), far = R(2147483647.0), big = R(1e9);
    // Both the largest size and a smaller one, each once as wide with no rows and once as tall
    // with no columns.
    for (const double size : {2147483647.0, 100000.0}) {
        for (const bool wide : {true, false}) {
            const double w = wide ? size : 0, h = wide ? 0 : size;
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            const Val g = Call("ds_grid_create", {R(w), R(h)});
            const Val text = Call("ds_grid_write", {g});
            struct Use {
                const char* fn;
                std::vector<Val> args;
                double result;  // NaN: any
            };
            // NaN marks a result that is not checked, which the isnan test below relies on.
            const double any = std::nan("");
            const Use uses[] = {
                {"ds_grid_clear", {g, v}, any},
                {"ds_grid_set_region", {g, R(0), R(0), far, far, v}, any},
                {"ds_grid_add_region", {g, R(-5), R(-5), far, R(5), v}, any},
                {"ds_grid_multiply_region", {g, R(0), R(0), far, far, v}, any},
                {"ds_grid_set_disk", {g, R(0), R(0), big, v}, any},
                {"ds_grid_add_disk", {g, R(5), R(5), big, v}, any},
                {"ds_grid_multiply_disk", {g, R(0), R(0), big, v}, any},
                {"ds_grid_set_grid_region", {g, full, R(0), R(0), R(2), R(2), R(0), R(0)}, any},
                {"ds_grid_add_grid_region", {full, g, R(0), R(0), far, far, R(0), R(0)}, any},
                {"ds_grid_multiply_grid_region", {g, g, R(0), R(0), far, far, R(1), R(1)}, any},
                {"ds_grid_get_sum", {g, R(0), R(0), far, far}, 0},
                {"ds_grid_get_max", {g, R(0), R(0), far, far}, any},
                {"ds_grid_get_min", {g, R(0), R(0), far, far}, any},
                {"ds_grid_get_mean", {g, R(0), R(0), far, far}, 0},
                {"ds_grid_get_disk_sum", {g, R(0), R(0), big}, 0},
                {"ds_grid_get_disk_max", {g, R(0), R(0), big}, any},
                {"ds_grid_get_disk_min", {g, R(0), R(0), big}, any},
                {"ds_grid_get_disk_mean", {g, R(0), R(0), big}, 0},
                {"ds_grid_value_exists", {g, R(0), R(0), far, far, v}, 0},
                {"ds_grid_value_x", {g, R(0), R(0), far, far, v}, -1},
                {"ds_grid_value_y", {g, R(0), R(0), far, far, v}, -1},
                {"ds_grid_value_disk_exists", {g, R(0), R(0), big, v}, 0},
                {"ds_grid_value_disk_x", {g, R(0), R(0), big, v}, -1},
                {"ds_grid_value_disk_y", {g, R(0), R(0), big, v}, -1},
                {"ds_grid_shuffle", {g}, any},
                {"ds_grid_sort", {g, R(0), R(1)}, any},
                {"ds_grid_write", {g}, any},
                {"ds_grid_read", {g, text}, any},
                {"ds_grid_resize", {g, R(w), R(h)}, any},
                {"ds_grid_copy", {g, g}, any},
            };
            // Every call must add no walk steps and leave the width and height as they were,
            // including those that resize, copy or read into g.
            for (const Use& u : uses) {
                const uint64_t before = DsGrid_WalkSteps();
                const Val r = Call(u.fn, u.args);
                EXPECT_EQ(DsGrid_WalkSteps() - before, 0u) << u.fn;
                if (!std::isnan(u.result)) {
                    EXPECT_EQ(r.real(), u.result) << u.fn;
                }
                EXPECT_EQ(Num("ds_grid_width", {g}), w) << u.fn;
                EXPECT_EQ(Num("ds_grid_height", {g}), h) << u.fn;
            }
            // The collector's visit walks the 3 x 3 grid's rows only.
            const uint64_t before = DsGrid_WalkSteps();
            // The visit goes over every live grid; only full has cells, and it costs 3 steps.
            DsTables_VisitValues([](ScriptValue*, void*) {}, nullptr);
            EXPECT_EQ(DsGrid_WalkSteps() - before, 3u);
            Call("ds_grid_destroy", {g});
        }
    }
    // full was the target of add_grid_region with the empty g as source, and it is unchanged.
    EXPECT_EQ(Rows(full), (std::vector<std::string>{"1 2 3", "4 5 6", "7 8 9"}));
    // Where there are cells the walks step through their columns.
    const uint64_t before = DsGrid_WalkSteps();
    Call("ds_grid_clear", {full, R(0)});
    // Clearing the 3 x 3 grid costs 3 steps.
    EXPECT_EQ(DsGrid_WalkSteps() - before, 3u);
}

}  // namespace

}  // namespace data_ds_grid_test
