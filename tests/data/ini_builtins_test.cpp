/*
 * Tests the INI builtins, which work on one current document at a time, opened either from a file
 * in the save area or from a string. Reads and writes go to that document, ini_close returns its
 * text and ends it, and opening another document flushes the current one first. A file-backed
 * document is written back only when it has changed, a document from a string never writes, and
 * FileFunctions_Reset drops the document without writing it. Most calls made with no document open
 * report an error and return an undefined value.
 */
#include "engine/data/ini_builtins.h"

#include "engine/foundation/memory_manager.h"
#include "tests/data/file_test_support.h"

namespace data_ini_builtins_test {

namespace {

// Uses FileTest so that ini_open resolves names in the temporary save area.
class IniBuiltins : public FileTest {};

// Fallbacks come back as text. In these cases a whole real is formatted without decimals (5 gives
// "5", -1 gives "-1") and 2.5 gives "2.50".
TEST_F(IniBuiltins, ReadsWithDefaultsAsText) {
    Call("ini_open_from_string", {S("[s]\nk=v\nr=0.25\ncomma=1,5\nneg= -3e2x\n")});
    const struct {
        Val section, key, fallback;
        const char* text;
    } strings[] = {
        {S("s"), S("k"), S("d"), "v"},
        {S("s"), S("missing"), R(5), "5"},
        {S("s"), S("missing"), R(2.5), "2.50"},
        {S("s"), S("missing"), S("x"), "x"},
        {S("nope"), S("k"), R(-1), "-1"},
    };
    for (const auto& c : strings) EXPECT_EQ(Text("ini_read_string", {c.section, c.key, c.fallback}), c.text);

    // ini_read_real takes the leading number of the value: "1,5" stops at the comma and gives 1, "
    // -3e2x" gives -300, and "v" gives 0. Only the missing key falls back to 9.
    const struct {
        const char* key;
        double fallback, expected;
    } reals[] = {{"r", 9, 0.25}, {"comma", 9, 1.0}, {"neg", 9, -300.0}, {"k", 9, 0.0}, {"missing", 9, 9.0}};
    for (const auto& c : reals) EXPECT_DOUBLE_EQ(Num("ini_read_real", {S("s"), S(c.key), R(c.fallback)}), c.expected) << c.key;

    // Key and section names are matched case-sensitively.
    EXPECT_EQ(Num("ini_key_exists", {S("s"), S("k")}), 1.0);
    EXPECT_EQ(Num("ini_key_exists", {S("s"), S("K")}), 0.0);
    EXPECT_EQ(Num("ini_section_exists", {S("s")}), 1.0);
    EXPECT_EQ(Num("ini_section_exists", {S("S")}), 0.0);
    EXPECT_EQ(LastError(), "");
}

// ini_write_real stores fixed text with six decimals, so 1e20 is written out in full.
// ini_write_string turns the real 3 into "3", and real section and key names become "7" and "8".
// ini_close lists the newest section and key first, with each value quoted and each line ended by
// CR LF.
TEST_F(IniBuiltins, WriteRealTextAndReadBack) {
    Call("ini_open_from_string", {S("")});
    Call("ini_write_real", {S("s"), S("half"), R(0.5)});
    Call("ini_write_real", {S("s"), S("big"), R(1e20)});
    Call("ini_write_string", {S("s"), S("n"), R(3)});
    Call("ini_write_string", {R(7), R(8), S("numbers as names")});
    EXPECT_DOUBLE_EQ(Num("ini_read_real", {S("s"), S("half"), R(0)}), 0.5);
    EXPECT_EQ(Text("ini_close", {}),
              "[7]\r\n8=\"numbers as names\"\r\n[s]\r\nn=\"3\"\r\nbig=\"100000000000000000000.000000\"\r\n"
              "half=\"0.500000\"\r\n");
}

// Deleting a key in a section that does not exist is ignored, and after the deletions only y in
// [a] remains.
TEST_F(IniBuiltins, DeleteKeysAndSections) {
    Call("ini_open_from_string", {S("[a]\nx=1\ny=2\n[b]\nz=3\n")});
    Call("ini_key_delete", {S("a"), S("x")});
    Call("ini_section_delete", {S("b")});
    Call("ini_key_delete", {S("missing"), S("x")});
    EXPECT_EQ(Text("ini_close", {}), "[a]\r\ny=\"2\"\r\n");
}

// Reads, writes and changes each report their own message. ini_read_real differs from the rest by
// returning its fallback, and the direct Ini_ReadReal does the same.
TEST_F(IniBuiltins, WithoutADocumentEachFamilyReportsItsMessage) {
    const struct {
        const char* builtin;
        std::initializer_list<Val> args;
        const char* message;
    } cases[] = {
        {"ini_read_string", {S("s"), S("k"), S("d")}, "Trying to read from undefined INI file"},
        {"ini_key_exists", {S("s"), S("k")}, "Trying to read from undefined INI file"},
        {"ini_section_exists", {S("s")}, "Trying to read from undefined INI file"},
        {"ini_write_string", {S("s"), S("k"), S("v")}, "Trying to write to undefined INI file"},
        {"ini_write_real", {S("s"), S("k"), R(1)}, "Trying to write to undefined INI file"},
        {"ini_key_delete", {S("s"), S("k")}, "Trying to change undefined INI file"},
        {"ini_section_delete", {S("s")}, "Trying to change undefined INI file"},
    };
    for (const auto& c : cases) {
        ClearErrors();
        Val r = Call(c.builtin, c.args);
        EXPECT_NE(LastError().find(c.message), std::string::npos) << c.builtin << ": " << LastError();
        EXPECT_TRUE(r.undefined()) << c.builtin;
    }
    ClearErrors();
    EXPECT_EQ(Num("ini_read_real", {S("s"), S("k"), R(4.5)}), 4.5);
    EXPECT_NE(LastError().find("Trying to read from undefined INI file"), std::string::npos);
    EXPECT_DOUBLE_EQ(Ini_ReadReal("s", "k", 7.0), 7.0);

    // Closing with nothing open gives the empty string and reports nothing.
    ClearErrors();
    Val closed = Call("ini_close", {});
    EXPECT_EQ(closed.kind(), ValueKind::String);
    EXPECT_EQ(closed.text(), "");
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(Ini_Close(), nullptr);
}

// Opening and closing without a change leaves the hand-written file as it was, comment and spacing
// included, although ini_close still returns the rewritten text. After one write, the file is
// replaced by that text.
TEST_F(IniBuiltins, OpenWriteCloseWritesTheFileOnlyWhenChanged) {
    WriteFile(SavePath("keep.ini"), "; mine\n[a]\nk = 1\n");
    Call("ini_open", {S("keep.ini")});
    EXPECT_EQ(Text("ini_close", {}), "[a]\r\nk=\"1\"\r\n");
    EXPECT_EQ(ReadFile(SavePath("keep.ini")), "; mine\n[a]\nk = 1\n");

    Call("ini_open", {S("keep.ini")});
    Call("ini_write_string", {S("a"), S("k"), S("2")});
    Call("ini_close", {});
    EXPECT_EQ(ReadFile(SavePath("keep.ini")), "[a]\r\nk=\"2\"\r\n");
}

// An empty name through the builtin, or a null one through Ini_Open, leaves the current document
// open and unchanged.
TEST_F(IniBuiltins, EmptyNameKeepsTheOpenDocument) {
    Call("ini_open_from_string", {S("[a]\nk=1\n")});
    Call("ini_open", {S("")});
    EXPECT_EQ(Text("ini_read_string", {S("a"), S("k"), S("none")}), "1");
    Ini_Open(nullptr);
    EXPECT_NE(Ini_Current(), nullptr);
}

// first.ini reaches the disk only when the next ini_open flushes it. second.ini was never changed,
// so ini_open_from_string drops it without creating the file.
TEST_F(IniBuiltins, OpeningAnotherDocumentFlushesTheFirst) {
    Call("ini_open", {S("first.ini")});
    Call("ini_write_string", {S("s"), S("k"), S("v")});
    EXPECT_FALSE(Exists(SavePath("first.ini")));
    Call("ini_open", {S("second.ini")});
    EXPECT_EQ(ReadFile(SavePath("first.ini")), "[s]\r\nk=\"v\"\r\n");
    // A document from a string has no file: closing it writes nothing.
    Call("ini_open_from_string", {S("[x]\ny=1\n")});
    Call("ini_write_string", {S("x"), S("y"), S("2")});
    Call("ini_close", {});
    EXPECT_FALSE(Exists(SavePath("second.ini")));
}

// Writing NOW to INI_FILE_FLUSH in section SYSTEM_COMMAND acts as a command rather than a key. It
// writes the file at once while the document stays open for further reads.
TEST_F(IniBuiltins, FlushCommandWritesAndKeepsTheDocumentOpen) {
    Call("ini_open", {S("progress.ini")});
    Call("ini_write_real", {S("p"), S("level"), R(4)});
    Call("ini_write_string", {S("SYSTEM_COMMAND"), S("INI_FILE_FLUSH"), S("NOW")});
    EXPECT_EQ(ReadFile(SavePath("progress.ini")), "[p]\r\nlevel=\"4.000000\"\r\n");
    EXPECT_EQ(Num("ini_read_real", {S("p"), S("level"), R(0)}), 4.0);
}

// The reset between runs drops an unflushed document without writing it.
TEST_F(IniBuiltins, ResetDiscardsUnwrittenChanges) {
    Call("ini_open", {S("lost.ini")});
    Call("ini_write_string", {S("s"), S("k"), S("v")});
    FileFunctions_Reset();
    EXPECT_EQ(Ini_Current(), nullptr);
    EXPECT_FALSE(Exists(SavePath("lost.ini")));
}

// The direct entries mirror the builtins. Ini_OpenFromString accepts null as an empty document,
// and Ini_Close returns text that the caller frees, leaving no current document.
TEST_F(IniBuiltins, DirectEntries) {
    Ini_OpenFromString(nullptr);
    ASSERT_NE(Ini_Current(), nullptr);
    Ini_WriteReal("s", "k", -1.25);
    EXPECT_DOUBLE_EQ(Ini_ReadReal("s", "k", 0.0), -1.25);
    char* text = Ini_Close();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "[s]\r\nk=\"-1.250000\"\r\n");
    MemoryManager::Free(text);
    EXPECT_EQ(Ini_Current(), nullptr);
}

}  // namespace

}  // namespace data_ini_builtins_test
