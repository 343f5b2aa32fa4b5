/*
 * Tests the high-score service: how scores are ranked into a table of kHighScorePlaces rows, the
 * changed flag that decides whether a save writes anything, the binary file it writes and reads
 * back, the script builtins that fill, query and style it, row drawing, and the shut-down save.
 * Helpers build file images byte by byte and read the table back as name and score pairs. Each
 * test starts from a fresh table with the changed flag clear and no saved file, so one test's
 * writes cannot leak into the next.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/runner/lifecycle.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/platform/io_input.h"
#include "engine/services/high_score.h"
#include "engine/services/run_state.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"
#include "tests/engine_fixture.h"
#include "tests/foundation/temp_home_fixture.h"

namespace services_high_score_test {

namespace {

// One table row as read through HighScore_Name and HighScore_Value; operator== and the stream
// operator let EXPECT_EQ compare and print whole tables.
struct Place {
    std::string name;  // "(none)" for an entry without a name
    int32_t score;
    bool operator==(const Place& o) const { return name == o.name && score == o.score; }
};

std::ostream& operator<<(std::ostream& os, const Place& p) { return os << "{" << p.name << ", " << p.score << "}"; }

// Places are numbered from 1, so the loop runs 1..kHighScorePlaces inclusive. A null name becomes
// "(none)" so nameless rows can be compared as strings.
std::vector<Place> Table() {
    std::vector<Place> places;
    for (int32_t p = 1; p <= kHighScorePlaces; ++p) {
        const char* name = HighScore_Name(p);
        places.push_back({name != nullptr ? name : "(none)", HighScore_Value(p)});
    }
    return places;
}

// The expected table after init or clear: every place holds the default empty-place text with
// score 0.
std::vector<Place> Fresh() { return std::vector<Place>(kHighScorePlaces, Place{"<nobody>", 0}); }

// Little-endian word: byte i takes bits 8i..8i+7, so 300 becomes 2C 01 00 00.
std::string U32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

// Entry layout: length word, name bytes, 0xF0 padding, then score word. For "x" that is 4 + 1 = 5
// bytes, padded to 8, then the score, giving 12 bytes.
std::string Entry(const std::string& name, int32_t score) {
    std::string s = U32(static_cast<uint32_t>(name.size())) + name;
    while (s.size() % 4 != 0) s += '\xF0';
    return s + U32(static_cast<uint32_t>(score));
}

// A file image: magic, the given length (the real one when negative), entries.
std::string FileImage(const std::string& entries, int64_t length = -1) {
    // The stored length counts the 8-byte header (magic plus length word) as well as the entries.
    const uint32_t total = static_cast<uint32_t>(8 + entries.size());
    return "HISC" + U32(length < 0 ? total : static_cast<uint32_t>(length)) + entries;
}

ScriptValue Str(const char* s) {
    ScriptValue v;
    ScriptValue_MakeString(&v, s);
    return v;
}

// The two null pointers are passed as the builtin's second and third arguments. Arguments are
// cleared here, but the result is returned uncleared, so a string result must be cleared by the
// caller.
ScriptValue Call(BuiltinFunction fn, std::vector<ScriptValue> args) {
    ScriptValue result = ScriptValue::Undefined();
    fn(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    for (ScriptValue& a : args) ScriptValue_Clear(&a);
    return result;
}

// A fresh table with nothing changed, in a save area of its own.
class HighScoreTest : public TempHomeFixture {
protected:
    HighScoreTest() : TempHomeFixture("hiscore", "hiscore_test") {}

    void SetUp() override {
        TempHomeFixture::SetUp();
        HighScore_Init();
        // Init may leave the table marked changed, so this save can write a file; that file is
        // deleted next so every test starts with no saved file.
        HighScore_Save();  // clears the changed flag
        LoadSave_DeleteSaveFile("hiscore.dat");
    }

    std::string SavePath() const { return prefix_ + "hiscore.dat"; }

    std::string ReadSaved() const {
        int32_t size = 0;
        char* data = LoadSave_ReadSaveFile("hiscore.dat", &size);
        if (data == nullptr) return "<missing>";
        std::string bytes(data, static_cast<size_t>(size));
        MM_FREE(data);
        return bytes;
    }

    // Puts raw bytes at the save path and loads them, so malformed images can be fed straight to
    // HighScore_Load.
    void LoadImage(const std::string& bytes) {
        WriteFile(SavePath(), bytes);
        HighScore_Load();
    }
};

// Ties go below: c scores 50 like a but is ranked after it, and b's 70 moves above both.
TEST_F(HighScoreTest, NewScoresGoBelowEveryEqualOrHigherOne) {
    HighScore_Add("a", 50);
    HighScore_Add("b", 70);
    HighScore_Add("c", 50);
    std::vector<Place> expected = Fresh();
    expected[0] = {"b", 70};
    expected[1] = {"a", 50};
    expected[2] = {"c", 50};
    EXPECT_EQ(Table(), expected);
    EXPECT_TRUE(HighScore_Changed());
}

// The lowest fresh entry scores 0, so an equal score (0) and a lower one (-5) are both rejected
// and the flag stays clear.
TEST_F(HighScoreTest, ScoresNotAboveTheLowestChangeNothing) {
    for (int32_t score : {0, -5}) {
        HighScore_Add("low", score);
        EXPECT_EQ(Table(), Fresh()) << score;
        EXPECT_FALSE(HighScore_Changed()) << score;
    }
}

TEST_F(HighScoreTest, AFullTablePushesItsLowestEntryOut) {
    // Ten adds fill every place, ranked p10 (100) down to p1 (10).
    for (int32_t i = 1; i <= 10; ++i) HighScore_Add(("p" + std::to_string(i)).c_str(), i * 10);
    HighScore_Add("low", 5);
    EXPECT_EQ(Table().back(), (Place{"p1", 10})) << "5 is below every entry";
    // 55 falls between p6 (60) and p5 (50), so it takes index 5. The four lower entries shift down
    // and p1, the lowest, is pushed out.
    HighScore_Add("mid", 55);
    const std::vector<Place> t = Table();
    EXPECT_EQ(t[0], (Place{"p10", 100}));
    EXPECT_EQ(t[5], (Place{"mid", 55}));
    EXPECT_EQ(t[9], (Place{"p2", 20})) << "p1 dropped out";
}

TEST_F(HighScoreTest, AddingTheNameOfAnEntryThatMovesKeepsItsText) {
    HighScore_Add("first", 10);
    // The name pointer points into the table's own row 1, which moves down when the new 20 is
    // inserted above it. Both rows must still read "first".
    HighScore_Add(HighScore_Name(1), 20);
    EXPECT_EQ(Table()[0], (Place{"first", 20}));
    EXPECT_EQ(Table()[1], (Place{"first", 10}));
}

// Clear refills the table but leaves the flag as the previous save left it. Deleting the file and
// saving again then proves that nothing is written.
TEST_F(HighScoreTest, ClearRefillsWithoutMarkingTheTableChanged) {
    HighScore_Add("a", 10);
    HighScore_Save();
    HighScore_Clear();
    EXPECT_EQ(Table(), Fresh());
    EXPECT_FALSE(HighScore_Changed());
    LoadSave_DeleteSaveFile("hiscore.dat");
    HighScore_Save();
    EXPECT_EQ(ReadSaved(), "<missing>") << "an unchanged table is not written";
}

TEST_F(HighScoreTest, SaveWritesTheFileLayout) {
    HighScore_Clear();
    HighScore_Add("Alice", 300);  // 5 bytes: three bytes of padding
    HighScore_Add("Bobo", 200);   // 4 bytes: no padding
    HighScore_Add(nullptr, 100);  // no name: length 0 and score 0
    HighScore_Save();
    EXPECT_FALSE(HighScore_Changed());
    // Alice: 4 + 5 = 9 bytes, padded to 12, then 300. Bobo: 4 + 4 = 8 bytes, no padding. The
    // nameless row is two zero words.
    std::string entries = U32(5) + "Alice" + "\xF0\xF0\xF0" + U32(300) + U32(4) + "Bobo" + U32(200) + U32(0) + U32(0);
    // The seven untouched places each carry the 8-byte default text, which needs no padding.
    for (int i = 0; i < 7; ++i) entries += U32(8) + "<nobody>" + U32(0);
    const std::string expected = "HISC" + U32(static_cast<uint32_t>(8 + entries.size())) + entries;
    EXPECT_EQ(ReadSaved(), expected);
}

// A 256-byte name must round-trip, since only names above 256 bytes stop reading. Clearing and
// adding "other" between save and load proves that the load replaces the table.
TEST_F(HighScoreTest, SavedTableLoadsBack) {
    HighScore_Add("Alice", 300);
    HighScore_Add("", 200);
    HighScore_Add(std::string(256, 'n').c_str(), 100);
    std::vector<Place> saved = Table();
    HighScore_Save();
    HighScore_Clear();
    HighScore_Add("other", 1);
    HighScore_Load();
    saved[1].name = "(none)";  // an empty name is stored as length 0: no name
    EXPECT_EQ(Table(), saved);
    EXPECT_FALSE(HighScore_Changed()) << "a load clears the changed flag";
}

TEST_F(HighScoreTest, LoadReadsNamelessEntriesAsNoName) {
    // A zero length word is followed directly by the score word, with no name bytes or padding.
    std::string entries = Entry("x", 9) + U32(0) + U32(7);
    for (int i = 0; i < 8; ++i) entries += Entry("y", 1);
    LoadImage(FileImage(entries));
    EXPECT_EQ(Table()[0], (Place{"x", 9}));
    EXPECT_EQ(Table()[1], (Place{"(none)", 7}));
}

// For each of these images the load changes nothing: row 1 keeps "kept" and the flag set by the
// Add stays set. A missing file likewise leaves the fresh table.
TEST_F(HighScoreTest, ForeignOrShortFilesLeaveTheTable) {
    std::string full;
    for (int i = 0; i < 10; ++i) full += Entry("z", 5);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The last case stores a length one byte longer than the bytes actually in the file.
    const Case cases[] = {
        {"empty file", ""},
        {"shorter than the header", "HIS"},
        {"other magic", "HISX" + U32(8 + static_cast<uint32_t>(full.size())) + full},
        {"stored length above the bytes read", FileImage(full, 9 + static_cast<int64_t>(full.size()))},
    };
    for (const Case& c : cases) {
        HighScore_Clear();
        HighScore_Add("kept", 42);
        LoadImage(c.bytes);
        EXPECT_EQ(Table()[0], (Place{"kept", 42})) << c.what;
        EXPECT_TRUE(HighScore_Changed()) << c.what;
    }
    HighScore_Clear();
    LoadSave_DeleteSaveFile("hiscore.dat");
    HighScore_Load();
    EXPECT_EQ(Table(), Fresh()) << "no file";
}

// Reading stops at the first bad entry. Places read before it take the file's values, and the
// remaining places keep what the table held before the load.
TEST_F(HighScoreTest, ReadingStopsAtALongNameOrAnEntryPastTheData) {
    struct Case {
        const char* what;
        std::string bytes;
        int readPlaces;  // places taken from the file; the rest keep "old"
    };
    const std::string two = Entry("a", 3) + Entry("b", 2);
    // 257 is one above the name limit; 260 name bytes fill the stated length plus three bytes of
    // padding.
    const std::string longName = U32(257) + std::string(260, 'L') + U32(1);
    // Second case: the third entry is 12 bytes, so a stored length 6 bytes past the first two ends
    // inside it. The fifth case's length word is negative when read as a signed 32-bit value.
    const Case cases[] = {
        {"name above 256 bytes", FileImage(two + longName + Entry("c", 1)), 2},
        {"stored length ends inside the third entry", FileImage(two + Entry("c", 1), 8 + two.size() + 6), 2},
        {"file ends inside a name", FileImage(two + U32(40) + "short"), 2},
        {"file ends before a score", FileImage(two + U32(1) + "c\xF0\xF0"), 2},
        {"length word negative", FileImage(two + U32(0xFFFFFFF0u) + U32(0)), 2},
        {"only the header", FileImage(""), 0},
    };
    for (const Case& c : cases) {
        HighScore_Clear();
        for (int i = 0; i < 10; ++i) HighScore_Add("old", 100);
        LoadImage(c.bytes);
        const std::vector<Place> t = Table();
        // The two good entries are checked only in the cases that read them; the "only the header"
        // case reads none.
        if (c.readPlaces == 2) {
            EXPECT_EQ(t[0], (Place{"a", 3})) << c.what;
            EXPECT_EQ(t[1], (Place{"b", 2})) << c.what;
        }
        for (int p = c.readPlaces; p < 10; ++p) EXPECT_EQ(t[p], (Place{"old", 100})) << c.what << " place " << p + 1;
    }
}

// AddCurrent uses g_RunState.score under the name "DEFAULT" and clears held keys. A Real score of
// 80.7 is stored as 80.
TEST_F(HighScoreTest, BuiltinsFillAndQueryTheTable) {
    ScriptValue r = Call(F_HighscoreAdd, {Str("Zed"), ScriptValue::Real(80.7)});
    g_RunState.score = 120;
    {
        InputStepState step = IO_StepState();
        step.keyHeld[65] = 1;
        IO_SetStepState(step);
    }
    r = Call(F_HighscoreAddCurrent, {});
    EXPECT_EQ(IO_StepState().keyHeld[65], 0) << "input cleared";
    EXPECT_EQ(Table()[0], (Place{"DEFAULT", 120}));
    EXPECT_EQ(Table()[1], (Place{"Zed", 80})) << "scores are taken as integers";
    // The score is reset so later tests do not see this run's value.
    g_RunState.score = 0;

    struct Case {
        int32_t place;
        double value;
        const char* name;
    };
    HighScore_Add(nullptr, 10);
    // Place 3 is nameless and reads as "". Places 0, 11 and -1 lie outside 1..10 and return 0 and
    // "".
    for (const Case& c : {Case{1, 120, "DEFAULT"}, Case{2, 80, "Zed"}, Case{3, 10, ""}, Case{4, 0, "<nobody>"},
                          Case{0, 0, ""}, Case{11, 0, ""}, Case{-1, 0, ""}}) {
        r = Call(F_HighscoreValue, {ScriptValue::Real(c.place)});
        ASSERT_TRUE(r.is(ValueKind::Real));
        EXPECT_EQ(r.real, c.value) << c.place;
        r = Call(F_HighscoreName, {ScriptValue::Real(c.place)});
        ASSERT_TRUE(r.is(ValueKind::String));
        EXPECT_STREQ(ScriptValue_Text(&r), c.name) << c.place;
        ScriptValue_Clear(&r);
    }
    Call(F_HighscoreClear, {});
    EXPECT_EQ(Table(), Fresh());
}

// SetStrings sets the caption, the empty-place name and the close hint, and Clear fills rows with
// the empty-place name. A non-string argument leaves a null caption and makes Clear fill rows with
// the empty text.
TEST_F(HighScoreTest, DisplaySettingsAreKeptAndTheEmptyNameFillsTheTable) {
    HighScoreDisplay& d = HighScore_Display();
    EXPECT_STREQ(d.caption, "Top Ten Players");
    EXPECT_STREQ(d.emptyName, "<nobody>");
    EXPECT_STREQ(d.closeHint, "press <Escape> to close");
    EXPECT_STREQ(d.fontName, "Times New Roman");

    Call(F_HighscoreSetStrings, {Str("Best"), Str("---"), Str("bye")});
    EXPECT_STREQ(d.caption, "Best");
    EXPECT_STREQ(d.closeHint, "bye");
    HighScore_Clear();
    EXPECT_EQ(Table()[0], (Place{"---", 0}));
    Call(F_HighscoreSetStrings, {ScriptValue::Real(1), ScriptValue::Real(2), Str("x")});
    EXPECT_EQ(d.caption, nullptr) << "a value that is not a string gives no text";
    HighScore_Clear();
    EXPECT_EQ(Table()[0], (Place{"", 0})) << "no empty-place name: the empty text";

    Call(F_HighscoreSetFont, {ScriptValue::Real(3), ScriptValue::Real(20), ScriptValue::Real(0)});
    EXPECT_STREQ(d.fontName, "Times New Roman") << "a font name that is not a string changes nothing";
    Call(F_HighscoreSetFont, {Str("Sans"), ScriptValue::Real(14), ScriptValue::Real(1)});
    EXPECT_STREQ(d.fontName, "Sans");
    EXPECT_EQ(d.fontSize, 14);
    Call(F_HighscoreSetColors, {ScriptValue::Real(1), ScriptValue::Real(2), ScriptValue::Real(3)});
    {
        InputStepState step = IO_StepState();
        step.keyHeld[10] = 1;
        IO_SetStepState(step);
    }
    // ShowExt clears held keys and overwrites the display: background 4, border on, colours[1] and
    // colours[2] set to 5 and 6, and font Mono at size 9.
    Call(F_HighscoreShowExt, {ScriptValue::Real(1), ScriptValue::Real(4), ScriptValue::Real(1), ScriptValue::Real(5),
                              ScriptValue::Real(6), Str("Mono"), ScriptValue::Real(9)});
    EXPECT_EQ(IO_StepState().keyHeld[10], 0);
    EXPECT_EQ(d.background, 4);
    EXPECT_TRUE(d.border);
    EXPECT_EQ(d.colours[0], 1);
    EXPECT_EQ(d.colours[1], 5);
    EXPECT_EQ(d.colours[2], 6);
    EXPECT_STREQ(d.fontName, "Mono");
    EXPECT_EQ(d.fontSize, 9);

    // Back to the start texts for the other tests.
    Call(F_HighscoreSetStrings, {Str("Top Ten Players"), Str("<nobody>"), Str("press <Escape> to close")});
    // The font name is restored directly, since SetFont would also need a size and a third
    // argument.
    HighScore_SetDisplayText(&d.fontName, "Times New Roman");
}

// Record of each draw callback, so the draw test can check the text and position of every call.
struct DrawnText {
    std::string text;
    float x, y;
};
std::vector<DrawnText> g_Drawn;
void RecordDraw(const char* text, float x, float y) { g_Drawn.push_back({text, x, y}); }
// Fixed 6 units per character, so right alignment can be computed: "1234" is 24 wide.
float TextWidth(const char* text) { return 6.0f * static_cast<float>(std::string(text).size()); }

// The row step is (y2 - y1) / 10 in integer arithmetic: 95 / 10 = 9 gives 0, 9, …, 81, and equal y
// values give a step of 0. Each place draws its name first and then its score.
TEST_F(HighScoreTest, DrawPutsTenRowsOnIntegerSteps) {
    HighScore_Add("Ann", 1234);
    struct Case {
        int32_t y1, y2;
        std::vector<float> rows;
    };
    for (const Case& c : {Case{0, 95, {0, 9, 18, 27, 36, 45, 54, 63, 72, 81}},
                          Case{100, 5, {100, 91, 82, 73, 64, 55, 46, 37, 28, 19}},  // -95 / 10 = -9
                          Case{7, 7, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7}}}) {
        g_Drawn.clear();
        HighScore_Draw(10, c.y1, 200, c.y2, RecordDraw, TextWidth);
        ASSERT_EQ(g_Drawn.size(), 20u);
        for (int p = 0; p < 10; ++p) {
            const DrawnText& name = g_Drawn[2 * p];
            const DrawnText& score = g_Drawn[2 * p + 1];
            EXPECT_EQ(name.x, 10.0f);
            EXPECT_EQ(name.y, c.rows[p]) << "y1 " << c.y1 << " place " << p + 1;
            EXPECT_EQ(score.y, c.rows[p]);
        }
    }
    EXPECT_EQ(g_Drawn[0].text, "Ann");
    EXPECT_EQ(g_Drawn[1].text, "1234");
    // The score is right-aligned: x = 200 - 24 = 176.
    EXPECT_EQ(g_Drawn[1].x, 200.0f - 24.0f) << "the score ends at x2";
    EXPECT_EQ(g_Drawn[2].text, "<nobody>");
    EXPECT_EQ(g_Drawn[3].text, "0");
}

TEST_F(HighScoreTest, BuiltinsRegisterInTheirFamilyOrder) {
    // Clearing the registry first makes the service's builtins take indices 0..12, so the order
    // can be checked by index.
    Function_FreeAll();
    HighScore_RegisterBuiltins();
    const char* names[] = {"highscore_show",     "highscore_set_background", "highscore_set_border",
                           "highscore_set_font", "highscore_set_strings",    "highscore_set_colors",
                           "highscore_show_ext", "highscore_clear",          "highscore_add",
                           "highscore_add_current", "highscore_value",       "highscore_name",
                           "draw_highscore"};
    const int32_t counts[] = {1, 1, 1, 3, 3, 3, 7, 0, 2, 0, 1, 1, 4};
    ASSERT_EQ(Function_Count(), 13);
    for (int32_t i = 0; i < 13; ++i) {
        BuiltinEntry* entry = nullptr;
        Function_GetEntry(i, &entry, nullptr, nullptr);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, names[i]);
        EXPECT_EQ(entry->argumentCount, counts[i]) << names[i];
    }
    Function_FreeAll();
}

}  // namespace

// Shut-down saves a changed table; the tests' reset of every area forgets it
// without touching the save area.
TEST_F(HighScoreTest, ShutDownSavesTheTableButTheTestResetWritesNothing) {
    HighScore_Add("kept", 10);
    Lifecycle_ResetAll();
    EXPECT_EQ(ReadSaved(), "<missing>");

    HighScore_Init();
    HighScore_Add("kept", 10);
    // Finalising writes the file because the Add above marked the table changed.
    Lifecycle_FinaliseAll();
    EXPECT_NE(ReadSaved(), "<missing>");
}

}  // namespace services_high_score_test
