/*
 * Tests the zip_unzip script call and Run_Unzip against archives built on the spot with libzip.
 * MakeArchive writes the archive into the save area or the bundle area. UnzipCall extracts it into
 * a folder under the save area and returns the entry count. The tests check which archive is
 * chosen, which entries reach disk, the console messages, and that damaged, escaping or overlong
 * entries are skipped while still counted.
 */
#include "engine/data/unzip.h"

#include <zip.h>

#include <map>

#include "tests/data/file_test_support.h"

namespace data_unzip_test {

namespace {

class Unzip : public FileTest {
protected:
    // Writes an archive at path: entries whose name ends in '/' are folders.
    static void MakeArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
        // Creates the archive's parent folder through the shell; the path is cut at its last
        // slash.
        std::system(("mkdir -p '" + path.substr(0, path.rfind('/')) + "'").c_str());
        int error = 0;
        // ZIP_TRUNCATE replaces any archive already at the path, so a test can rebuild one under
        // the same name.
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(z, nullptr);
        for (const auto& [name, data] : entries) {
            if (!name.empty() && name.back() == '/') {
                ASSERT_GE(zip_dir_add(z, name.c_str(), ZIP_FL_ENC_UTF_8), 0);
                continue;
            }
            // A last argument of 0 tells libzip not to free the buffer; entries stays alive until
            // zip_close reads the data.
            zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
            // ZIP_FL_OVERWRITE lets a repeated name replace the earlier entry instead of failing.
            ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE), 0) << name;
        }
        ASSERT_EQ(zip_close(z), 0);
    }
    static int32_t UnzipCall(const char* archive, const char* folder) {
        return static_cast<int32_t>(Num("zip_unzip", {S(archive), S(folder)}));
    }
};

TEST_F(Unzip, ExtractsEveryFileUnderTheFolder) {
    std::string big(300000, '\0');
    // Fills 300000 bytes with a varying pattern so a truncated or shifted extraction would not
    // compare equal.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 1000);
    MakeArchive(SavePath("pack.zip"), {{"a.txt", "alpha"}, {"sub/", ""}, {"sub/b.bin", big}, {"empty.txt", ""}});
    // Four entries count, including the folder and the empty file.
    EXPECT_EQ(UnzipCall("pack.zip", "out"), 4);
    EXPECT_EQ(ReadFile(SavePath("out/a.txt")), "alpha");
    EXPECT_EQ(ReadFile(SavePath("out/sub/b.bin")), big);
    // An entry with no data is counted but no file is created for it.
    EXPECT_FALSE(Exists(SavePath("out/empty.txt")));
}

TEST_F(Unzip, SaveAreaArchiveBeforeTheBundlesAndMissingArchives) {
    MakeArchive(BundlePath("levels.zip"), {{"l.txt", "bundle"}});
    // Only the bundle copy exists, so it is extracted.
    EXPECT_EQ(UnzipCall("levels.zip", "x"), 1);
    EXPECT_EQ(ReadFile(SavePath("x/l.txt")), "bundle");
    MakeArchive(SavePath("levels.zip"), {{"l.txt", "save"}, {"m.txt", "more"}});
    // Once a save-area archive of the same name exists, it wins over the bundle: two entries and
    // the "save" text.
    EXPECT_EQ(UnzipCall("levels.zip", "x"), 2);
    EXPECT_EQ(ReadFile(SavePath("x/l.txt")), "save");

    WriteFile(SavePath("not_a.zip"), "just text");
    std::string text;
    int32_t missing = -1, notZip = -1;
    {
        ConsoleCapture out;
        missing = UnzipCall("nothing.zip", "y");
        notZip = UnzipCall("not_a.zip", "y");
        text = out.Take();
    }
    // Both a missing archive and a non-zip file report 0 entries.
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(notZip, 0);
    EXPECT_NE(text.find("Unable to open " + SavePath("nothing.zip") + " for decompression\n"), std::string::npos)
        << text;
    // Neither failure raises a script error; only the console message is written.
    EXPECT_EQ(LastError(), "");
}

