/*
 * Tests that read game options from two sources: the option chunk of the game image and the
 * "options.ini" file beside the game. OptnImage writes hand-made chunk words little-endian, pools
 * their texts after the chunk, and registers the whole buffer as the game image for its lifetime
 * so text offsets resolve inside it. FlatFixture and FlagFixture encode the same settings in the
 * two chunk layouts, so ExpectFixtureSettings checks both. The Options fixture saves and restores
 * the startup options, runner flags and header fields it changes, and routes message dialogs into
 * a list. The INI tests feed text to Options_ReadLinux directly, or place a real file in a
 * temporary save area through OptionsFile.
 */
#include "engine/runner/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/ini_file.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/show_message.h"
#include "engine/runner/command_line.h"
#include "engine/runner/game_file.h"
#include "engine/foundation/game_header.h"
#include "engine/runner/runner_flags.h"
#include "engine/runner/startup.h"
#include "engine/script/constants.h"
#include "engine/script/runtime_error.h"
#include "tests/engine_fixture.h"
#include "tests/runner/loader_fixture.h"

namespace runner_options_test {

namespace {

// A game image made of one "OPTN" chunk at offset 0 followed by its texts.
// Chunk words are written by hand; a word given as a text becomes that
// text's offset in the image.
struct Word {
    // Holds either a literal 32-bit value or a text; OptnImage replaces a text with its offset in
    // the image.
    uint32_t value = 0;
    const char* text = nullptr;
    Word(uint32_t v) : value(v) {}
    // Negative ints wrap to unsigned, so -1 becomes 0xFFFFFFFF; the non-explicit constructors let
    // ints, unsigned values and texts mix in one brace list.
    Word(int v) : value(static_cast<uint32_t>(v)) {}
    Word(const char* t) : text(t) {}
};

class OptnImage {
public:
    // The first pass places each distinct text once after the chunk with its terminating NUL, so
    // repeated texts share one offset; with an empty constant table the flat fixture is 36 words,
    // so "opt" sits at byte 144.
    explicit OptnImage(const std::vector<Word>& words) {
        size_t chunkLength = 4 * words.size();
        std::map<std::string, uint32_t> offsets;
        std::vector<uint8_t> pool;
        for (const Word& w : words) {
            if (!w.text || offsets.count(w.text)) continue;
            offsets[w.text] = static_cast<uint32_t>(chunkLength + pool.size());
            pool.insert(pool.end(), w.text, w.text + strlen(w.text) + 1);
        }
        for (const Word& w : words) {
            uint32_t v = w.text ? offsets[w.text] : w.value;
            // Each word is written low byte first.
            for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
        // length_ covers only the chunk words; the loaders get it as the chunk length, while
        // offsets are taken from the image start and may point past the chunk into the pool.
        length_ = static_cast<uint32_t>(chunkLength);
        bytes_.insert(bytes_.end(), pool.begin(), pool.end());
        // The image stays registered until destruction, so bytes_ must not be resized after this
        // point, or the registered pointer would go stale.
        GameFile_SetImage(bytes_.data(), static_cast<uint32_t>(bytes_.size()));
    }
    ~OptnImage() { GameFile_SetImage(nullptr, 0); }
    // OPTN_Load can return true where Option_Load refuses the layout, as the version test shows.
    bool Load() { return OPTN_Load(bytes_.data(), length_, bytes_.data()); }
    bool LoadOption() { return Option_Load(bytes_.data(), length_, bytes_.data()); }
    uint32_t length_;

private:
    std::vector<uint8_t> bytes_;
};

std::vector<Word> Constants(const std::vector<std::pair<const char*, const char*>>& pairs) {
    // The braces build a vector holding one Word, the pair count, not a vector of that many
    // elements.
    std::vector<Word> words{static_cast<int>(pairs.size())};
    for (const auto& p : pairs) {
        words.emplace_back(p.first);
        words.emplace_back(p.second);
    }
    return words;
}

// The same options in the flat layout ...
std::vector<Word> FlatFixture(const std::vector<Word>& constants) {
    // In the flat layout each word at its noted byte offset is one setting; the constant table
    // follows at byte 140.
    std::vector<Word> w = {
        1,         // 0 start fullscreen
        0,         // 4 flag 1
        1,         // 8 new audio
        7,         // 12 flag 3 (any non-zero word is true)
        0,         // 16 show cursor
        77,        // 20 value A
        1,         // 24 flag 5
        0,         // 28 flag 6
        0x123456,  // 32 window colour
        1,         // 36 graphics hook
        11,        // 40 value B
        12,        // 44 value C
        13,        // 48 value D
        1,         // 52 flag 8
        14,        // 56 value E
        1, 0, 1, 0, 1, 0,  // 60..80 flags 9 to 14
        15,        // 84 value F
        1,         // 88 flag 15
        0,         // 92 flag 16
        -1, -1,    // 96 not read
        "opt",     // 104 option text
        1,         // 108 flag 17
        9,         // 112 value G
        0,         // 116 flag 18
        -1,        // 120 not read
        1,         // 124 flag 20
        1,         // 128 abort on all errors
        1,         // 132 variable default
        1,         // 136 flag 23
    };
    w.insert(w.end(), constants.begin(), constants.end());  // 140 count, 144 pairs
    return w;
}

// ... and in the flag layout.
std::vector<Word> FlagFixture(const std::vector<Word>& constants, int version = 2, uint32_t extraHighBits = 0) {
    // These bits match the settings that are true in the flat fixture, so both layouts decode to
    // the same options; extra bits are shifted in from bit 24 upward.
    const int bits[] = {0, 2, 3, 5, 7, 8, 9, 11, 13, 15, 17, 20, 21, 22, 23};
    uint64_t flags = 0;
    for (int b : bits) flags |= 1ull << b;
    flags |= static_cast<uint64_t>(extraHighBits) << 24;
    std::vector<Word> w = {
        static_cast<int>(0x80000000u),  // 0 negative marker
        version,                        // 4 layout version
        static_cast<uint32_t>(flags), static_cast<uint32_t>(flags >> 32),  // 8 flags
        77,        // 16 value A
        0x123456,  // 20 window colour
        11, 12, 13, 14, 15,  // 24..40 values B to F
        -1, -1,    // 44 not read
        "opt",     // 52 option text
        9,         // 56 value G
    };
    w.insert(w.end(), constants.begin(), constants.end());  // 60 count, 64 pairs
    return w;
}

class Options : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedStartup_ = g_StartupOptions;
        savedFlags_ = g_RunnerFlags;
        savedHeader_ = Header_State().header.version;
        savedClock_ = Header_State().format2;
        // A known baseline: no window request, header version 15 and format2 off; the loading
        // tests change these one at a time.
        g_StartupOptions.inAWindow = false;
        Header_StateForLoad().header.version = 15;
        Header_StateForLoad().format2 = false;
        Option_SetDefaults();
        // After the defaults, three options are cleared so that tests can see a loader set them.
        g_Options.flag23 = false;
        g_Options.spatialIndex = false;
        g_Options.boundingBox = false;
        g_OptionsFile = {};
        Code_Constant_Clear();
        messages_.clear();
        // Message dialogs go to Record, which stores the text and returns true, so tests read
        // messages without a real dialog.
        ShowMessage_SetDialog(Record);
    }
    void TearDown() override {
        ShowMessage_SetDialog(nullptr);
        Option_SetDefaults();
        Options_FreeFile();
        EngineTest::TearDown();
        g_StartupOptions = savedStartup_;
        g_RunnerFlags = savedFlags_;
        Header_StateForLoad().header.version = savedHeader_;
        Header_StateForLoad().format2 = savedClock_;
        // The flat and flag fixtures also turn on abort-on-all-errors in the error environment,
        // which outlives the options, so it is cleared here.
        Error_GetEnvironment().abortOnAllErrors = false;
        LoadSave_SetUnrestrictedFiles(false);
    }
    static bool Record(const char* text) {
        messages_.emplace_back(text);
        return true;
    }
    // Checks every setting that both fixtures encode alike.
    static void ExpectFixtureSettings() {
        const OptionSettings& o = g_Options;
        EXPECT_TRUE(o.startFullscreen);
        EXPECT_FALSE(o.flag1);
        EXPECT_TRUE(o.newAudio);
        EXPECT_TRUE(o.flag3);
        EXPECT_FALSE(o.showCursor);
        EXPECT_EQ(o.valueA, 77);
        EXPECT_TRUE(o.flag5);
        EXPECT_FALSE(o.flag6);
        EXPECT_EQ(o.windowColour, 0x123456);
        EXPECT_TRUE(o.graphicsHook);
        EXPECT_EQ(o.valueB, 11);
        EXPECT_EQ(o.valueC, 12);
        EXPECT_EQ(o.valueD, 13);
        EXPECT_TRUE(o.flag8);
        EXPECT_EQ(o.valueE, 14);
        const bool nineTo14[] = {true, false, true, false, true, false};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(o.flags9to14[i], nineTo14[i]) << "flag " << 9 + i;
        EXPECT_EQ(o.valueF, 15);
        EXPECT_TRUE(o.flag15);
        EXPECT_FALSE(o.flag16);
        ASSERT_NE(o.optionText, nullptr);
        EXPECT_STREQ(o.optionText, "opt");
        EXPECT_TRUE(o.flag17);
        EXPECT_EQ(o.valueG, 1);
        EXPECT_FALSE(o.flag18);
        EXPECT_TRUE(o.flag20);
        EXPECT_TRUE(o.abortOnAllErrors);
        EXPECT_TRUE(Error_GetEnvironment().abortOnAllErrors);
        EXPECT_TRUE(o.variableDefault);
        EXPECT_TRUE(o.flag23);
    }

