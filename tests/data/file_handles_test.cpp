// Whole-file handles and the binary, text and legacy file builtins.
#include <cstring>
#include <string>

#include "engine/data/file_builtins.h"
#include "engine/data/file_whitelist.h"
#include "engine/data/files/buffered_file.h"
#include "tests/data/buffer_test_support.h"
#include "tests/engine_fixture.h"

namespace data_file_handles_test {

namespace {

class FileHandlesTest : public BufferFileTest {};

// Reads the bytes written so far straight from a file's buffer, showing what is held before
// anything reaches the disk.
std::string Content(const BufferedFile* f) {
    return std::string(reinterpret_cast<const char*>(f->buffer->data), f->buffer->usedSize);
}

TEST_F(FileHandlesTest, OpenModesReadWriteBackAndSkipTheByteOrderMark) {
    WriteFile(SaveFile("bom.txt"), "\xEF\xBB\xBFhi");
    BufferedFile* text = BufferedFile_Open(SaveFile("bom.txt").c_str(), "rt");
    ASSERT_NE(text, nullptr);
    // In text mode the three byte-order-mark bytes are skipped, so reading starts at 3; a file
    // opened to read keeps no path.
    EXPECT_EQ(BufferedFile_Tell(text), 3);
    EXPECT_EQ(text->path, nullptr);
    BufferedFile_Close(text);
    BufferedFile* binary = BufferedFile_Open(SaveFile("bom.txt").c_str(), "rb");
    EXPECT_EQ(BufferedFile_Tell(binary), 0);
    BufferedFile_Close(binary);
    EXPECT_EQ(BufferedFile_Open(SaveFile("missing.txt").c_str(), "rb"), nullptr);

    const struct {
        const char* mode;
        const char* before;
        const char* written;  // one byte
        const char* after;
    } cases[] = {
        {"a+", "abc", "d", "abcd"}, {"a+", "abc", nullptr, "abc"}, {"rw", "abc", "X", "Xbc"},
        {"wb", "abc", "Z", "Z"},    {"ab+", nullptr, "q", "q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string path = SaveFile("mode.bin");
        // Removes the previous case's file so each case starts from exactly its before text.
        std::remove(path.c_str());
        if (c.before != nullptr) WriteFile(path, c.before);
        BufferedFile* f = BufferedFile_Open(path.c_str(), c.mode);
        ASSERT_NE(f, nullptr);
        if (c.written != nullptr) {
            EXPECT_EQ(BufferedFile_Write(c.written, 1, 1, f), 1);
        }
        EXPECT_TRUE(BufferedFile_Close(f));
        EXPECT_EQ(ReadAll(path), c.after);
    }
}

TEST_F(FileHandlesTest, CharactersRealsAndLineEnds) {
    WriteFile(SaveFile("chars.bin"), "\xE9 \r\n");
    BufferedFile* f = BufferedFile_Open(SaveFile("chars.bin").c_str(), "rb");
    // The byte 0xE9 comes back as a signed char: 233 - 256 = -23.
    EXPECT_EQ(BufferedFile_GetChar(f), -23);
    // Eoln looks at the next byte: it is false before the space and true once only "\r\n" is left.
    EXPECT_FALSE(BufferedFile_Eoln(f));
    EXPECT_EQ(BufferedFile_GetChar(f), ' ');
    EXPECT_TRUE(BufferedFile_Eoln(f));
    BufferedFile_Seek(f, 0, 2);
    EXPECT_TRUE(BufferedFile_Eof(f));
    EXPECT_EQ(BufferedFile_GetChar(f), -1);
    // The file holds four bytes, yet Tell gives 5 after the read that hit the end.
    EXPECT_EQ(BufferedFile_Tell(f), 5);
    BufferedFile_Close(f);

    BufferedFile* w = BufferedFile_Open(SaveFile("lines.txt").c_str(), "w");
    // Seven characters go in and 9 are written: each of the two lone "\n" gains a "\r", and the
    // "\r\n" already there stays as it is.
    EXPECT_EQ(BufferedFile_WriteText(w, "\na\nb\r\nc"), 9);
    EXPECT_EQ(Content(w), "\r\na\r\nb\r\nc");
    BufferedFile_Close(w);
}

// A real at the very end of a file's bytes is read without looking past them.
TEST_F(FileHandlesTest, ReadRealStopsAtTheEndOfTheData) {
    Buffer_Standard* exact = new Buffer_Standard(4, BufferKind::Grow, 1);
    std::memcpy(exact->data, " 2.5", 4);
    exact->usedSize = 4;
    // Bytes that would continue the number if read past the end.
    exact->Resize(4);
    BufferedFile f{exact, true, nullptr, false};
    double value = -1;
    // The read stops at the buffer's used size of 4: it answers 3, as for the three digits of 123
    // below, and the position ends at 4.
    EXPECT_EQ(BufferedFile_ReadReal(&f, &value), 3);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(BufferedFile_Tell(&f), 4);
    // With nothing left, the read answers 0 and sets the value to 0.
    EXPECT_EQ(BufferedFile_ReadReal(&f, &value), 0);
    EXPECT_EQ(value, 0);

    const char digits[] = "123456789";
    // Only the first 3 of the 9 digits are wrapped, so reading 123 shows the parse never runs on
    // into the rest of the array.
    auto* wrapped = new Buffer_Standard(reinterpret_cast<uint8_t*>(const_cast<char*>(digits)), 3, BufferKind::Grow, 1,
                                        false);
    BufferedFile g{wrapped, true, nullptr, false};
    EXPECT_EQ(BufferedFile_ReadReal(&g, &value), 3);
    EXPECT_EQ(value, 123);
    delete exact;
    delete wrapped;
}

TEST_F(FileHandlesTest, TextFilesReadLinesStringsAndReals) {
    WriteFile(SaveFile("data.txt"), "\xEF\xBB\xBFline one\r\n3.25 -7\nlast");
    const double h = CallNum("file_text_open_read", {Text("data.txt")});
    ASSERT_GE(h, 1);
    // read_string stops before the line end and leaves it for readln, which returns the line end
    // itself.
    EXPECT_EQ(CallText("file_text_read_string", {Num(h)}), "line one");
    EXPECT_EQ(CallNum("file_text_eoln", {Num(h)}), 1);
    EXPECT_EQ(CallText("file_text_readln", {Num(h)}), "\r\n");
    EXPECT_EQ(CallNum("file_text_read_real", {Num(h)}), 3.25);
    // Two reals on one line come out one after the other, and the second read skips the blank
    // before -7.
    EXPECT_EQ(CallNum("file_text_read_real", {Num(h)}), -7);
    EXPECT_EQ(CallText("file_text_readln", {Num(h)}), "\n");
    EXPECT_EQ(CallText("file_text_read_string", {Num(h)}), "last");
    EXPECT_EQ(CallNum("file_text_eof", {Num(h)}), 1);
    EXPECT_EQ(CallText("file_text_readln", {Num(h)}), "");
    EXPECT_EQ(CallNum("file_text_read_real", {Num(h)}), 0);
    CallNum("file_text_write_string", {Num(h), Text("x")});
    // Writing to a handle opened for reading is refused with a report, and after the close,
    // reading is refused as well.
    EXPECT_NE(LastReport().find("File not opened for writing."), std::string::npos);
    CallNum("file_text_close", {Num(h)});
    CallNum("file_text_read_string", {Num(h)});
    EXPECT_NE(LastReport().find("File is not opened for reading."), std::string::npos);

    testing::internal::CaptureStdout();
    EXPECT_EQ(CallNum("file_text_open_read", {Text("nothing.txt")}), -1);
    // A missing file answers -1 and prints its error line on standard output rather than raising a
    // report.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR!!! :: Failed to open file: nothing.txt\n");

    // A 0xFF byte reads like the end marker: it is dropped, the line goes on.
    WriteFile(SaveFile("ff.txt"), "a\xFF" "b\nc");
    const double ff = CallNum("file_text_open_read", {Text("ff.txt")});
    EXPECT_EQ(CallText("file_text_read_string", {Num(ff)}), "ab");

    testing::internal::CaptureStdout();
    // A non-string argument is refused with -1, while a string argument is read as if it were a
    // file's text.
    EXPECT_EQ(CallNum("file_text_open_from_string", {Num(5)}), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR!!! :: wrong type for filename\n");
    const double s = CallNum("file_text_open_from_string", {Text("a\nb")});
    EXPECT_EQ(CallText("file_text_read_string", {Num(s)}), "a");
    EXPECT_EQ(CallText("file_text_readln", {Num(s)}), "\n");
    EXPECT_EQ(CallText("file_text_read_string", {Num(s)}), "b");
}

TEST_F(FileHandlesTest, TextFilesWriteCrLfAndAppendToABundleCopy) {
    const double w = CallNum("file_text_open_write", {Text("Out/Notes.TXT")});
    CallNum("file_text_write_string", {Num(w), Text("a\nb")});
    CallNum("file_text_writeln", {Num(w)});
    CallNum("file_text_write_real", {Num(w), Num(2.5)});
    // The text stays in memory until the close, and the lower-cased path is the one that reaches
    // the save area.
    EXPECT_FALSE(Exists(SaveFile("out/notes.txt")));  // nothing before the close
    CallNum("file_text_close", {Num(w)});
    // "\n" inside a string and writeln both give "\r\n", and write_real puts a space after 2.5.
    EXPECT_EQ(ReadAll(SaveFile("out/notes.txt")), "a\r\nb\r\n2.5 ");

    // A bundle file copied to the save area (lower-cased) with the new text after it.
    mkdir("assets/levels", 0775);
    WriteFile("assets/levels/start.txt", "bundled\r\n");
    // The mixed-case name finds the lower-case bundle file; append copies it into the save area
    // and writes after its text, leaving the bundle untouched.
    const double a = CallNum("file_text_open_append", {Text("Levels/START.txt")});
    CallNum("file_text_write_string", {Num(a), Text("added")});
    CallNum("file_text_close", {Num(a)});
    EXPECT_EQ(ReadAll(SaveFile("levels/start.txt")), "bundled\r\nadded");
    EXPECT_EQ(ReadAll("assets/levels/start.txt"), "bundled\r\n");

    // Reading a bundle file and writing its copy through the handles.
    WriteFile("assets/levels/intro.txt", "one\r\ntwo\r\n");
    const double r = CallNum("file_text_open_read", {Text("Levels/Intro.txt")});
    const double c = CallNum("file_text_open_write", {Text("Copy/START.TXT")});
    // The loop copies line by line until eof: read the text, write it, skip the line end with
    // readln and write a fresh one with writeln.
    while (CallNum("file_text_eof", {Num(r)}) == 0) {
        const std::string line = CallText("file_text_read_string", {Num(r)});
        CallNum("file_text_write_string", {Num(c), Text(line.c_str())});
        CallText("file_text_readln", {Num(r)});
        CallNum("file_text_writeln", {Num(c)});
    }
    CallNum("file_text_close", {Num(r)});
    CallNum("file_text_close", {Num(c)});
    EXPECT_EQ(ReadAll(SaveFile("copy/start.txt")), "one\r\ntwo\r\n");
}

TEST_F(FileHandlesTest, HandleTablesHoldThirtyOneFilesAndReuseTheLowest) {
    for (const char* open : {"file_bin_open", "file_text_open_write"}) {
        SCOPED_TRACE(open);
        // "file_" fills indices 0 to 4, so index 5 is 'b' for file_bin_open and 't' for
        // file_text_open_write.
        const bool binary = open[5] == 'b';
        // Handles count up from 1 to kFileHandleCount; the next open fails with -1 and a report.
        for (int i = 1; i <= kFileHandleCount; ++i) {
            const std::string name = "f" + std::to_string(i);
            EXPECT_EQ(binary ? CallNum(open, {Text(name.c_str()), Num(1)}) : CallNum(open, {Text(name.c_str())}), i);
        }
        EXPECT_EQ(binary ? CallNum(open, {Text("one-more"), Num(1)}) : CallNum(open, {Text("one-more")}), -1);
        EXPECT_NE(LastReport().find("Cannot open another file (maximum exceeded)."), std::string::npos);
        CallNum(binary ? "file_bin_close" : "file_text_close", {Num(5)});
        // After handle 5 is closed, the next open takes 5, the lowest free number, instead of a
        // new one.
        EXPECT_EQ(binary ? CallNum(open, {Text("again"), Num(1)}) : CallNum(open, {Text("again")}), 5);
        // Frees every handle so that the text pass also starts from 1.
        FileHandles_Reset();
    }
}

// Names whose paths do not fit the path areas are refused, never overflowed.
TEST_F(FileHandlesTest, OverlongNamesAreRefused) {
    const std::string name(3000, 'n');
    // The captured output is thrown away unread; only the -1 results of the four opens are
    // checked.
    testing::internal::CaptureStdout();
    EXPECT_EQ(CallNum("file_bin_open", {Text(name.c_str()), Num(1)}), -1);
    EXPECT_EQ(CallNum("file_text_open_write", {Text(name.c_str())}), -1);
    EXPECT_EQ(CallNum("file_text_open_append", {Text(name.c_str())}), -1);
    EXPECT_EQ(CallNum("file_text_open_read", {Text(name.c_str())}), -1);
    testing::internal::GetCapturedStdout();
    const std::string path = root_ + "/whole.bin";
    EXPECT_TRUE(File_WriteWhole(path.c_str(), "abc", 3));
    EXPECT_EQ(ReadAll(path), "abc");
    testing::internal::CaptureStderr();
    // A path into folders that do not exist fails with false and a message on standard error that
    // names _WriteFile.
    EXPECT_FALSE(File_WriteWhole((root_ + "/no/such/folder/x").c_str(), "abc", 3));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("_WriteFile"), std::string::npos);
}

TEST_F(FileHandlesTest, BinaryFilesByteByByte) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(CallNum("file_bin_open", {Text("absent.bin"), Num(0)}), -1);
    // Mode 0 opens for reading, so a missing file is refused with this line on standard output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error opening binary file absent.bin\n");

    const double w = CallNum("file_bin_open", {Text("Data/New.bin"), Num(1)});
    // Only the low byte is written: 255 stays 255, and 256 + 7 becomes 7.
    for (int b : {1, 2, 255, 256 + 7}) CallNum("file_bin_write_byte", {Num(w), Num(b)});
    EXPECT_EQ(CallNum("file_bin_size", {Num(w)}), 4);
    CallNum("file_bin_read_byte", {Num(w)});
    // Mode 1 only writes, so reading from it is refused with a report.
    EXPECT_NE(LastReport().find("Error reading byte."), std::string::npos);
    CallNum("file_bin_close", {Num(w)});
    EXPECT_EQ(ReadAll(SaveFile("data/new.bin")), std::string("\x01\x02\xFF\x07", 4));

    // Mode 2 reads and writes over the existing bytes: read 1, seek to 2 and read 255, then write
    // 9 over the last byte, which leaves the position at 4, the end.
    const double rw = CallNum("file_bin_open", {Text("data/new.bin"), Num(2)});
    EXPECT_EQ(CallNum("file_bin_read_byte", {Num(rw)}), 1);
    CallNum("file_bin_seek", {Num(rw), Num(2)});
    EXPECT_EQ(CallNum("file_bin_read_byte", {Num(rw)}), 255);
    CallNum("file_bin_write_byte", {Num(rw), Num(9)});
    EXPECT_EQ(CallNum("file_bin_position", {Num(rw)}), 4);
    CallNum("file_bin_read_byte", {Num(rw)});
    EXPECT_NE(LastReport().find("Error reading byte."), std::string::npos);
    CallNum("file_bin_close", {Num(rw)});
    EXPECT_EQ(ReadAll(SaveFile("data/new.bin")), std::string("\x01\x02\xFF\x09", 4));

    const double again = CallNum("file_bin_open", {Text("data/new.bin"), Num(2)});
    // rewrite empties the file, so after one byte and the close only "A" is left.
    CallNum("file_bin_rewrite", {Num(again)});
    CallNum("file_bin_write_byte", {Num(again), Num(65)});
    CallNum("file_bin_close", {Num(again)});
    EXPECT_EQ(ReadAll(SaveFile("data/new.bin")), "A");
    // The first close freed the handle, so a second close is reported.
    CallNum("file_bin_close", {Num(again)});
    EXPECT_NE(LastReport().find("Trying to close unopened file."), std::string::npos);

    // A bundle file opened to read and write is written back to the save area only.
    WriteFile("assets/bund.bin", "xyz");
    const double both = CallNum("file_bin_open", {Text("bund.bin"), Num(2)});
    CallNum("file_bin_write_byte", {Num(both), Num('X')});
    CallNum("file_bin_close", {Num(both)});
    EXPECT_EQ(ReadAll(SaveFile("bund.bin")), "Xyz");
    EXPECT_EQ(ReadAll("assets/bund.bin"), "xyz");
}

TEST_F(FileHandlesTest, FilesStillOpenAtShutDownReachTheDisk) {
    const double b = CallNum("file_bin_open", {Text("bin.dat"), Num(1)});
    CallNum("file_bin_write_byte", {Num(b), Num(66)});
    const double t = CallNum("file_text_open_write", {Text("text.txt")});
    CallNum("file_text_write_string", {Num(t), Text("kept")});
    const std::string legacy = root_ + "/legacy.txt";
    CallNum("file_open_write", {Text(legacy.c_str())});
    CallNum("file_write_string", {Text("stream")});
    // One call flushes the binary handle, the text handle and the legacy stream, none of which had
    // been closed yet.
    File_CloseAll();
    EXPECT_EQ(ReadAll(SaveFile("bin.dat")), "B");
    EXPECT_EQ(ReadAll(SaveFile("text.txt")), "kept");
    EXPECT_EQ(ReadAll(legacy), "stream");
    // Everything was closed: the handles are free again.
    EXPECT_EQ(CallNum("file_bin_open", {Text("bin.dat"), Num(0)}), 1);
}

TEST_F(FileHandlesTest, LegacyFileExistenceAndDeletion) {
    const std::string path = "assets/legacy.txt";  // relative to the working directory
    WriteFile(path, "first line\r\n  12.5\nsecond\n");
    // The legacy builtins work on one current file with no handle, so the later read and write
    // calls take no file argument.
    CallNum("file_open_read", {Text(path.c_str())});
    EXPECT_EQ(CallText("file_read_string", {}), "first line");
    // read_real skips the rest of the first line and the blanks before 12.5. The first readln then
    // returns what remains of that line, its "\n", and the next readln returns the whole second
    // line with its end.
    EXPECT_EQ(CallNum("file_read_real", {}), 12.5);
    EXPECT_EQ(CallText("file_readln", {}), "\n");
    EXPECT_EQ(CallText("file_readln", {}), "second\n");
    EXPECT_EQ(CallNum("file_eof", {}), 1);
    EXPECT_EQ(CallText("file_readln", {}), "");
    CallNum("file_write_real", {Num(1)});
    EXPECT_NE(LastReport().find("File not opened for writing."), std::string::npos);
    CallNum("file_close", {});
    CallNum("file_read_string", {});
    EXPECT_NE(LastReport().find("File not opened for reading."), std::string::npos);
    CallNum("file_open_write", {Text("")});
    EXPECT_NE(LastReport().find("Error opening file for writing."), std::string::npos);

    const std::string out = root_ + "/out.txt";
    CallNum("file_open_write", {Text(out.c_str())});
    CallNum("file_write_real", {Num(3.14159)});
    CallNum("file_writeln", {});
    CallNum("file_close", {});
    // write_real pads 3.14159 to ten characters with four decimals, and the legacy writeln ends
    // the line with "\n" alone, unlike the "\r\n" of file_text_writeln.
    EXPECT_EQ(ReadAll(out), "    3.1416\n");

    WriteFile("assets/both.txt", "b");
    WriteFile(SaveFile("both.txt"), "s");
    WriteFile("assets/bundle_only.txt", "b");
    // file_exists finds a name in either the save area or the bundle.
    EXPECT_EQ(CallNum("file_exists", {Text("both.txt")}), 1);
    EXPECT_EQ(CallNum("file_exists", {Text("bundle_only.txt")}), 1);
    EXPECT_EQ(CallNum("file_exists", {Text("none.txt")}), 0);
    // Deleting a bundle-only file answers 0 and leaves the file in place; a name in the save area
    // is deleted there and answers 1.
    EXPECT_EQ(CallNum("file_delete", {Text("bundle_only.txt")}), 0);
    EXPECT_TRUE(Exists("assets/bundle_only.txt"));
    EXPECT_EQ(CallNum("file_delete", {Text("both.txt")}), 1);
    EXPECT_FALSE(Exists(SaveFile("both.txt")));
}

class FileWhitelistTest : public EngineTest {};

TEST_F(FileWhitelistTest, PrefixEntriesAllowWholeFoldersAndExactEntriesOnePath) {
    FileWhitelist_Add("/tmp/pick.txt", false);
    FileWhitelist_Add("/tmp/saves/", true);
    EXPECT_TRUE(FileWhitelist_Match(FileWhitelist_Head(), "/tmp/pick.txt"));
    // An exact entry matches that path alone, so a longer name that starts with it is refused.
    EXPECT_FALSE(FileWhitelist_Match(FileWhitelist_Head(), "/tmp/pick.txt.bak"));
    EXPECT_TRUE(FileWhitelist_Match(FileWhitelist_Head(), "/tmp/saves/a/b.sav"));
    // The prefix entry ends in '/', so a sibling name such as /tmp/savesx does not fall under it.
    EXPECT_FALSE(FileWhitelist_Match(FileWhitelist_Head(), "/tmp/savesx"));
    EXPECT_TRUE(FileWhitelist_MatchPrefix(FileWhitelist_Head(), "/tmp/saves/x"));
    // MatchPrefix looks only at prefix entries, so the exact entry for pick.txt does not count.
    EXPECT_FALSE(FileWhitelist_MatchPrefix(FileWhitelist_Head(), "/tmp/pick.txt"));
    // The engine-wide reset also empties the whitelist.
    Lifecycle_ResetAll();
    EXPECT_EQ(FileWhitelist_Head(), nullptr);
}

}  // namespace

}  // namespace data_file_handles_test
