/*
 * Exercises how file names map onto two roots, a per-user save area under HOME's .config folder
 * and the assets/ bundle folder, along with the whole-file reads, writes, folder creation and path
 * splitting built on them. Save names are lower-cased in A-Z only and backslashes become slashes.
 * A leading assets/ or save prefix is dropped, and '..' steps never climb above the root. Reads
 * try the save area first and fall back to the bundle. Each fixture test starts in a temporary
 * home with both global switches cleared.
 */
#include "engine/foundation/file_locations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/foundation/memory_manager.h"
#include "tests/foundation/temp_home_fixture.h"

namespace foundation_file_locations_test {

namespace {

// Copies a string owned by the memory manager and frees it. A null result reads as "<null>", so a
// failed call shows up in the comparison instead of crashing.
std::string Take(char* text) {
    std::string s = text ? text : "<null>";
    MM_FREE(text);
    return s;
}

// A failed mapping leaves out empty, so after the reported failure the caller compares an empty
// string.
std::string SavePath(const char* name) {
    char out[1024];
    EXPECT_EQ(LoadSave_SaveAreaPath(out, sizeof out, name), 0) << name;
    return out;
}

std::string BundlePath(const char* name) {
    char out[1024];
    EXPECT_EQ(LoadSave_BundlePath(out, sizeof out, name), 0) << name;
    return out;
}

// The file-location settings start from their defaults in every test.
class FileLocationsTest : public TempHomeFixture {
protected:
    // The second argument, Game, is the project name that ends the save prefix checked below.
    FileLocationsTest() : TempHomeFixture("file_locations", "Game") {}
    // Both switches are process-wide, so they are cleared before each test whatever an earlier
    // test left behind.
    void SetUp() override {
        LoadSave_SetUnrestrictedFiles(false);
        LoadSave_SetWhitelistMatcher(nullptr);
        TempHomeFixture::SetUp();
    }
};

TEST_F(FileLocationsTest, SavePrefixIsMadeOnceFromHomeAndProject) {
    EXPECT_EQ(prefix_, root_ + "/.config/Game//");
    // One log line shows that the prefix was built a single time.
    EXPECT_EQ(log_, "SavePrePend " + prefix_ + " \n");
    EXPECT_TRUE(Directory_Exists((root_ + "/.config/Game").c_str()));
    // Kept: a changed HOME does not move it.
    setenv("HOME", "/elsewhere", 1);
    EXPECT_EQ(std::string(Platform_GetSaveDirectory()), prefix_);
}

TEST_F(FileLocationsTest, WithoutHomeThePrefixIsEmptyAndTriedAgain) {
    // Resetting drops the cached prefix. With HOME unset the next call gives an empty string and
    // caches nothing, so the call after HOME is restored builds the full prefix again.
    LoadSave_ResetSaveDirectory();
    unsetenv("HOME");
    EXPECT_STREQ(Platform_GetSaveDirectory(), "");
    setenv("HOME", root_.c_str(), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(std::string(Platform_GetSaveDirectory()), prefix_);
    testing::internal::GetCapturedStdout();
}

TEST_F(FileLocationsTest, SaveAreaMapping) {
    struct Case {
        std::string name;
        std::string expected;  // after the prefix
    };
    // Expected paths are relative to prefix_. For example, in "a/../../b.ini" the first '..' pops
    // a, the second has nothing left to pop and is dropped, and b.ini remains.
    const Case cases[] = {
        {"Save\\Slot1.INI", "save/slot1.ini"},
        {"assets/Data.txt", "data.txt"},
        {prefix_ + "Sub\\X.TXT", "sub/x.txt"},
        {"\xC3\x80" "B.txt", "\xC3\x80" "b.txt"},  // only A-Z change case
        {"dir/./a.txt", "dir/./a.txt"},
        {"/etc/passwd", "/etc/passwd"},
        // No name leaves the save area.
        {"../../etc/passwd", "etc/passwd"},
        {"a/../../b.ini", "b.ini"},
        {"a\\..\\..\\..\\B.ini", "b.ini"},
        {"assets/../../x", "x"},
        {prefix_ + "../escape", "escape"},
        {"keep/sub/../file", "keep/file"},
        {"..", ""},
    };
    // Absolute names such as /etc/passwd are not roots here; they are appended under the prefix as
    // they stand.
    for (const Case& c : cases) EXPECT_EQ(SavePath(c.name.c_str()), prefix_ + c.expected) << c.name;
}

TEST_F(FileLocationsTest, BundleMapping) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // Every bundle name lands under assets/. An existing assets/ lead is kept only once, and any
    // '..' that would climb above it is dropped.
    const Case cases[] = {
        {"Music\\Theme.OGG", "assets/music/theme.ogg"},
        {"assets/Data.txt", "assets/data.txt"},
        {"splash.png", "assets/splash.png"},
        {"../game.unx", "assets/game.unx"},
        {"assets/..\\..\\x", "assets/x"},
    };
    for (const Case& c : cases) EXPECT_EQ(BundlePath(c.name), c.expected) << c.name;
}

// Each failing call returns -1 and overwrites the old contents with an empty string. Sixteen bytes
// are too short for the assets/ form of the long name and for the prefix plus "x".
TEST_F(FileLocationsTest, NullNamesAndShortBuffersGiveEmptyPaths) {
    char out[16];
    std::strcpy(out, "junk");
    EXPECT_EQ(LoadSave_SaveAreaPath(out, sizeof out, nullptr), -1);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "junk");
    EXPECT_EQ(LoadSave_BundlePath(out, sizeof out, nullptr), -1);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "junk");
    EXPECT_EQ(LoadSave_BundlePath(out, sizeof out, "a-name-much-too-long.txt"), -1);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "junk");
    EXPECT_EQ(LoadSave_SaveAreaPath(out, sizeof out, "x"), -1);
    EXPECT_STREQ(out, "");
}