    // Static so the static Record callback can append to it; SetUp clears it for each test.
    static inline std::vector<std::string> messages_;
    StartupOptions savedStartup_;
    RunnerFlags savedFlags_;
    uint8_t savedHeader_;
    bool savedClock_;
};

TEST_F(Options, FlatAndFlagLayoutsReadTheSameOptions) {
    const auto constants = Constants({{"A", "1"}, {"VersionMajor", "3"}, {"VersionMinor", "7"}});
    for (bool flagLayout : {false, true}) {
        Option_SetDefaults();
        OptnImage image(flagLayout ? FlagFixture(constants) : FlatFixture(constants));
        ASSERT_TRUE(image.LoadOption()) << "flag layout " << flagLayout;
        SCOPED_TRACE(flagLayout ? "flag layout" : "flat layout");
        ExpectFixtureSettings();
        // The version constants stay in the table as well, so all three pairs are counted.
        ASSERT_EQ(g_Options.constantCount, 3);
        EXPECT_STREQ(g_Options.constantNames[0], "A");
        EXPECT_STREQ(g_Options.constantValues[0], "1");
        EXPECT_STREQ(g_Options.constantNames[2], "VersionMinor");
        EXPECT_EQ(g_Options.versionMajor, 3);
        EXPECT_EQ(g_Options.versionMinor, 7);
    }
}

TEST_F(Options, FlagsOnlyTheFlagLayoutCarries) {
    // Bits 24 to 28: flags 24 and 25, spatial index, bounding box,
    // unrestricted files.
    {
        // 0x1F sets bits 24 to 28, the five options checked below.
        OptnImage image(FlagFixture(Constants({}), 2, 0x1F));
        ASSERT_TRUE(image.Load());
        EXPECT_TRUE(g_Options.flag24);
        EXPECT_TRUE(g_Options.flag25);
        EXPECT_TRUE(g_Options.spatialIndex);
        EXPECT_TRUE(g_Options.boundingBox);
        EXPECT_TRUE(g_Options.unrestrictedFiles);
    }
    {
        // The flat layout clears flags 24 and 25 and leaves the others.
        OptnImage image(FlatFixture(Constants({})));
        ASSERT_TRUE(image.Load());
        EXPECT_FALSE(g_Options.flag24);
        EXPECT_FALSE(g_Options.flag25);
        EXPECT_TRUE(g_Options.spatialIndex);
        EXPECT_TRUE(g_Options.boundingBox);
    }
    // With the game clock, the flag layout sets the spatial-index and
    // bounding-box options even when their bits are clear; the flat layout
    // leaves them as they were.
    Header_StateForLoad().format2 = true;
    // Both are cleared first so the checks show which layout sets them.
    g_Options.spatialIndex = g_Options.boundingBox = false;
    {
        OptnImage image(FlatFixture(Constants({})));
        ASSERT_TRUE(image.Load());
        EXPECT_FALSE(g_Options.spatialIndex);
        EXPECT_FALSE(g_Options.boundingBox);
    }
    {
        OptnImage image(FlagFixture(Constants({})));
        ASSERT_TRUE(image.Load());
        EXPECT_TRUE(g_Options.spatialIndex);
        EXPECT_TRUE(g_Options.boundingBox);
    }
}

TEST_F(Options, OldHeadersKeepFlag23AndInAWindowKeepsTheWindow) {
    // With header version 4, flag23 stays false in both layouts, and the window request forces
    // windowed start while other settings such as newAudio still load.
    Header_StateForLoad().header.version = 4;
    g_StartupOptions.inAWindow = true;
    for (bool flagLayout : {false, true}) {
        g_Options.flag23 = false;
        OptnImage image(flagLayout ? FlagFixture(Constants({})) : FlatFixture(Constants({})));
        ASSERT_TRUE(image.Load());
        EXPECT_FALSE(g_Options.flag23) << flagLayout;
        EXPECT_FALSE(g_Options.startFullscreen) << flagLayout;
        EXPECT_TRUE(g_Options.newAudio) << flagLayout;
    }
}

TEST_F(Options, FlagLayoutOfAnotherVersionIsIgnored) {
    // Layout version 3 instead of 2: Option_Load refuses it, so the defaults remain (cursor shown,
    // value A 100, white window, no constants).
    OptnImage image(FlagFixture(Constants({{"A", "1"}}), 3));
    EXPECT_FALSE(image.LoadOption());
    EXPECT_TRUE(image.Load()) << "the chunk walk goes on";
    EXPECT_TRUE(g_Options.showCursor);
    EXPECT_EQ(g_Options.valueA, 100);
    EXPECT_EQ(g_Options.windowColour, 0xFFFFFF);
    EXPECT_EQ(g_Options.constantCount, 0);
}

TEST_F(Options, SpecialConstantsAreConsumed) {
    // Names starting with "@@" are applied and removed from the table: SleepMargin sets the runner
    // flag, and DrawColour sets the draw colour, which stays unset without one.
    g_RunnerFlags.sleepMargin = 1;
    OptnImage image(FlatFixture(Constants({{"@@SleepMargin", "5"}, {"A", "1"}})));
    ASSERT_TRUE(image.Load());
    EXPECT_EQ(g_RunnerFlags.sleepMargin, 5);
    ASSERT_EQ(g_Options.constantCount, 1);
    EXPECT_STREQ(g_Options.constantNames[0], "A");
    EXPECT_FALSE(Options_DrawColour().set);

    // The colour text is parsed by its prefix: "0x" is hexadecimal (0xFF0000 = 16711680), a plain
    // number is decimal, and a leading zero means octal, so "010" is 8.
    const std::pair<const char*, uint32_t> colours[] = {{"0xFF0000", 16711680}, {"255", 255}, {"010", 8}};
    for (const auto& c : colours) {
        OptnImage withColour(FlagFixture(Constants({{"B", "2"}, {"@@DrawColour", c.first}, {"C", "3"}})));
        ASSERT_TRUE(withColour.Load());
        EXPECT_TRUE(Options_DrawColour().set);
        EXPECT_EQ(Options_DrawColour().colour, c.second) << c.first;
        ASSERT_EQ(g_Options.constantCount, 2);
        EXPECT_STREQ(g_Options.constantNames[0], "B");
        EXPECT_STREQ(g_Options.constantNames[1], "C");
    }
}

TEST_F(Options, ConstantTablesThatDoNotFitAreRefused) {
    {
        // The count word announces 1000 pairs, 8000 bytes that the chunk does not hold.
        std::vector<Word> words = FlatFixture({1000});  // 1000 pairs announced, none present
        OptnImage image(words);
        EXPECT_FALSE(image.Load());
    }
    {
        std::vector<Word> words = FlagFixture({2, "A", "1"});  // second pair missing
        OptnImage image(words);
        EXPECT_FALSE(image.Load());
    }
    {
        // Forty bytes of zeros: the first word is not the negative marker, so the flat layout
        // applies, and it needs more words than this.
        std::vector<Word> words(10, Word(0));  // too short for the flat layout
        OptnImage image(words);
        EXPECT_FALSE(image.Load());
    }
    {
        // Names outside the image are skipped; values outside it read as none.
        std::vector<Word> words = FlatFixture({2, 0x7FFFFFF0u, "1", "B", 0x7FFFFFF0u});
        OptnImage image(words);
        ASSERT_TRUE(image.Load());
        ASSERT_EQ(g_Options.constantCount, 1);
        EXPECT_STREQ(g_Options.constantNames[0], "B");
        EXPECT_EQ(g_Options.constantValues[0], nullptr);
    }
}

TEST_F(Options, OptionConstantsBecomeGameConstants) {
    {
        // The name is defined without its surrounding spaces.
        OptnImage image(FlatFixture(Constants({{" speed ", "10"}, {"lives", "3"}})));
        ASSERT_TRUE(image.Load());
        EXPECT_TRUE(Code_Constant_Prepare());
        ASSERT_NE(Code_Constant_Lookup("speed"), nullptr);
        EXPECT_EQ(Code_Constant_Lookup("speed")->real, 0.0);
        EXPECT_NE(Code_Constant_Lookup("lives"), nullptr);
        EXPECT_TRUE(messages_.empty());
    }
    Code_Constant_Clear();
    {
        // "2fast" starts with a digit and is refused; the pair before it is defined and the pair
        // after it is not.
        OptnImage image(FlatFixture(Constants({{"ok", "1"}, {"2fast", "1"}, {"never", "1"}})));
        ASSERT_TRUE(image.Load());
        EXPECT_FALSE(Code_Constant_Prepare());
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0], "Constant name 2fast  is not valid.");
        EXPECT_NE(Code_Constant_Lookup("ok"), nullptr);
        EXPECT_EQ(Code_Constant_Lookup("never"), nullptr) << "definition stops at the first refusal";
    }
}

