/*
 * Tests IniFile, the parser and writer behind the INI builtins, both on its own and with files in
 * a save area. Parsing keeps sections and keys so that a later duplicate is the one lookups find.
 * Serialise writes the document back with quoted values and CR LF line ends, in an order that lets
 * a fresh parse find the same winners. Writes and deletions mark the document dirty, and a
 * file-backed Serialise writes the file only when it is dirty. The IniFileFiles fixture points
 * HOME at a temporary folder so the save area lives there.
 */
#include "engine/data/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <cstring>
#include <string>

#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "tests/engine_fixture.h"

namespace data_ini_file_test {

namespace {

// Serialise reports the length through the out pointer, and the string is built from that length
// rather than from strlen. The buffer belongs to the caller and is freed with MemoryManager::Free.
std::string Serialised(IniFile& ini) {
    int32_t length = -1;
    char* text = ini.Serialise(&length);
    std::string s(text, static_cast<size_t>(length));
    MemoryManager::Free(text);
    return s;
}

// Keeps a missing key (nullopt) apart from one stored with an empty value (""), a difference
// several parse cases depend on.
std::optional<std::string> Value(const IniFile& ini, const char* section, const char* key) {
    const IniKey* k = ini.FindKey(section, key);
    if (!k) return std::nullopt;
    return std::string(k->value);
}

// One parse expectation: the text, the section and key to look up, and the expected value, or
// nullopt when the key must not exist.
struct ParseCase {
    const char* what;
    const char* text;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

// Each case parses into a fresh IniFile so nothing carries over. A ';' or '#' cuts an unquoted
// value along with the blanks before it, and a quoted value keeps blanks and comment signs but
// drops whatever follows its closing quote. A key whose '=' is followed only by a line end or a
// comment is not stored, while '=' at the very end of the text stores "". CR, LF and CR LF all end
// lines, and a line without '=' becomes part of the next key's name, line break included.
TEST(IniFileParse, ReadsValuesAsWritten) {
    const ParseCase cases[] = {
        {"plain key", "[s]\nk=v\n", "s", "k", "v"},
        {"later duplicate section wins", "[a]\nk=1\n[a]\nk=2\n", "a", "k", "2"},
        {"later duplicate key wins", "[s]\nk=1\nk=2\n", "s", "k", "2"},
        {"name and value trimmed, comment cut", "[s]\nk = value here   ; note\n", "s", "k", "value here"},
        {"hash comment cuts the value", "[s]\nk=abc#def\n", "s", "k", "abc"},
        {"tab before comment trimmed", "[s]\nk=abc\t;x\n", "s", "k", "abc"},
        {"double quotes keep blanks and ';'", "[s]\nk = \"  a ; b  \" ignored\n", "s", "k", "  a ; b  "},
        {"single quotes", "[s]\nk='x # y'\n", "s", "k", "x # y"},
        {"unclosed quote runs to the line end", "[s]\nk=\"abc\nj=1\n", "s", "k", "abc"},
        {"line after an unclosed quote still read", "[s]\nk=\"abc\nj=1\n", "s", "j", "1"},
        {"nothing after '=' on its line: not stored", "[s]\nk=\nj=1\n", "s", "k", std::nullopt},
        {"dropped key does not eat the next", "[s]\nk=\nj=1\n", "s", "j", "1"},
        {"comment after '=': not stored", "[s]\nk= ; c\nj=1\n", "s", "k", std::nullopt},
        {"'=' at the very end: empty value", "[s]\nk=", "s", "k", ""},
        {"comment line then key, LF", "[s]\n; a comment\nkey=1\n", "s", "key", "1"},
        {"comment line then key, CR LF", "[s]\r\n# a comment\r\nkey=1\r\n", "s", "key", "1"},
        {"comment line then key, CR", "[s]\r; a comment\rkey=1\r", "s", "key", "1"},
        {"CR line ends separate keys", "[s]\rk=1\rj=2\r", "s", "k", "1"},
        {"CR after '=' drops the key", "[s]\rk=\rj=2\r", "s", "k", std::nullopt},
        {"CR LF value has no CR", "[s]\r\nk=v\r\n", "s", "k", "v"},
        {"byte-order mark ignored", "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "v"},
        {"text before the first section ignored", "x=1\n[s]\ny=2\n", "s", "y", "2"},
        {"a line without '=' joins the next name", "[s]\nfoo\nbar=1\n", "s", "foo\nbar", "1"},
        {"section names are not trimmed", "[ s ]\nk=1\n", " s ", "k", "1"},
        {"section names are case-sensitive", "[A]\nk=1\n", "a", "k", std::nullopt},
        {"key names are case-sensitive", "[s]\nK=1\n", "s", "k", std::nullopt},
        {"unterminated header keeps what was read", "[s]\nk=1\n[t\nz=3\n", "s", "k", "1"},
        {"keys in the second of two sections", "[s]\nk=1\n[t]\nk=2\n", "t", "k", "2"},
    };
    for (const ParseCase& c : cases) {
        IniFile ini;
        ini.OpenFromString(c.text);
        EXPECT_EQ(Value(ini, c.section, c.key), c.expected) << c.what;
    }
}

// With two sections named a, the keys of the earlier one cannot be reached, so only_first is not
// found.
TEST(IniFileParse, OnlyTheFirstSectionOfANameIsSearched) {
    IniFile ini;
    ini.OpenFromString("[a]\nonly_first=1\n[a]\nk=2\n");
    // The section added last (the second in the text) is the one found.
    EXPECT_EQ(Value(ini, "a", "k"), "2");
    EXPECT_EQ(Value(ini, "a", "only_first"), std::nullopt);
}

// Without a complete section header nothing is kept. Keys before any section, a commented header
// and an unterminated "[" all leave Sections null and serialise to the empty text.
TEST(IniFileParse, TextWithoutSectionsGivesAnEmptyDocument) {
    for (const char* text : {"", "k=1\nj=2", "   \n;[s]\n", "[unterminated"}) {
        IniFile ini;
        ini.OpenFromString(text);
        EXPECT_EQ(ini.Sections(), nullptr) << text;
        EXPECT_EQ(Serialised(ini), "") << text;
    }
}

// ReadInt and ReadFloat take the leading number after blanks, so "  42abc" gives 42 and "abc"
// gives 0 rather than the default. The default is used only when the section or key is missing,
// and ReadString hands back the default, null included.
TEST(IniFileParse, TypedReadsAndDefaults) {
    IniFile ini;
    ini.OpenFromString("[n]\ni=  42abc\nneg=-7\nnone=abc\nf=2.5x\n");
    EXPECT_EQ(ini.ReadInt("n", "i", -1), 42);
    EXPECT_EQ(ini.ReadInt("n", "neg", -1), -7);
    EXPECT_EQ(ini.ReadInt("n", "none", -1), 0);
    EXPECT_EQ(ini.ReadInt("n", "missing", -1), -1);
    EXPECT_EQ(ini.ReadInt("missing", "i", 9), 9);
    EXPECT_FLOAT_EQ(ini.ReadFloat("n", "f", 0.0f), 2.5f);
    EXPECT_FLOAT_EQ(ini.ReadFloat("n", "missing", 1.5f), 1.5f);
    EXPECT_STREQ(ini.ReadString("n", "neg", "d"), "-7");
    EXPECT_STREQ(ini.ReadString("n", "missing", "d"), "d");
    EXPECT_EQ(ini.ReadString("n", "missing", nullptr), nullptr);
}

// Every prefix and many corruptions of a document full of edge cases must
// parse without faults (the sanitizer build checks the reads).
TEST(IniFileParse, MalformedInputNeverFaults) {
    // The document mixes a byte-order mark, both quote kinds, an unclosed quote, CR-only lines,
    // empty names and headers, and a trailing open header, so the prefixes end inside many
    // different constructs.
    const std::string doc =
        "\xEF\xBB\xBF; head\r\n[a]\r\nk = \"q ; x\" rest\r\nj='open\n# c\n[b]\rm=\r n=1\r\nno equals here\n"
        "[c\n]=v\n[]\n=\n[d]\nx = y ;\nz=\"\"\n[e";
    // Every length from 0 to the full size is parsed and serialised, so each cut point is tried
    // once.
    for (size_t n = 0; n <= doc.size(); ++n) {
        IniFile ini;
        ini.OpenFromString(doc.substr(0, n).c_str());
        MemoryManager::Free(ini.Serialise());
    }
    // The fixed seed makes the 300 corrupted variants the same on every run. Each variant gets 8
    // single-byte replacements drawn from the characters the parser treats specially, plus two
    // plain letters.
    std::mt19937 rng(1234);
    const char alphabet[] = "[]=;#\"' \t\r\nab\xEF\xBB\xBF";
    for (int round = 0; round < 300; ++round) {
        std::string text = doc;
        for (int edits = 0; edits < 8; ++edits) {
            size_t at = rng() % text.size();
            // sizeof alphabet - 1 leaves out the array's closing '\0', so no edit can shorten the
            // text that c_str hands to the parser.
            text[at] = alphabet[rng() % (sizeof alphabet - 1)];
        }
        IniFile ini;
        ini.OpenFromString(text.c_str());
        MemoryManager::Free(ini.Serialise());
    }
}

// Two writes to one section serialise y before x, the newer first. SerialisedLength must equal the
// length of that text, 5 + 7 + 7 = 19 bytes.
TEST(IniFileWrite, SerialisesNewestFirstWithQuotesAndCrLf) {
    IniFile ini;
    EXPECT_TRUE(ini.WriteString("s", "x", "1"));
    EXPECT_TRUE(ini.WriteString("s", "y", "2"));
    EXPECT_EQ(Serialised(ini), "[s]\r\ny=\"2\"\r\nx=\"1\"\r\n");
    EXPECT_EQ(ini.SerialisedLength(), static_cast<int32_t>(Serialised(ini).size()));
}

// WriteString replaces the value of the key that lookups find, the later k=2, rather than adding a
// new key. Each later cycle parses and serialises again, and the values found must stay 3, o and
// b.
TEST(IniFileWrite, RoundTripReversesOrderAndKeepsTheWinnerOfDuplicates) {
    IniFile ini;
    ini.OpenFromString("[s]\nk=1\nk=2\nother=o\n[t]\na=b\n");
    ASSERT_TRUE(ini.WriteString("s", "k", "3"));
    // The later line's key was replaced; the earlier one is written too, and
    // of the two the one that lookups find is written last, where a reader
    // takes it from.
    EXPECT_EQ(Serialised(ini), "[t]\r\na=\"b\"\r\n[s]\r\nother=\"o\"\r\nk=\"1\"\r\nk=\"3\"\r\n");

    std::string text = Serialised(ini);
    for (int cycle = 0; cycle < 3; ++cycle) {
        IniFile again;
        again.OpenFromString(text.c_str());
        EXPECT_EQ(Value(again, "s", "k"), "3") << cycle;
        EXPECT_EQ(Value(again, "s", "other"), "o") << cycle;
        EXPECT_EQ(Value(again, "t", "a"), "b") << cycle;
        text = Serialised(again);
    }
}

// Section a appears twice, and through four parse-and-serialise cycles k=2 must stay a's value and
// only=x must stay hidden, whatever order the writer gives the sections.
TEST(IniFileWrite, DuplicateSectionsKeepTheirWinnerAcrossCycles) {
    std::string text = "[a]\nk=1\nonly=x\n[b]\nj=2\n[a]\nk=2\n";
    for (int cycle = 0; cycle < 4; ++cycle) {
        IniFile ini;
        ini.OpenFromString(text.c_str());
        EXPECT_EQ(Value(ini, "a", "k"), "2") << cycle;
        EXPECT_EQ(Value(ini, "a", "only"), std::nullopt) << cycle;
        EXPECT_EQ(Value(ini, "b", "j"), "2") << cycle;
        text = Serialised(ini);
    }
}

// Values that the plain double-quoted form cannot hold come back unchanged,
// and the keys written after them are not disturbed.
TEST(IniFileWrite, ValuesWithQuotesAndLineBreaksRoundTrip) {
    // Covers values with both quote kinds, line breaks, backslashes, edge blanks and comment
    // signs, ending with an empty value.
    const char* values[] = {
        "say \"hi\"", "it's", "both ' and \"", "line1\nline2", "cr\rlf\r\n", "\\\"", "back\\slash\\",
        "\\n is not a break", "\"", "\n", "  padded  ", "; not a comment", "ends with \\", "",
    };
    IniFile ini;
    int i = 0;
    // Each value goes under its own key k0, k1 and so on in section s, followed by after and a
    // second section, so a value spilling into the next line would corrupt a neighbour.
    for (const char* v : values) ini.WriteString("s", ("k" + std::to_string(i++)).c_str(), v);
    ini.WriteString("s", "after", "tail");
    ini.WriteString("t", "x", "y");
    int32_t length = 0;
    // The reported length must equal both SerialisedLength and strlen, so no value may put a '\0'
    // into the text.
    char* raw = ini.Serialise(&length);
    EXPECT_EQ(length, ini.SerialisedLength());
    EXPECT_EQ(std::strlen(raw), static_cast<size_t>(length));
    std::string text(raw);
    MemoryManager::Free(raw);

    IniFile back;
    back.OpenFromString(text.c_str());
    i = 0;
    for (const char* v : values) EXPECT_EQ(Value(back, "s", ("k" + std::to_string(i++)).c_str()), v) << text;
    EXPECT_EQ(Value(back, "s", "after"), "tail");
    EXPECT_EQ(Value(back, "t", "x"), "y");
}

// The writer picks a form for each value. Double quotes are the default, and single quotes are
// used when the value holds a double quote. A line break, or both quote kinds, selects an escaped
// form that opens with a backslash before the quote and writes a break as \n, a quote as \" and a
// backslash as \\.
TEST(IniFileWrite, QuotedFormsOnTheWire) {
    const struct {
        const char* value;
        const char* line;
    } cases[] = {
        {"plain", "k=\"plain\"\r\n"},
        {"a\"b", "k='a\"b'\r\n"},
        {"a'b", "k=\"a'b\"\r\n"},
        {"a\nb", "k=\\\"a\\nb\"\r\n"},
        {"'\"\\", "k=\\\"'\\\"\\\\\"\r\n"},
    };
    for (const auto& c : cases) {
        IniFile ini;
        ini.WriteString("s", "k", c.value);
        EXPECT_EQ(Serialised(ini), std::string("[s]\r\n") + c.line) << c.value;
    }
}

// A null value is stored as empty, so both keys serialise as two quotes and read back as "". n
// comes first because it is newer.
TEST(IniFileWrite, EmptyAndNullValuesWriteTwoQuotesAndReadBackEmpty) {
    IniFile ini;
    ini.WriteString("s", "e", "");
    ini.WriteString("s", "n", nullptr);
    EXPECT_EQ(Serialised(ini), "[s]\r\nn=\"\"\r\ne=\"\"\r\n");
    IniFile back;
    back.OpenFromString(Serialised(ini).c_str());
    EXPECT_EQ(Value(back, "s", "e"), "");
    EXPECT_EQ(Value(back, "s", "n"), "");
}

// A null section or key makes WriteString return false, and nothing is created, not even the
// section.
TEST(IniFileWrite, NullSectionOrKeyIsRefused) {
    IniFile ini;
    EXPECT_FALSE(ini.WriteString(nullptr, "k", "v"));
    EXPECT_FALSE(ini.WriteString("s", nullptr, "v"));
    EXPECT_EQ(ini.Sections(), nullptr);
}

// Deleting something absent returns false and leaves the document clean. A successful delete marks
// it dirty, which is what makes a file-backed Serialise write it.
TEST(IniFileWrite, DeleteKeyAndSection) {
    IniFile ini;
    ini.OpenFromString("[s]\nk=1\nj=2\n[t]\nx=1\n");
    EXPECT_FALSE(ini.IsDirty());
    EXPECT_FALSE(ini.DeleteKey("s", "missing"));
    EXPECT_FALSE(ini.DeleteKey("missing", "k"));
    EXPECT_FALSE(ini.DeleteSection("missing"));
    EXPECT_FALSE(ini.IsDirty());

    EXPECT_TRUE(ini.DeleteKey("s", "k"));
    EXPECT_TRUE(ini.IsDirty());
    EXPECT_EQ(Value(ini, "s", "k"), std::nullopt);
    EXPECT_EQ(Value(ini, "s", "j"), "2");
    EXPECT_TRUE(ini.DeleteSection("t"));
    EXPECT_EQ(ini.FindSection("t"), nullptr);
    EXPECT_EQ(Serialised(ini), "[s]\r\nj=\"2\"\r\n");
}

// String_AssignTrimmed sets the target to the text with blanks, tabs, CR and LF removed from both
// ends. Text that is all blanks gives "", and null sets the target to null.
TEST(IniFileString, AssignTrimmed) {
    char* target = nullptr;
    String_AssignTrimmed(&target, " \t a b \r\n");
    EXPECT_STREQ(target, "a b");
    String_AssignTrimmed(&target, "   ");
    EXPECT_STREQ(target, "");
    String_AssignTrimmed(&target, nullptr);
    EXPECT_EQ(target, nullptr);
}

// Files live in a save area under a temporary HOME.
class IniFileFiles : public EngineTest {
protected:
    // Makes a temporary HOME and resets the save directory under the project name "initest", so
    // save files land beneath HOME/.config/initest.
    void SetUp() override {
        EngineTest::SetUp();
        const char* base = std::getenv("RUNNER_TEST_TMP");
        std::string pattern = std::string(base ? base : "/tmp") + "/ini_XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so it gets a writable, NUL-terminated copy of the
        // pattern.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        home_ = buf.data();
        const char* old = std::getenv("HOME");
        if (old) oldHome_ = old;
        setenv("HOME", home_.c_str(), 1);
        LoadSave_SetProjectName("initest");
        LoadSave_ResetSaveDirectory();
    }
    // HOME is restored only if it was set before, and the temporary folder is removed after the
    // base TearDown.
    void TearDown() override {
        if (oldHome_) setenv("HOME", oldHome_->c_str(), 1);
        EngineTest::TearDown();
        std::string cmd = "rm -rf '" + home_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Spelled with the doubled '/' that the save directory ends in, followed by the name.
    std::string SavePath(const char* name) { return home_ + "/.config/initest//" + name; }
    bool Exists(const char* name) {
        struct stat st;
        return stat(SavePath(name).c_str(), &st) == 0;
    }
    std::string Read(const char* name) {
        std::ifstream in(SavePath(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Writes through the save-area API rather than the file system, so the file lands where
    // IniFile will look for it.
    void Write(const char* name, const std::string& text) {
        ASSERT_TRUE(LoadSave_WriteSaveFile(name, text.data(), static_cast<int32_t>(text.size())));
    }

    std::string home_;
    std::optional<std::string> oldHome_;
};

// Open on a missing file gives an empty, clean document. Serialise writes nothing until a change
// makes the document dirty; then it writes the file and clears the dirty mark.
TEST_F(IniFileFiles, MissingFileIsCreatedByTheFirstFlush) {
    IniFile ini;
    ini.Open("settings.ini");
    EXPECT_EQ(ini.Sections(), nullptr);
    EXPECT_STREQ(ini.FileName(), "settings.ini");
    MemoryManager::Free(ini.Serialise());
    EXPECT_FALSE(Exists("settings.ini"));

    ini.WriteString("game", "level", "3");
    MemoryManager::Free(ini.Serialise());
    EXPECT_EQ(Read("settings.ini"), "[game]\r\nlevel=\"3\"\r\n");
    EXPECT_FALSE(ini.IsDirty());
}

// An unchanged document leaves the file byte for byte, because Serialise writes only when dirty.
TEST_F(IniFileFiles, UnchangedDocumentIsNotWrittenBack) {
    Write("keep.ini", "; hand-written\n[a]\nk = 1\n");
    IniFile ini;
    ini.Open("keep.ini");
    EXPECT_EQ(Value(ini, "a", "k"), "1");
    MemoryManager::Free(ini.Serialise());
    EXPECT_EQ(Read("keep.ini"), "; hand-written\n[a]\nk = 1\n");
}

// The flush command writes the file without any Serialise call and returns true.
TEST_F(IniFileFiles, FlushCommandWritesAtOnceAndKeepsTheDocument) {
    IniFile ini;
    ini.Open("save.ini");
    ini.WriteString("p", "score", "10");
    EXPECT_FALSE(Exists("save.ini"));
    EXPECT_TRUE(ini.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_EQ(Read("save.ini"), "[p]\r\nscore=\"10\"\r\n");
    // Other system commands do nothing, and no section of that name appears.
    EXPECT_TRUE(ini.WriteString("SYSTEM_COMMAND", "OTHER", "NOW"));
    EXPECT_EQ(ini.FindSection("SYSTEM_COMMAND"), nullptr);
    EXPECT_EQ(Value(ini, "p", "score"), "10");
}

// Open turns '\\' into '/' and lowers the case of the name, so Config\\Keys.INI lands in
// config/keys.ini, and a second document opened under that name reads it back.
TEST_F(IniFileFiles, NamesMapToTheSaveAreaInLowerCase) {
    IniFile ini;
    ini.Open("Config\\Keys.INI");
    ini.WriteString("k", "up", "38");
    MemoryManager::Free(ini.Serialise());
    EXPECT_EQ(Read("config/keys.ini"), "[k]\r\nup=\"38\"\r\n");

    IniFile back;
    back.Open("config/keys.ini");
    EXPECT_EQ(Value(back, "k", "up"), "38");
}

}  // namespace

}  // namespace data_ini_file_test