// A whitelisted name, or any name while the unrestricted switch is on, stands as given. Other
// names, absolute ones included, are lower-cased under the prefix.
TEST_F(FileLocationsTest, AllowedAndUnrestrictedNamesStandAsGiven) {
    LoadSave_SetWhitelistMatcher([](const char* name) { return std::strcmp(name, "/data/Chosen.TXT") == 0; });
    EXPECT_EQ(SavePath("/data/Chosen.TXT"), "/data/Chosen.TXT");
    EXPECT_EQ(SavePath("/data/Other.TXT"), prefix_ + "/data/other.txt");
    LoadSave_SetWhitelistMatcher(nullptr);
    LoadSave_SetUnrestrictedFiles(true);
    EXPECT_EQ(SavePath("/data/Other.TXT"), "/data/Other.TXT");
    EXPECT_EQ(SavePath("assets/X.txt"), prefix_ + "x.txt") << "prefixed names are still rebased";
    LoadSave_SetUnrestrictedFiles(false);
}

// Lookups in the save area lower-case the name, so Level.txt and level.TXT find the same file.
TEST_F(FileLocationsTest, ReadsPreferTheSaveAreaOverTheBundle) {
    WriteFile("assets/level.txt", "shipped");
    EXPECT_FALSE(LoadSave_SaveFileExists("Level.txt"));
    EXPECT_TRUE(LoadSave_BundleFileExists("Level.txt"));
    EXPECT_TRUE(File_Exists("Level.txt"));
    int32_t size = -1;
    EXPECT_EQ(Take(LoadSave_ReadAnyFile("Level.txt", &size)), "shipped");
    // The size excludes any terminator: "shipped" is 7 bytes.
    EXPECT_EQ(size, 7);

    ASSERT_TRUE(LoadSave_WriteSaveFile("Level.txt", "saved!", 6));
    EXPECT_TRUE(LoadSave_SaveFileExists("level.TXT"));
    EXPECT_EQ(Take(LoadSave_ReadAnyFile("Level.txt", &size)), "saved!");
    EXPECT_EQ(size, 6);
    // ReadBundleFile ignores the save copy, and the size pointer may be null.
    EXPECT_EQ(Take(LoadSave_ReadBundleFile("Level.txt", nullptr)), "shipped");

    EXPECT_TRUE(LoadSave_DeleteSaveFile("Level.txt"));
    EXPECT_FALSE(LoadSave_DeleteSaveFile("Level.txt"));
    EXPECT_EQ(Take(LoadSave_ReadAnyFile("Level.txt", nullptr)), "shipped");
    EXPECT_FALSE(File_Exists("missing.txt"));
    EXPECT_EQ(LoadSave_ReadAnyFile("missing.txt", nullptr), nullptr);
}