// A game file whose option chunk names the constants: preparing the game
// defines them before the scripts are prepared, and the first invalid name
// stops the preparation with both messages.
class OptionConstantsPrepare : public loader_test::LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        savedFlags_ = g_RunnerFlags;
        Code_Constant_Clear();
        messages_.clear();
        ShowMessage_SetDialog(Record);
    }
    void TearDown() override {
        ShowMessage_SetDialog(nullptr);
        Code_Constant_Clear();
        Option_SetDefaults();
        g_RunnerFlags = savedFlags_;
        LoaderTest::TearDown();
    }
    static bool Record(const char* text) {
        messages_.emplace_back(text);
        return true;
    }
    static inline std::vector<std::string> messages_;
    RunnerFlags savedFlags_;
};

TEST_F(OptionConstantsPrepare, InvalidNameStopsThePreparation) {
    // The option chunk also holds a special constant, which is applied to the runner flags and
    // kept out of the game constants.
    gamepack::GameDescription g = loader_test::SmallGame();
    g.options = gamepack::OptionsDesc{};
    g.options->constants = {{"ok", "1"}, {"@@SleepMargin", "3"}, {"2fast", "1"}, {"never", "1"}};
    std::vector<uint8_t> file = gamepack::WriteGame(g);
    GameFile_SetDescriptor(desc.d);
    Code_Load(file.data(), static_cast<uint32_t>(file.size()));
    // This stays -1 unless script code is run during preparation.
    loader_test::g_CalledCode = -1;

    EXPECT_FALSE(PrepareGame());
    EXPECT_EQ(messages_, (std::vector<std::string>{"Constant name 2fast  is not valid.",
                                                   "Failed to define the constants."}));
    EXPECT_NE(Code_Constant_Lookup("ok"), nullptr);
    EXPECT_EQ(Code_Constant_Lookup("never"), nullptr);
    EXPECT_EQ(Code_Constant_Lookup("@@SleepMargin"), nullptr);
    EXPECT_EQ(g_RunnerFlags.sleepMargin, 3);
    EXPECT_EQ(loader_test::g_CalledCode, -1) << "the scripts and their global code are not prepared";
}

