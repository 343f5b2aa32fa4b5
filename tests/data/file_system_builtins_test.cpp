/*
 * Exercises the file-system builtins through the FileTest fixture, which makes a temporary HOME
 * and working directory so the save area and the bundle's "assets/" folder both sit in a throwaway
 * tree. Each test writes files with the fixture helpers, calls builtins by name through Text, Num
 * or Call, and checks the results against the files on disk. The find builtins keep a walk between
 * calls, so file_find_first must come before file_find_next, and file_find_close ends the walk.
 * The parameter source is process-wide state, so TearDown clears it before the next test.
 */
#include "engine/data/file_system_builtins.h"

#include "engine/foundation/memory_manager.h"
#include "tests/data/file_test_support.h"

namespace data_file_system_builtins_test {

namespace {

// Adds parameter-source cleanup and a helper that drains one file search into a list.
class FileSystem : public FileTest {
protected:
    // Resets the parameter source before the base TearDown, so callbacks installed by one test,
    // such as the lambdas in ParametersAndEnvironment, cannot reach the next.
    void TearDown() override {
        FileSystem_SetParameterSource(ParameterSource{nullptr, nullptr});
        FileTest::TearDown();
    }
    // Collects the names of one find walk: file_find_first starts it with the mask, then
    // file_find_next is called until it returns the empty string, which ends the loop. A walk that
    // matches nothing gives an empty vector.
    static std::vector<std::string> FindAll(const char* mask) {
        std::vector<std::string> names;
        for (std::string n = Text("file_find_first", {S(mask), R(0)}); !n.empty(); n = Text("file_find_next", {}))
            names.push_back(n);
        return names;
    }
};

TEST_F(FileSystem, FindFirstWalksSaveAreaThenBundleWithoutDuplicates) {
    WriteFile(SavePath("b.sav"), "1");
    WriteFile(SavePath("a.sav"), "2");
    WriteFile(BundlePath("a.sav"), "3");
    WriteFile(BundlePath("c.sav"), "4");
    WriteFile(SavePath("other.txt"), "5");
    EXPECT_EQ(FindAll("*.sav"), (std::vector<std::string>{"a.sav", "b.sav", "c.sav"}));
    // The walk does not start again, and nothing matches gives "".
    EXPECT_EQ(Text("file_find_next", {}), "");
    EXPECT_EQ(Text("file_find_first", {S("*.none"), R(0)}), "");
    EXPECT_EQ(Text("file_find_next", {}), "");

    // A walk cut short by file_find_close leaves file_find_next with nothing to return.
    Text("file_find_first", {S("*.sav"), R(0)});
    Call("file_find_close", {});
    EXPECT_EQ(Text("file_find_next", {}), "");
}

// Folders appear in the walk as well as files. The result must not change with LANG, including a
// value that names a character set that does not exist.
TEST_F(FileSystem, FindFirstNamesFoldersAndWorksUnderAnyLang) {
    ASSERT_EQ(Num("directory_create", {S("saves/slot1")}), 1.0);
    WriteFile(SavePath("saves/x.dat"), "x");
    // LANG is copied into a std::string because the pointer from getenv may not survive setenv. It
    // is restored or unset afterwards so later tests see the environment they started with.
    const char* saved = std::getenv("LANG");
    std::string keep = saved ? saved : "";
    for (const char* lang : {"C", "en_US.UTF-8", "de_DE.ISO-8859-1@euro", "xx.NO-SUCH-SET"}) {
        setenv("LANG", lang, 1);
        EXPECT_EQ(FindAll("saves/*"), (std::vector<std::string>{"slot1", "x.dat"})) << lang;
    }
    if (saved)
        setenv("LANG", keep.c_str(), 1);
    else
        unsetenv("LANG");
}

// Names split on both '/' and '\\'. filename_path keeps the trailing separator and filename_dir
// drops it. The extension starts at the last '.', even when a '/' follows it, as in "dir.x/file",
// and filename_drive gives back "c/d/e.txt" unchanged.
TEST_F(FileSystem, FileNames) {
    const struct {
        const char* builtin;
        const char* name;
        const char* expected;
    } cases[] = {
        {"filename_name", "c/d/e.txt", "e.txt"},
        {"filename_name", "c\\d\\e.txt", "e.txt"},
        {"filename_name", "plain", "plain"},
        {"filename_ext", "c/d/e.txt", ".txt"},
        {"filename_ext", "dir.x/file", ".x/file"},
        {"filename_ext", "none", ""},
        {"filename_path", "c/d/e.txt", "c/d/"},
        {"filename_dir", "c/d/e.txt", "c/d"},
        {"filename_dir", "c\\d\\e.txt", "c\\d"},
        {"filename_path", "/e.txt", ""},
        {"filename_drive", "c/d/e.txt", "c/d/e.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.builtin, {S(c.name)}), c.expected) << c.builtin << " " << c.name;

    // When the name has a '.', everything from it onward is replaced by the extension exactly as
    // given, so "a.txt" with "png" becomes "apng". A name without a '.' gets a '.' in front of the
    // extension. The dot in "dir.x" counts, so "dir.x/file" with ".y" becomes "dir.y".
    const struct {
        const char* name;
        const char* extension;
        const char* expected;
    } changes[] = {
        {"a.txt", ".png", "a.png"}, {"a.txt", "png", "apng"},  {"a", "png", "a.png"},
        {"a", ".png", "a.png"},     {"a", "", "a"},            {"dir.x/file", ".y", "dir.y"},
    };
    for (const auto& c : changes)
        EXPECT_EQ(Text("filename_change_ext", {S(c.name), S(c.extension)}), c.expected) << c.name << " " << c.extension;
}

// A name without folders is resolved from where the file exists. In the save area filename_path
// gives the save directory itself, a bundle file's dir is "assets", and a name found nowhere gives
// an empty path.
TEST_F(FileSystem, PathOfABareNameComesFromWhereTheFileIs) {
    WriteFile(SavePath("here.txt"), "x");
    // The save area's folder ends in "//": its path keeps both, its dir neither.
    std::string folder = save_;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    EXPECT_EQ(Text("filename_path", {S("here.txt")}), save_);
    EXPECT_EQ(Text("filename_dir", {S("here.txt")}), folder);
    WriteFile(BundlePath("bundled.txt"), "x");
    EXPECT_EQ(Text("filename_dir", {S("bundled.txt")}), "assets");
    EXPECT_EQ(Text("filename_path", {S("nowhere.txt")}), "");
}

// A missing string argument gives "" and a report naming the builtin. The text is searched across
// the last error and the collected fatal messages, so either channel satisfies the check.
TEST_F(FileSystem, MissingNameIsAFatalReport) {
    for (const char* builtin : {"filename_path", "filename_dir"}) {
        s_fatal.clear();
        ClearErrors();
        EXPECT_EQ(Text(builtin, {U()}), "");
        std::string all = LastError();
        for (const std::string& f : s_fatal) all += f;
        EXPECT_NE(all.find(std::string("null string passed to ") + builtin), std::string::npos) << all;
    }
}

// file_copy reads the save area before the bundle and writes into the save area, creating the
// copies folder. It keeps binary bytes (the source starts with a zero byte) and returns 0 on
// success. When no source opens, it returns -1 and prints a console message.
TEST_F(FileSystem, CopyRenameAndDirectories) {
    WriteFile(BundlePath("data/src.bin"), std::string("\0\1\2bundle", 9));
    EXPECT_EQ(Num("file_copy", {S("data/src.bin"), S("copies/dst.bin")}), 0.0);
    EXPECT_EQ(ReadFile(SavePath("copies/dst.bin")), std::string("\0\1\2bundle", 9));

    WriteFile(SavePath("data/src.bin"), "save area wins");
    EXPECT_EQ(Num("file_copy", {S("data/src.bin"), S("copies/dst.bin")}), 0.0);
    EXPECT_EQ(ReadFile(SavePath("copies/dst.bin")), "save area wins");
    {
        ConsoleCapture out;
        EXPECT_EQ(Num("file_copy", {S("missing.bin"), S("x.bin")}), -1.0);
        EXPECT_NE(out.Take().find("Unable to open source file missing.bin"), std::string::npos);
    }

    // file_rename returns 1 on success and 0 when the source is gone, so the second rename of
    // dst.bin fails.
    EXPECT_EQ(Num("file_rename", {S("copies/dst.bin"), S("copies/moved.bin")}), 1.0);
    EXPECT_FALSE(Exists(SavePath("copies/dst.bin")));
    EXPECT_EQ(ReadFile(SavePath("copies/moved.bin")), "save area wins");
    EXPECT_EQ(Num("file_rename", {S("copies/dst.bin"), S("copies/again.bin")}), 0.0);
    // A bundle file is not the save area's to rename.
    EXPECT_EQ(Num("file_rename", {S("data/only_bundle"), S("x")}), 0.0);

    EXPECT_EQ(Num("directory_exists", {S("copies")}), 1.0);
    EXPECT_EQ(Num("directory_exists", {S("data")}), 1.0);
    // directory_exists answers 0 for a file, here copies/moved.bin, as well as for a missing name.
    EXPECT_EQ(Num("directory_exists", {S("copies/moved.bin")}), 0.0);
    EXPECT_EQ(Num("directory_exists", {S("nowhere")}), 0.0);
    // One directory_create call makes every missing level of the path.
    EXPECT_EQ(Num("directory_create", {S("new/deep/folder")}), 1.0);
    EXPECT_TRUE(Exists(SavePath("new/deep/folder")));
    Call("directory_destroy", {S("new/deep/folder")});
    // An ordinary file in the save area gives 0 as its attributes.
    EXPECT_EQ(Num("file_attributes", {S("copies/moved.bin"), R(0)}), 0.0);
}

// A 5000-character name is turned away with each builtin's failure value: 0, "" or -1. The capture
// silences file_copy's console message.
TEST_F(FileSystem, OverlongNamesAreRefusedNotOverflowed) {
    std::string longName(5000, 'n');
    EXPECT_EQ(Num("file_rename", {S(longName.c_str()), S("x")}), 0.0);
    EXPECT_EQ(Num("directory_create", {S(longName.c_str())}), 0.0);
    EXPECT_EQ(Num("directory_exists", {S(longName.c_str())}), 0.0);
    EXPECT_EQ(Text("file_find_first", {S(longName.c_str()), R(0)}), "");
    ConsoleCapture quiet;
    EXPECT_EQ(Num("file_copy", {S("a"), S(longName.c_str())}), -1.0);
}

// Launching programs is refused. An empty command returns 0, and any other command returns -1 and
// prints "Cannot execute" with its name. The console is captured around all three calls and read
// once.
TEST_F(FileSystem, ProgramsCannotBeStarted) {
    double none, shell, program;
    std::string text;
    {
        ConsoleCapture out;
        none = Num("execute_shell", {S(""), S("")});
        shell = Num("execute_shell", {S("ls"), S("-l")});
        program = Num("execute_program", {S("game2"), S(""), R(1)});
        text = out.Take();
    }
    EXPECT_EQ(none, 0.0);
    EXPECT_EQ(shell, -1.0);
    EXPECT_EQ(program, -1.0);
    EXPECT_NE(text.find("Cannot execute ls\n"), std::string::npos);
    EXPECT_NE(text.find("Cannot execute game2\n"), std::string::npos);
}

// The parameter source is a pair of callbacks, a count and an indexed getter. With three
// parameters, indexes -1 and 3 are out of range: they give "" from the builtin and nullptr from
// Parameter_String.
TEST_F(FileSystem, ParametersAndEnvironment) {
    static const char* kParams[] = {"runner", "-game", "game.unx"};
    FileSystem_SetParameterSource(ParameterSource{[] { return 3; }, [](int32_t i) { return kParams[i]; }});
    EXPECT_EQ(Num("parameter_count", {}), 3.0);
    EXPECT_EQ(Text("parameter_string", {R(1)}), "-game");
    EXPECT_EQ(Text("parameter_string", {R(-1)}), "");
    EXPECT_EQ(Text("parameter_string", {R(3)}), "");
    // Parameter_String returns an allocated string that the caller must release with
    // MemoryManager::Free.
    char* p = Parameter_String(2);
    EXPECT_STREQ(p, "game.unx");
    MemoryManager::Free(p);
    EXPECT_EQ(Parameter_String(3), nullptr);

    // The fixture pointed HOME at root_, so the variable reads back as that folder, and an unset
    // variable gives "".
    EXPECT_EQ(Text("environment_get_variable", {S("HOME")}), root_);
    EXPECT_EQ(Text("environment_get_variable", {S("SURELY_NOT_SET_ANYWHERE_42")}), "");

    // A source whose callbacks are both null counts zero parameters.
    FileSystem_SetParameterSource(ParameterSource{nullptr, nullptr});
    EXPECT_EQ(Parameter_Count(), 0);
}

}  // namespace

}  // namespace data_file_system_builtins_test