TEST_F(FileLocationsTest, WritesCreateFoldersAndStayInsideTheSaveArea) {
    ASSERT_TRUE(LoadSave_WriteSaveFile("Deep\\Er/Slot.INI", "abc", 3));
    EXPECT_EQ(Take(LoadSave_ReadWholeFile((prefix_ + "deep/er/slot.ini").c_str(), nullptr)), "abc");
    // The escaping name is rebased inside the save area rather than refused, so the write reports
    // success.
    ASSERT_TRUE(LoadSave_WriteSaveFile("../../outside.txt", "x", 1));
    EXPECT_FALSE(Path_Exists((root_ + "/outside.txt").c_str()));
    EXPECT_TRUE(Path_Exists((prefix_ + "outside.txt").c_str()));
    ASSERT_TRUE(LoadSave_WriteSaveFile("empty.bin", nullptr, 0));
    EXPECT_EQ(LoadSave_FileSize((prefix_ + "empty.bin").c_str()), 0);
    // A folder where the file should be: the write cannot succeed.
    mkdir((prefix_ + "taken").c_str(), 0775);
    EXPECT_FALSE(LoadSave_WriteSaveFile("taken", "x", 1));
}

// A write replaces the file in one step: the old file's bytes are never cut
// short in place (a hard link to it keeps them), and no temporary file is
// left behind, also when the write fails.
TEST_F(FileLocationsTest, WritesReplaceTheFileWholeThroughATemporaryOne) {
    ASSERT_TRUE(LoadSave_WriteSaveFile("slot.ini", "old contents", 12));
    // The hard link keeps the old file reachable. Had the write truncated the file in place,
    // before.lnk would read "new" as well.
    ASSERT_EQ(link((prefix_ + "slot.ini").c_str(), (prefix_ + "before.lnk").c_str()), 0);
    ASSERT_TRUE(LoadSave_WriteSaveFile("slot.ini", "new", 3));
    EXPECT_EQ(Take(LoadSave_ReadWholeFile((prefix_ + "slot.ini").c_str(), nullptr)), "new");
    EXPECT_EQ(Take(LoadSave_ReadWholeFile((prefix_ + "before.lnk").c_str(), nullptr)), "old contents");

    mkdir((prefix_ + "taken").c_str(), 0775);
    mkdir((prefix_ + "taken/inside").c_str(), 0775);
    EXPECT_FALSE(LoadSave_WriteSaveFile("taken", "x", 1));
    std::string listing;
    FILE* ls = popen(("ls -A '" + prefix_ + "'").c_str(), "r");
    ASSERT_NE(ls, nullptr);
    char line[256];
    while (std::fgets(line, sizeof line, ls)) listing += line;
    pclose(ls);
    // The listing holds no leftover temporary file, either from the successful write or from the
    // failed one over a non-empty folder.
    EXPECT_EQ(listing, "before.lnk\nslot.ini\ntaken\n");
}