// ---------------------------------------------------------------------------
// "options.ini"

void ReadLinux(const char* text) {
    IniFile ini;
    ini.OpenFromString(text);
    Options_ReadLinux(&ini);
}

TEST_F(Options, OrientationValues) {
    // Only "True" and non-zero numbers such as "1" and "-2" turn the setting on; "yes", lower-case
    // "true", "False" and "0" turn it off.
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {"yes", false}, {"True", true}, {"true", false}, {"False", false}, {"0", false}, {"-2", true},
    };
    for (const auto& c : cases) {
        // Each case starts from the opposite value, so the check proves the key was written.
        g_OptionsFile.orientPortrait = !c.second;
        ReadLinux((std::string("[Linux]\nOrientPortrait=") + c.first + "\n").c_str());
        EXPECT_EQ(g_OptionsFile.orientPortrait, c.second) << c.first;
    }
    // Missing keys leave their settings; each key sets only its own.
    g_OptionsFile = {};
    g_OptionsFile.orientLandscape = true;
    ReadLinux("[Linux]\nOrientLandscapeFlipped=1\nOrientPortraitFlipped=True\n");
    EXPECT_TRUE(g_OptionsFile.orientLandscape);
    EXPECT_TRUE(g_OptionsFile.orientLandscapeFlipped);
    EXPECT_FALSE(g_OptionsFile.orientPortrait);
    EXPECT_TRUE(g_OptionsFile.orientPortraitFlipped);
}