// Entry names that point outside the folder are not written anywhere; the
// other entries still are, and every entry counts.
TEST_F(Unzip, EntriesNeverLeaveTheFolder) {
    MakeArchive(SavePath("evil.zip"), {{"../escaped.txt", "x"},
                                       {"sub/../../also.txt", "x"},
                                       {"/abs.txt", "x"},
                                       {"fine.txt", "ok"}});
    std::string text;
    {
        ConsoleCapture out;
        // All four entries count even though three are refused.
        EXPECT_EQ(UnzipCall("evil.zip", "target/inner"), 4);
        text = out.Take();
    }
    EXPECT_EQ(ReadFile(SavePath("target/inner/fine.txt")), "ok");
    EXPECT_FALSE(Exists(SavePath("target/escaped.txt")));
    EXPECT_FALSE(Exists(SavePath("also.txt")));
    EXPECT_FALSE(Exists(SavePath("target/also.txt")));
    EXPECT_FALSE(Exists(SavePath("escaped.txt")));
    EXPECT_FALSE(Exists("/abs.txt"));
    size_t failures = 0;
    // Counts each occurrence of the write-failure message; ++at moves past the last hit so it is
    // not found again.
    for (size_t at = 0; (at = text.find("UNZIP: Failed to write compressed file entry :o", at)) != std::string::npos; ++at)
        ++failures;
    // One message for each of the three names that leave the folder.
    EXPECT_EQ(failures, 3u) << text;
}

TEST_F(Unzip, DamagedEntryIsNotWrittenAndNamesAreListed) {
    std::string data(5000, 'z');
    MakeArchive(SavePath("d.zip"), {{"good.txt", "good"}, {"bad.txt", data}});
    // Flip bytes in the middle of the second entry's compressed data.
    std::string bytes = ReadFile(SavePath("d.zip")).value();
    // Searching from offset 4 skips the first local header at offset 0, finding the header for
    // bad.txt.
    size_t header = bytes.find("PK\x03\x04", 4);
    ASSERT_NE(header, std::string::npos);
    // Reads a little-endian 16-bit field from the archive bytes.
    auto u16 = [&](size_t i) { return static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8; };
    // The file name starts 30 bytes into a local header.
    ASSERT_EQ(bytes.substr(header + 30, 7), "bad.txt");
    // The data begins after the 30-byte header, the name (length at offset 26) and the extra field
    // (length at offset 28).
    size_t start = header + 30 + u16(header + 26) + u16(header + 28);
    // XOR-ing six bytes inside the compressed data damages it without changing the header.
    for (size_t i = start + 2; i < start + 8; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    WriteFile(SavePath("d.zip"), bytes);

    char names[2][1024] = {};
    std::string folder = SavePath("dd");
    {
        ConsoleCapture out;
        // Room for two names of 1024 bytes each; the damaged entry still counts and is still
        // listed.
        EXPECT_EQ(Run_Unzip(SavePath("d.zip").c_str(), folder.c_str(), 2, 1024, &names[0][0]), 2);
    }
    EXPECT_EQ(ReadFile(SavePath("dd/good.txt")), "good");
    EXPECT_FALSE(Exists(SavePath("dd/bad.txt")));
    EXPECT_EQ(std::string(names[0]), folder + "/good.txt");
    EXPECT_EQ(std::string(names[1]), folder + "/bad.txt");
}

// A name that does not fit the path limit is refused whole, never written
// under a shortened name.
TEST_F(Unzip, OverlongNamesAreRefusedNotCut) {
    // Two 600-character parts plus the slash and ".txt" make a 1205-character name.
    const std::string longName = std::string(600, 'a') + "/" + std::string(600, 'b') + ".txt";
    MakeArchive(SavePath("long.zip"), {{longName, "x"}, {"short.txt", "y"}});
    {
        ConsoleCapture out;
        EXPECT_EQ(UnzipCall("long.zip", "lz"), 2);
    }
    EXPECT_EQ(ReadFile(SavePath("lz/short.txt")), "y");
    // Not even the first folder component is created for the refused name.
    EXPECT_FALSE(Exists(SavePath("lz/" + std::string(600, 'a'))));
}

}  // namespace

}  // namespace data_unzip_test
