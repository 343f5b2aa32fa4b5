/*
 * Tests load_csv and the CSV helpers below it. Most cases write bytes to a file through the
 * FileTest fixture, call the script function load_csv, and render the resulting grid as rows of
 * cell texts. The last tests call Csv_CountLines, Csv_SplitLines, Csv_ParseLines and
 * Csv_CountFields directly, including with null and empty input.
 */
#include "engine/data/csv_reader.h"

#include "engine/data/ds_grid.h"
#include "engine/foundation/memory_manager.h"
#include "tests/data/file_test_support.h"

namespace data_csv_reader_test {

namespace {

// Fixture that loads a CSV file into a grid and reads the grid back as text.
class Csv : public FileTest {
protected:
    // The grid as rows of cells: strings as they are, other cells as "#0".
    static std::vector<std::vector<std::string>> Cells(int32_t handle) {
        std::vector<std::vector<std::string>> rows;
        // A handle that is not a grid gives no rows, so a failed load compares as an empty table.
        CDS_Grid* g = DsGrid_Table().Get(handle);
        if (g == nullptr) return rows;
        for (int32_t y = 0; y < g->Height(); ++y) {
            std::vector<std::string> row;
            for (int32_t x = 0; x < g->Width(); ++x) {
                const ScriptValue* v = g->Cell(x, y);
                // Cells that are not strings, such as those no field filled, print as '#' and
                // their real part truncated, so an untouched cell shows as "#0".
                if (v->kind() == ValueKind::String)
                    row.push_back(ScriptValue_Text(v) ? ScriptValue_Text(v) : "");
                else
                    row.push_back("#" + std::to_string(static_cast<int>(v->real)));
            }
            rows.push_back(row);
        }
        return rows;
    }
    // Every load reuses t.csv in the save area; the result is the grid handle, or -1 when the load
    // fails.
    int32_t Load(const std::string& bytes) {
        WriteFile(SavePath("t.csv"), bytes);
        return static_cast<int32_t>(Num("load_csv", {S("t.csv")}));
    }
    using Rows = std::vector<std::vector<std::string>>;
};

TEST_F(Csv, FilesBecomeGridsOfStrings) {
    // The first line sets the width, so a longer line loses its extra fields and a shorter one
    // keeps 0 in the rest. A trailing LF adds a row for the empty last line, with "" in its first
    // cell and 0 in the others, while a trailing CR LF adds none.
    const struct {
        const char* what;
        std::string bytes;
        Rows cells;
    } cases[] = {
        {"LF ends: a last empty line", "name,score\nann,3\nbob,12\n",
         {{"name", "score"}, {"ann", "3"}, {"bob", "12"}, {"", "#0"}}},
        {"CR LF ends", "name,score\r\nann,3\r\nbob,12\r\n", {{"name", "score"}, {"ann", "3"}, {"bob", "12"}}},
        {"quoted comma", "a,\"b,c\",d", {{"a", "b,c", "d"}}},
        {"doubled quotes", "\"say\"\"hi\"\"\",x", {{"say\"hi\"", "x"}}},
        {"longer line loses fields, shorter keeps 0", "a,b\n1,2,3\n1", {{"a", "b"}, {"1", "2"}, {"1", "#0"}}},
        {"pending quote completes in a later field", "a\"b,c\"d", {{"ab", "c\"d"}}},
        {"blank lines: counted rows without a line keep 0", "a\n\nb", {{"a"}, {"b"}, {"#0"}}},
        {"no line break at all", "only", {{"only"}}},
        {"CR alone ends lines", "x,y\rz,w", {{"x", "y"}, {"z", "w"}}},
    };
    for (const auto& c : cases) {
        int32_t g = Load(c.bytes);
        ASSERT_GE(g, 0) << c.what;
        EXPECT_EQ(Cells(g), c.cells) << c.what;
    }
}

TEST_F(Csv, LineCounts) {
    const struct {
        const char* text;
        int32_t lines;
    } cases[] = {{"a\nb", 2}, {"a\r\nb", 2}, {"a\nb\n", 3}, {"a\r\nb\r\n", 2}, {"a\n\nb", 3}, {"", 0}, {"\r\r", 1}, {"x\r\ry", 2}};
    // A trailing LF counts as one more line but a trailing CR LF does not; empty text has no
    // lines.
    for (const auto& c : cases) EXPECT_EQ(Csv_CountLines(c.text), c.lines) << c.text;
    // Null text counts as 0 lines.
    EXPECT_EQ(Csv_CountLines(nullptr), 0);
}

// A save-area file wins over a bundle file of the same name. A missing file and an empty one both
// give -1 and leave no error text.
TEST_F(Csv, SaveAreaFirstThenBundleElseNothing) {
    WriteFile(BundlePath("both.csv"), "bundle");
    WriteFile(SavePath("both.csv"), "save");
    WriteFile(BundlePath("only.csv"), "from,bundle");
    EXPECT_EQ(Cells(static_cast<int32_t>(Num("load_csv", {S("both.csv")}))), Rows({{"save"}}));
    EXPECT_EQ(Cells(static_cast<int32_t>(Num("load_csv", {S("only.csv")}))), Rows({{"from", "bundle"}}));
    EXPECT_EQ(Num("load_csv", {S("missing.csv")}), -1.0);
    WriteFile(SavePath("empty.csv"), "");
    EXPECT_EQ(Num("load_csv", {S("empty.csv")}), -1.0);
    EXPECT_EQ(LastError(), "");
}

// A non-string argument gives -1 and a report, but is not fatal.
TEST_F(Csv, NonStringArgumentIsReported) {
    EXPECT_EQ(Num("load_csv", {R(5)}), -1.0);
    EXPECT_NE(LastError().find("load_csv - parameter should be a filename"), std::string::npos);
    EXPECT_TRUE(s_fatal.empty());
}

// Csv_SplitLines refuses null text, empty text and a count of 0; with 2 lines it splits off the
// line terminators.
TEST_F(Csv, SplitAndParseRefuseWhatIsMissing) {
    EXPECT_EQ(Csv_SplitLines(nullptr, 3), nullptr);
    char empty[] = "";
    EXPECT_EQ(Csv_SplitLines(empty, 3), nullptr);
    char text[] = "a\nb\n";
    EXPECT_EQ(Csv_SplitLines(text, 0), nullptr);
    char** lines = Csv_SplitLines(text, 2);
    ASSERT_NE(lines, nullptr);
    EXPECT_STREQ(lines[0], "a");
    EXPECT_STREQ(lines[1], "b");
    // Handle 77 is not a grid made by the test, so parsing into it fails; null lines fail too.
    EXPECT_FALSE(Csv_ParseLines(lines, 2, 77));
    EXPECT_FALSE(Csv_ParseLines(nullptr, 2, DsGrid_Create(1, 1)));
    // The array of lines comes from the engine's memory manager.
    MemoryManager::Free(lines);
    // The quoted comma does not split its field, giving 3 fields.
    EXPECT_EQ(Csv_CountFields("a,\"b,c\",d"), 3);
    // An unclosed quote does not hide the comma, giving 2 fields.
    EXPECT_EQ(Csv_CountFields("x\"y,z"), 2);
}

}  // namespace

}  // namespace data_csv_reader_test