TEST_F(Options, DebugAndTraceHaveTheLastWord) {
    // Values as set from the command line, which the file's Debug and Trace keys override.
    g_StartupOptions.debugMode = true;  // "-debug"
    g_StartupOptions.overlayFlags = 0x10;
    g_StartupOptions.trace = true;
    ReadLinux("[Linux]\nDebug=0\nTrace=0\n");
    EXPECT_FALSE(g_StartupOptions.debugMode);
    // Debug=1 sets the overlay flags to 2, but Debug=0 clears only the debug mode.
    EXPECT_EQ(g_StartupOptions.overlayFlags, 0x10u) << "a zero Debug leaves the overlay";
    EXPECT_FALSE(g_StartupOptions.trace);

    ReadLinux("[Linux]\nDebug=1\nTrace=abc\n");
    EXPECT_TRUE(g_StartupOptions.debugMode);
    EXPECT_EQ(g_StartupOptions.overlayFlags, 2u);
    EXPECT_FALSE(g_StartupOptions.trace) << "non-numeric reads as 0";

    ReadLinux("[Linux]\nTrace=2\n[Other]\nDebug=0\n");
    EXPECT_TRUE(g_StartupOptions.trace);
    EXPECT_TRUE(g_StartupOptions.debugMode) << "only the Linux section counts";
}