// A read returns one byte more than the file holds, ending in a zero. An empty file still gives a
// non-null buffer, and zero and 0xff bytes come through intact.
TEST_F(FileLocationsTest, WholeFileReads) {
    WriteFile("empty", "");
    int32_t size = -1;
    char* buffer = LoadSave_ReadWholeFile("empty", &size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(buffer[0], '\0');
    MM_FREE(buffer);

    std::string bytes("a\0b\xff", 4);
    WriteFile("binary", bytes);
    buffer = LoadSave_ReadWholeFile("binary", &size);
    ASSERT_EQ(size, 4);
    EXPECT_EQ(std::string(buffer, 4), bytes);
    EXPECT_EQ(buffer[4], '\0');
    MM_FREE(buffer);

    EXPECT_EQ(LoadSave_ReadWholeFile("missing", &size), nullptr);
    EXPECT_EQ(LoadSave_ReadWholeFile("assets", &size), nullptr) << "a folder is not a file";
    EXPECT_EQ(LoadSave_ReadWholeFile(nullptr, &size), nullptr);
    EXPECT_EQ(LoadSave_FileSize("binary"), 4);
    EXPECT_EQ(LoadSave_FileSize("missing"), -1);
}

TEST_F(FileLocationsTest, DirectoryChains) {
    std::string deep = root_ + "/a/b/c/";
    EXPECT_TRUE(Directory_CreatePath(deep.c_str()));
    EXPECT_TRUE(Directory_Exists((root_ + "/a/b/c").c_str()));
    EXPECT_TRUE(Directory_CreatePath((root_ + "/a/b").c_str())) << "existing folders answer true";
    EXPECT_TRUE(Directory_CreatePath("assets/new/deeper")) << "relative paths count from the working directory";
    EXPECT_TRUE(Directory_Exists("assets/new/deeper"));
    EXPECT_FALSE(Directory_CreatePath("missing/x")) << "a relative chain needs its first folder";
    EXPECT_FALSE(Directory_CreatePath("xyz")) << "no separator: no parent to create";
    EXPECT_FALSE(Directory_Exists("xyz"));
    EXPECT_FALSE(Directory_CreatePath(""));
    EXPECT_FALSE(Directory_CreatePath(nullptr));
    WriteFile("plain", "x");
    EXPECT_FALSE(Directory_CreatePath("plain/sub")) << "a file is in the way";
    EXPECT_TRUE(Path_Exists("plain"));
    EXPECT_FALSE(Directory_Exists("plain"));
}

// Both '/' and '\\' count as separators and the last one splits the path. The directory part
// carries no trailing separator, and Path_GetDrive returns the whole path in every case.
TEST(PathTest, Splitting) {
    struct Case {
        const char* path;
        const char* directory;
        const char* file;
        const char* extension;
    };
    const Case cases[] = {
        {"a.tar.gz", "", "a.tar.gz", ".gz"},
        {"readme", "", "readme", ""},
        {"/file", "", "file", ""},
        {"dir/sub\\name.txt", "dir/sub", "name.txt", ".txt"},
        {"dir\\sub/name", "dir\\sub", "name", ""},
        {"dir/", "dir", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Take(Path_GetDirectory(c.path)), c.directory);
        EXPECT_EQ(Take(Path_GetFileName(c.path)), c.file);
        EXPECT_EQ(Take(Path_GetExtension(c.path)), c.extension);
        EXPECT_EQ(Take(Path_GetDrive(c.path)), c.path);
    }
    EXPECT_TRUE(Path_IsSeparatorAt("a/b", 1));
    EXPECT_TRUE(Path_IsSeparatorAt("a\\b", 1));
    // Index 0 and indices outside the string never count as a separator, even where the character
    // is one.
    EXPECT_FALSE(Path_IsSeparatorAt("/ab", 0));
    EXPECT_FALSE(Path_IsSeparatorAt("ab/", 3));
    EXPECT_FALSE(Path_IsSeparatorAt("ab/", -1));

    char one[] = "/";
    // A lone root separator is kept, and only one trailing separator is removed: "a\\\\" becomes
    // "a\\".
    Path_StripTrailingSeparator(one);
    EXPECT_STREQ(one, "/");
    char two[] = "a\\\\";
    Path_StripTrailingSeparator(two);
    EXPECT_STREQ(two, "a\\");
    EXPECT_STREQ(Platform_GetBundleDirectory(), "assets/");
    EXPECT_EQ(Take(String_NewEmpty()), "");
}

}  // namespace

}  // namespace foundation_file_locations_test
