/*
 * Exercises the game-file loader from the raw container check up to loading whole files from disk.
 * Generated files (gamepack::WriteGame, Form, Bytes) are loaded through the LoaderTest fixture.
 * TearDown then SetUp reset the loader's global state between cases. Tests that go through
 * RunnerLoadGame first make a temporary working folder with BundleFolder, because files are looked
 * up under "assets/". The death tests run the load in a child process and match the message, which
 * is redirected from standard output to standard error, against an exit code of 1.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/graphics.h"
#include "engine/runner/debug_side_file.h"
#include "engine/foundation/game_header.h"
#include "engine/script/script.h"
#include "tests/runner/loader_fixture.h"
#include "tests/leak_check.h"

namespace runner_game_file_test {

using namespace loader_test;

namespace {

// Builds a per-process path so concurrent test processes never share a folder. With
// RUNNER_TEST_TMP unset and process id 1234, "bundle" gives "/tmp/bundle_1234".
std::string TempPath(const char* name) {
    const char* dir = std::getenv("RUNNER_TEST_TMP");
    std::string base = dir ? dir : "/tmp";
    return base + "/" + name + "_" + std::to_string(getpid());
}

// Writes the bytes unchanged in binary mode; the stream's state is not checked.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A temporary folder made the working directory, with a bundle folder
// "assets/" in it; the old working directory comes back at the end.
class BundleFolder {
public:
    // The old working directory is saved before chdir so the destructor can return to it, with "."
    // if getcwd fails. mkdir results are ignored, so a folder left by an earlier run is reused.
    BundleFolder() : dir_(TempPath("bundle")) {
        char cwd[4096];
        saved_ = getcwd(cwd, sizeof cwd) ? cwd : ".";
        mkdir(dir_.c_str(), 0755);
        mkdir((dir_ + "/assets").c_str(), 0755);
        EXPECT_EQ(chdir(dir_.c_str()), 0);
    }
    // Order matters: files_ holds paths relative to the bundle folder, so they and "assets" are
    // removed while it is still the working directory. The folder itself is removed only after
    // leaving it.
    ~BundleFolder() {
        for (const std::string& f : files_) std::remove(f.c_str());
        rmdir("assets");
        EXPECT_EQ(chdir(saved_.c_str()), 0);
        rmdir(dir_.c_str());
    }
    // The recorded path is relative ("assets/name"), matching where RunnerLoadGame looks and where
    // the destructor deletes it.
    void Add(const std::string& name, const std::vector<uint8_t>& bytes) {
        files_.push_back("assets/" + name);
        WriteFile(files_.back(), bytes);
    }

private:
    // Folder from TempPath; it becomes the working directory while the object lives.
    std::string dir_;
    // Working directory before construction, restored by the destructor.
    std::string saved_;
    // Every file added, for removal in the destructor.
    std::vector<std::string> files_;
};

}  // namespace

// A container is valid when its tag is "FORM" or the reversed "MROF" and the length word at offset
// 4 equals the file size minus 8. The last case shows that a bare eight-byte header with length 0
// is still rejected, even though 0 equals 8 - 8.
TEST(GameFileContainer, TagAndLengthDecideWhetherChunksAreRead) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool valid;
    };
    std::vector<uint8_t> ok = Form({{"GEN8", {1, 2, 3}}});
    std::vector<uint8_t> mrof = ok;
    std::memcpy(mrof.data(), "MROF", 4);
    std::vector<uint8_t> longer = ok;
    // Raises the stored length by one, so it no longer equals size - 8.
    longer[4] += 1;
    std::vector<uint8_t> other = ok;
    std::memcpy(other.data(), "RIFF", 4);
    const Case cases[] = {
        {"FORM with exact length", ok, true},
        {"MROF is accepted too", mrof, true},
        {"length one too large", longer, false},
        {"another tag", other, false},
        {"eight bytes only", {'F', 'O', 'R', 'M', 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameFile_IsValidContainer(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), c.valid) << c.name;
    }
}

// Nine-byte image: "ab" at 4 ends at the zero byte at 6, while "cd" at 7 reaches the end without a
// terminator. Range(5, 4) covers bytes 5..8, the last byte, but Range(6, 4) would need byte 9.
// 0xFFFFFFFC + 8 wraps to 4 in 32 bits, and it is still refused. Contains accepts the one-past-end
// pointer (data + 9) but not data + 10.
TEST(GameFileImage, OffsetsAndStringsAreCheckedAgainstTheImage) {
    std::vector<uint8_t> image = {'F', 'O', 'R', 'M', 'a', 'b', 0, 'c', 'd'};
    GameFile_SetImage(image.data(), static_cast<uint32_t>(image.size()));
    EXPECT_STREQ(GameFile_String(4), "ab");
    EXPECT_EQ(GameFile_String(0), nullptr) << "offset 0 means none";
    EXPECT_EQ(GameFile_String(7), nullptr) << "text running off the end";
    EXPECT_EQ(GameFile_String(9), nullptr);
    EXPECT_EQ(GameFile_String(0xFFFFFFFFu), nullptr);
    EXPECT_NE(GameFile_Range(5, 4), nullptr);
    EXPECT_EQ(GameFile_Range(6, 4), nullptr);
    EXPECT_EQ(GameFile_Range(0xFFFFFFFCu, 8), nullptr) << "offset + size must not wrap";
    EXPECT_TRUE(GameFile_Contains(image.data() + 9));
    EXPECT_FALSE(GameFile_Contains(image.data() + 10));
    // Clears the image so no later test sees a pointer into this local vector.
    GameFile_SetImage(nullptr, 0);
}

// Each GLOB index must resolve, through CCode, to the kFunctions entry with the same index and
// name. Executing it must reach that function, which records its index in g_CalledCode.
TEST_F(LoaderTest, WriterFixtureLoadsAndGlobIndicesBindToTheirFunctions) {
    std::vector<uint8_t> file = gamepack::WriteGame(SmallGame());
    ASSERT_TRUE(Load(file));
    EXPECT_TRUE(Header_State().loaded);
    ASSERT_EQ(Script_GlobalInitCode().count, 2);
    for (int i = 0; i < Script_GlobalInitCode().count; ++i) {
        int32_t index = Script_GlobalInitCode().indices[i];
        CCode code(index, 0);
        ASSERT_NE(code.compiled, nullptr);
        EXPECT_EQ(code.compiled, &kFunctions[index]);
        EXPECT_STREQ(code.name, kFunctions[index].name);
        // Reset so a value left by the previous index cannot satisfy the check.
        g_CalledCode = -1;
        Code_Execute(nullptr, nullptr, &code, nullptr, 0);
        EXPECT_EQ(g_CalledCode, index);
    }
    ASSERT_EQ(GameFile_GameEndCode()->count, 1);
    EXPECT_EQ(GameFile_GameEndCode()->indices[0], 1);
    EXPECT_GT(GameFile_StringCount(), 0u);
}

// An unknown id fails the load, but the walk still reads later chunks: KREN, written after ZZZZ,
// sets the game-end list to {3}. DAFL and STAT are skipped without a message.
TEST_F(LoaderTest, UnknownChunkIsReportedAndFailsTheLoadButTheWalkGoesOn) {
    gamepack::GameDescription g = SmallGame();
    g.extra = {{"ZZZZ", {1, 2, 3, 4}}, {"DAFL", {9}}, {"STAT", {9, 9}}};
    g.gameEnd = {3};  // KREN comes after the unknown chunk
    std::vector<uint8_t> file = gamepack::WriteGame(g);
    bool ok = true;
    std::string out = LoadCapturing(file, &ok);
    EXPECT_FALSE(ok);
    // The id read as a little-endian word, first character in the low byte; the message prints it
    // as a signed int.
    const uint32_t number = 'Z' | ('Z' << 8) | ('Z' << 16) | (static_cast<uint32_t>('Z') << 24);
    EXPECT_NE(out.find("unknown Chunk ZZZZ:" + std::to_string(static_cast<int>(number)) + "\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("DAFL"), std::string::npos) << "ignored chunks are not reported";
    ASSERT_EQ(GameFile_GameEndCode()->count, 1);
    EXPECT_EQ(GameFile_GameEndCode()->indices[0], 3);
}

// Every chunk here is either on the ignored list or empty; the empty ZZZZ shows that a zero length
// skips even an unknown id.
TEST_F(LoaderTest, IgnoredAndEmptyChunksLoad) {
    gamepack::GameDescription g = SmallGame();
    g.extra = {{"DAFL", {}}, {"HELP", {1}}, {"RASP", {1}}, {"PSPS", {1}}, {"STAT", {1}}, {"ZZZZ", {}}};
    std::vector<uint8_t> file = gamepack::WriteGame(g);
    bool ok = false;
    std::string out = LoadCapturing(file, &ok);
    EXPECT_TRUE(ok) << "a zero-length chunk is skipped whatever its id: " << out;
}

// Each broken file must fail with the "Corrupt game file: " message rather than reading past the
// buffer.
TEST_F(LoaderTest, TruncatedOrOverlongChunksFailWithAClearMessage) {
    std::vector<uint8_t> good = gamepack::WriteGame(SmallGame());
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    std::vector<uint8_t> overlong = good;
    // Bytes 12..15 are the first chunk's length word (8-byte container header, then its 4-byte
    // tag); the high byte 0x7F makes it near 2^31.
    overlong[8 + 4] = 0xFF;  // header chunk length far beyond the file
    overlong[8 + 7] = 0x7F;
    std::vector<uint8_t> cut = good;
    cut.resize(good.size() - 3);  // the last chunk loses bytes; container length fixed up
    // The container length is fixed up so the container check passes and the failure must come
    // from the chunk walk.
    uint32_t len = static_cast<uint32_t>(cut.size() - 8);
    std::memcpy(cut.data() + 4, &len, 4);
    std::vector<uint8_t> dangling = good;
    // Three bytes cannot hold an 8-byte chunk header.
    dangling.insert(dangling.end(), {'K', 'R', 'E'});  // a chunk header cut off
    len = static_cast<uint32_t>(dangling.size() - 8);
    std::memcpy(dangling.data() + 4, &len, 4);
    std::vector<uint8_t> shortFile = good;
    // Here the container length still states the full size, so the stated length and the real size
    // disagree.
    shortFile.resize(good.size() / 2);  // cut short, the container length as written
    for (Case c : {Case{"chunk length past the end", overlong}, Case{"last chunk cut short", cut},
                   Case{"chunk header cut off", dangling}, Case{"file cut short", shortFile}}) {
        // Reset first so each case starts from a clean loader state.
        TearDown();
        SetUp();
        bool ok = true;
        std::string out = LoadCapturing(c.file, &ok);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_NE(out.find("Corrupt game file: "), std::string::npos) << c.name << ": " << out;
    }
}

// A file that is not a game does not run as an empty game: it ends the
// process like a missing file, whatever else it holds.
TEST_F(LoaderTest, TexturePagesTakeTheIdsOfTheTexturesTheyName) {
    // TXTR at 0 (two three-word entries at 12 and 24, image data at 36),
    // TPAG at 40 (entries at 56, 78 and 100 naming pages 1, -1 and 2).
    Bytes b;
    // Texture entry at 12 names page id 1, entry at 24 page id 0; both point their image data at
    // 36.
    b.u32(2).u32(12).u32(24);
    b.u32(1).u32(0).u32(36);
    b.u32(0).u32(2).u32(36);
    b.text("PNG");
    // Each page entry is 22 bytes, 20 zeros then a 16-bit page number, so 56, 78 and 100 follow a
    // 16-byte header and the chunk ends at 122.
    b.u32(3).u32(56).u32(78).u32(100);
    for (int16_t page : {int16_t{1}, int16_t{-1}, int16_t{2}}) {
        b.zeros(20);
        b.u8(static_cast<uint8_t>(page)).u8(static_cast<uint8_t>(static_cast<uint16_t>(page) >> 8));
    }
    ASSERT_EQ(b.b.size(), 122u);
    GameFile_SetImage(b.b.data(), static_cast<uint32_t>(b.b.size()));
    Header_StateForLoad().header.majorVersion = 2;
    // Hands the page table at 40 to the loader before TXTR_Load, which rewrites the page numbers
    // it finds there.
    TPAG_Remember(b.b.data() + 40, 16);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(TXTR_Load(b.b.data(), 40, b.b.data()));
    const std::string out = ::testing::internal::GetCapturedStdout();
    // One line of output for each of the two entries left unchanged.
    EXPECT_EQ(out, "what!!!!\nwhat!!!!\n") << "-1 and a page not below the count are left alone";
    ASSERT_EQ(TXTR_Count(), 2);
    // Page 1 is below the count of 2 and becomes texture 1's id; -1 stays 0xFFFF, and 2 (not below
    // 2) stays 2.
    EXPECT_EQ(GameFile_U16(b.b.data() + 56 + 20), static_cast<uint16_t>(TXTR_TextureId(1)));
    EXPECT_EQ(GameFile_U16(b.b.data() + 78 + 20), 0xFFFFu);
    EXPECT_EQ(GameFile_U16(b.b.data() + 100 + 20), 2u);
}

// In the child, stdout is pointed at stderr, where EXPECT_EXIT matches the message, and leak
// checking is skipped because the process ends inside the loader. std::exit(0) makes a load that
// returns instead of exiting fail the expected code of 1.
TEST(GameFileDeathTest, FileThatIsNotAGameEndsTheProcessWithCodeOne) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> riff = gamepack::WriteGame(SmallGame());
    std::memcpy(riff.data(), "RIFF", 4);
    for (const Case& c : {Case{"other tag, valid chunks", riff}, Case{"shorter than a tag", {'F', 'O'}},
                          Case{"empty file", {}}}) {
        EXPECT_EXIT(
            {
                test_support::SkipLeakCheckAtExit();
                dup2(2, 1);  // the message goes to standard output
                BundleFolder bundle;
                bundle.Add("not_a_game.unx", c.bytes);
                RunnerLoadGame("not_a_game.unx");
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), "ShowMessage: Unable to find game!!: not_a_game.unx")
            << c.name;
    }
}

// With launchedByGame set, a rejected file calls endGame and returns false instead of exiting. The
// flag is static because the captureless lambda can reach only statics, and it is reset in case
// the test runs again in the same process. The error environment is saved and restored so later
// tests keep the default.
TEST_F(LoaderTest, NonFormFileEndsOnlyTheGameWhenLaunchedByAnotherGame) {
    static bool ended = false;
    ended = false;
    std::vector<uint8_t> file = gamepack::WriteGame(SmallGame());
    std::memcpy(file.data(), "RIFF", 4);
    BundleFolder bundle;
    bundle.Add("not_form.unx", file);
    ErrorEnvironment saved = Error_GetEnvironment();
    Error_GetEnvironment().launchedByGame = true;
    Error_GetEnvironment().endGame = [] { ended = true; };
    Console_SetDebugOutput(true);
    ::testing::internal::CaptureStdout();
    const bool loaded = RunnerLoadGame("not_form.unx");
    std::string out = ::testing::internal::GetCapturedStdout();
    Console_SetDebugOutput(false);
    Error_GetEnvironment() = saved;
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(ended);
    EXPECT_NE(out.find("ShowMessage: Unable to find game!!: not_form.unx"), std::string::npos) << out;
    // The container is rejected before the message that reports a found file.
    EXPECT_EQ(out.find("IFF wad found"), std::string::npos) << out;
    // A rejected file's image is not kept.
    EXPECT_EQ(GameFile_Image(), nullptr) << "nothing of the file stays loaded";
}

// RunnerLoadGame accepts the reversed tag and keeps the image; the test then finishes the load
// with Code_Load and LoadGameData on that image.
TEST_F(LoaderTest, ReversedTagIsAcceptedAsAGame) {
    std::vector<uint8_t> file = gamepack::WriteGame(SmallGame());
    std::memcpy(file.data(), "MROF", 4);
    BundleFolder bundle;
    bundle.Add("mrof.unx", file);
    Console_SetDebugOutput(true);
    ::testing::internal::CaptureStdout();
    const bool loaded = RunnerLoadGame("mrof.unx");
    std::string out = ::testing::internal::GetCapturedStdout();
    Console_SetDebugOutput(false);
    ASSERT_TRUE(loaded);
    EXPECT_NE(out.find("IFF wad found"), std::string::npos) << out;
    EXPECT_TRUE(Code_Load(GameFile_Image(), GameFile_Size()));
    EXPECT_TRUE(LoadGameData());
    EXPECT_TRUE(Header_State().loaded);
}

TEST_F(LoaderTest, GameFileIsReadWholeFromDisk) {
    std::vector<uint8_t> file = gamepack::WriteGame(SmallGame());
    BundleFolder bundle;
    bundle.Add("small.unx", file);
    ::testing::internal::CaptureStdout();
    // "Small.unx" finds "assets/small.unx" only because the name is lower-cased.
    ASSERT_TRUE(RunnerLoadGame("Small.unx")) << "bundle names are lower-cased";
    std::string out = ::testing::internal::GetCapturedStdout();
    // The log line shows the bundle path and the byte count, and the image matches the file byte
    // for byte.
    EXPECT_NE(out.find("Loaded File assets/small.unx(" + std::to_string(file.size()) + ")"), std::string::npos) << out;
    ASSERT_EQ(GameFile_Size(), file.size());
    EXPECT_EQ(0, std::memcmp(GameFile_Image(), file.data(), file.size()));
    EXPECT_TRUE(Code_Load(GameFile_Image(), GameFile_Size()));
    EXPECT_TRUE(LoadGameData());
}

// GameFile_CurrentGame is compared with its value after the first load, not with "first.unx",
// because another test in this process may have set it earlier.
TEST_F(LoaderTest, FirstGameLoadedStaysTheCurrentGame) {
    BundleFolder bundle;
    bundle.Add("first.unx", gamepack::WriteGame(SmallGame()));
    bundle.Add("second.unx", gamepack::WriteGame(SmallGame()));
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(RunnerLoadGame("first.unx"));
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(GameFile_CurrentGame(), nullptr);
    // Another test of this process may have loaded a game first.
    const std::string current = GameFile_CurrentGame();
    // Releases the first game so the second load starts from nothing.
    GameData_Release();
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(RunnerLoadGame("second.unx"));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(GameFile_CurrentGame(), current) << "remembered once per process";
}

TEST_F(LoaderTest, EveryLoadTakesTheExecutablesGameUnlessOneWasSetForIt) {
    // Like kFunctions, the list ends with an empty entry; functionCount 1 leaves that entry out.
    const CompiledFunction own[] = {CompiledFunction_Code("krl_GlobalScript_0", Fn0), CompiledFunction{}};
    CompiledCodeDescriptor game{};
    game.functions = own;
    game.functionCount = 1;
    GameFile_SetCompiledGame(game);
    struct Forget {
        // Clears the descriptor when the test ends, including on an early return from a failed
        // ASSERT, so later tests load with none set.
        ~Forget() { GameFile_SetCompiledGame(CompiledCodeDescriptor{}); }
    } forget;
    BundleFolder bundle;
    bundle.Add("own.unx", gamepack::WriteGame(SmallGame()));
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(RunnerLoadGame("own.unx"));
    EXPECT_EQ(GameFile_Descriptor()->functions, desc.d.functions) << "the descriptor set for this load wins";
    GameData_Release();
    // Each reload after a release must bind the descriptor set through GameFile_SetCompiledGame,
    // with its single function.
    for (int pass = 0; pass < 2; ++pass) {  // every later pass of the restart loop
        ASSERT_TRUE(RunnerLoadGame("own.unx"));
        EXPECT_EQ(GameFile_Descriptor()->functions, own) << pass;
        EXPECT_EQ(GameFile_Descriptor()->functionCount, 1) << pass;
        GameData_Release();
    }
    ::testing::internal::GetCapturedStdout();
}

TEST(GameFileDeathTest, MissingGameFileEndsTheProcessWithCodeOne) {
    // The process id in the name keeps a leftover file from ever matching.
    const std::string name = "does_not_exist_" + std::to_string(getpid()) + ".unx";
    EXPECT_EXIT(
        {
            test_support::SkipLeakCheckAtExit();
            dup2(2, 1);  // the message goes to standard output
            RunnerLoadGame(name.c_str());
        },
        ::testing::ExitedWithCode(1), "ShowMessage: Unable to find game!!: " + name);
}

// The missing file goes through the same path as a rejected one: with launchedByGame set, endGame
// runs, the call returns false and the process continues.
TEST_F(LoaderTest, MissingGameFileEndsOnlyTheGameWhenLaunchedByAnotherGame) {
    static bool ended = false;
    ended = false;
    ErrorEnvironment saved = Error_GetEnvironment();
    Error_GetEnvironment().launchedByGame = true;
    Error_GetEnvironment().endGame = [] { ended = true; };
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(RunnerLoadGame("absent_game_file.unx"));
    ::testing::internal::GetCapturedStdout();
    Error_GetEnvironment() = saved;
    EXPECT_TRUE(ended);
}

TEST_F(LoaderTest, DebugSideFileBesideTheGameIsReadFromTheBundle) {
    char name[64];
    // The side-file name replaces the extension of the last path part; "game" has none, and the
    // dot in "dir.v2" is not taken for one.
    EXPECT_FALSE(DebugSideFile_Name("game", name, sizeof name)) << "no side file without an extension";
    ASSERT_TRUE(DebugSideFile_Name("dir.v2/game.unx", name, sizeof name));
    EXPECT_STREQ(name, "dir.v2/game.dvdebug");

    Bytes dbgi, inst, scpt;
    // The leading zero words are skipped: debugInfo and scriptInfo point at the word after them,
    // and instances points just past the count of 2.
    dbgi.u32(0).u32(0x11111111);
    inst.u32(2).u32(7).u32(8);
    scpt.u32(0).u32(0x22222222);
    // The unknown XXXX chunk sits between known ones and must not stop SCPT from being read.
    std::vector<uint8_t> side = Form({{"DBGI", dbgi.b}, {"INST", inst.b}, {"XXXX", {1}}, {"SCPT", scpt.b}});
    std::memcpy(side.data(), "ABCD", 4);  // the tag is not checked
    BundleFolder bundle;
    bundle.Add("side.unx", gamepack::WriteGame(SmallGame()));
    bundle.Add("side.dvdebug", side);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(RunnerLoadGame("side.unx"));
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(DebugSideFile_Get().image, nullptr);
    ASSERT_NE(DebugSideFile_Get().debugInfo, nullptr);
    EXPECT_EQ(GameFile_U32(DebugSideFile_Get().debugInfo), 0x11111111u);
    EXPECT_EQ(DebugSideFile_Get().instanceCount, 2u);
    EXPECT_EQ(GameFile_U32(DebugSideFile_Get().instances + 4), 8u);
    EXPECT_EQ(GameFile_U32(DebugSideFile_Get().scriptInfo), 0x22222222u);
    // Releasing the game data also drops the side file.
    GameData_Release();
    EXPECT_EQ(DebugSideFile_Get().image, nullptr);

    std::vector<uint8_t> bad = side;
    // Flips the low bit of the length word, so it no longer equals size - 8.
    bad[4] ^= 1;  // wrong length: kept, but no chunk is read
    // The copy is made with MM_ALLOC because DebugSideFile_Read keeps the buffer as its image, and
    // DebugSideFile_Release frees it.
    uint8_t* copy = static_cast<uint8_t*>(MM_ALLOC(bad.size()));
    std::memcpy(copy, bad.data(), bad.size());
    DebugSideFile_Read(copy, static_cast<uint32_t>(bad.size()));
    EXPECT_EQ(DebugSideFile_Get().debugInfo, nullptr);
    DebugSideFile_Release();
}

}  // namespace runner_game_file_test