TEST_F(Options, DisplayNamePointsIntoTheOptionsFile) {
    IniFile ini;
    // The quotes are removed, and the spaces inside them are kept.
    ini.OpenFromString("[Linux]\nDisplayName=\"Illusions  \"\n");
    Options_ReadLinux(&ini);
    ASSERT_NE(g_OptionsFile.displayName, nullptr);
    EXPECT_STREQ(g_OptionsFile.displayName, "Illusions  ");
    // The setting is the very string stored in the IniFile, not a copy, so it stays valid only as
    // long as that IniFile.
    EXPECT_EQ(g_OptionsFile.displayName, ini.FindKey("Linux", "DisplayName")->value);
    // Cleared so the global does not keep a pointer into this local IniFile after the test.
    g_OptionsFile.displayName = nullptr;
}

// The options file beside the game file, in a save area under a temporary HOME.
class OptionsFile : public Options {
protected:
    void SetUp() override {
        Options::SetUp();
        // The temporary directory goes under RUNNER_TEST_TMP when set, else /tmp; mkdtemp rewrites
        // its argument in place, so it gets a writable buffer.
        const char* base = std::getenv("RUNNER_TEST_TMP");
        std::string pattern = std::string(base ? base : "/tmp") + "/optn_XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        home_ = buf.data();
        // HOME is restored in TearDown only if it was set to begin with.
        if (const char* old = std::getenv("HOME")) oldHome_ = old;
        setenv("HOME", home_.c_str(), 1);
        LoadSave_SetProjectName("optionstest");
        LoadSave_ResetSaveDirectory();
    }
    void TearDown() override {
        // The base teardown frees the loaded options file before the directory holding it is
        // removed.
        Options::TearDown();
        if (oldHome_) setenv("HOME", oldHome_->c_str(), 1);
        LoadSave_ResetSaveDirectory();
        ASSERT_EQ(std::system(("rm -rf '" + home_ + "'").c_str()), 0);
    }
    std::string home_;
    std::optional<std::string> oldHome_;
};

TEST_F(OptionsFile, ReadBesideTheGameFile) {
    // The file uses CRLF line endings, which must still give clean values.
    const std::string text = "[Linux]\r\nDisplayName=Faker Finder\r\nOrientLandscape=True\r\nDebug=1\r\n";
    ASSERT_TRUE(LoadSave_WriteSaveFile("options.ini", text.data(), static_cast<int32_t>(text.size())));
    Options_LoadFile("assets/game.unx");
    ASSERT_NE(Options_GetFile(), nullptr);
    ASSERT_NE(g_OptionsFile.displayName, nullptr);
    EXPECT_STREQ(g_OptionsFile.displayName, "Faker Finder");
    EXPECT_TRUE(g_OptionsFile.orientLandscape);
    EXPECT_TRUE(g_StartupOptions.debugMode);

    // A pass launched by another game keeps the file already loaded.
    IniFile* first = Options_GetFile();
    // With the second argument true, the file already loaded is kept and the same pointer stays in
    // place.
    Options_LoadFile("assets/game.unx", true);
    EXPECT_EQ(Options_GetFile(), first);
}

TEST_F(OptionsFile, MissingFileChangesNothing) {
    g_StartupOptions.debugMode = true;
    g_OptionsFile.orientPortrait = true;
    // No file has been written yet, so none of these names finds one, whether its separator is
    // '/', '\\' or absent.
    for (const char* path : {"assets/game.unx", "game.unx", "folder\\game.unx"}) {
        Options_LoadFile(path);
        EXPECT_EQ(Options_GetFile(), nullptr) << path;
        EXPECT_EQ(g_OptionsFile.displayName, nullptr) << path;
        EXPECT_TRUE(g_OptionsFile.orientPortrait) << path;
        EXPECT_TRUE(g_StartupOptions.debugMode) << path;
    }
    // A name without a separator looks for no file at all.
    const std::string text = "[Linux]\nDebug=0\n";
    ASSERT_TRUE(LoadSave_WriteSaveFile("options.ini", text.data(), static_cast<int32_t>(text.size())));
    // The file now exists, yet the bare name does not load it: Debug=0 is never applied.
    Options_LoadFile("game.unx");
    EXPECT_TRUE(g_StartupOptions.debugMode);
}

}  // namespace

}  // namespace runner_options_test
