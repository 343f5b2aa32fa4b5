// GIF recording: the save script's file names and where the file lands, a
// failed save leaving nothing behind, the record button's replay that ends
// in a saved GIF, and a GIF run's per-room files and "final.gif".
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/foundation/file_locations.h"
#include "engine/gfx/gif_writer.h"
#include "engine/script/gc.h"
#include "tests/game/qa/qa_support.h"

namespace game_gif_recording_test {

using harness::GameHarness;
using qa_test::First;
using qa_test::Num;
using qa_test::StartTester;
using qa_test::StepUntil;
using qa_test::T;
using ::testing::IsEmpty;
namespace fs = std::filesystem;
namespace vk = harness::vk;

namespace {

// The save-area path of a name as game code names it.
fs::path SavePath(const std::string& name) {
    char path[4096];
    if (LoadSave_SaveAreaPath(path, sizeof path, name.c_str()) != 0) return {};
    return fs::path(path);
}

// GIFs are written on the writer thread: every look at the files waits for
// the saves asked for so far.
std::vector<std::string> FilesIn(const fs::path& dir) {
    Gif_FinishPendingSaves();
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    return out;
}

std::string Read(const fs::path& p) {
    Gif_FinishPendingSaves();
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A whole GIF: the signature, and the trailer byte last.
::testing::AssertionResult IsGif(const std::string& bytes) {
    if (bytes.size() > 13 && bytes.compare(0, 3, "GIF") == 0 && bytes.back() == 0x3B)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bytes.size() << " bytes, starting \"" << bytes.substr(0, 6)
                                         << "\", last byte "
                                         << (bytes.empty()
                                                 ? -1
                                                 : static_cast<int>(static_cast<unsigned char>(bytes.back())));
}

// gif_asksave called as the tester's Destroy calls it (on the global object
// here; it reads only globals and built-in variables).
void AskSave(const gs::Val& handle) {
    DVObjectBase* self = GC_GetGlobalObject();
    DVObjectBase* other = self;
    gs::Frame F("qa_test", 0, self, other);
    const ScriptValue* args[] = {handle.raw()};
    F.CallScript(krl_Script_gif_asksave, 1, args);
}

// The stamp: hour-minute-second_day-month-year, no leading zeros.
const std::string kStamp = R"((0|[1-9]\d?)-(0|[1-9]\d?)-(0|[1-9]\d?)_([1-9]\d?)-([1-9]\d?)-\d{4})";

}  // namespace

// The file name from the level's name (first dot removed) or the fallback
// for an empty name, both ending in ".gif", under the save area's "gifs"
// folder, lower-cased; a room the names do not reach takes the fallback too.
TEST(GifRecording, TheSaveScriptNamesTheFileAfterTheLevelAndTheTime) {
    struct Case {
        const char* name;
        const char* level;  // nullptr: the names array ends before the room
        std::string pattern;
    } const cases[] = {
        {"level name with dots", "Po.n.zo", "pon\\.zo_" + kStamp + "\\.gif"},
        {"level name without a dot", "Ponzo Tunnel", "ponzo tunnel_" + kStamp + "\\.gif"},
        {"empty entry", "", "quevora_" + kStamp + "\\.gif"},
        {"room past the names", nullptr, "quevora_" + kStamp + "\\.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        qa_test::Boot(h);
        h.Goto(rm::Ponzo);
        h.Step(1);
        if (c.level) {
            gs::Val names = h.Global(v::name);
            names.at(rm::Ponzo) = c.level;
            h.SetGlobal(v::name, names);
        } else {
            gs::Val names;
            names.at(0) = "Start";
            h.SetGlobal(v::name, names);
        }
        const gs::Val gif = h.Call("gif_open", {64, 64});
        ASSERT_GE(Num(gif), 0);
        AskSave(gif);
        const std::vector<std::string> files = FilesIn(SavePath("gifs/x").parent_path());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(std::regex_match(files[0], std::regex(c.pattern))) << files[0];
        EXPECT_TRUE(IsGif(Read(SavePath("gifs/x").parent_path() / files[0])));
        EXPECT_EQ(Num(h.Call("gif_save", {gif, "again.gif"})), -1) << "the handle was freed";
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// A save that cannot happen writes nothing: an invalid handle, and a folder
// that cannot be made (a plain file stands where "gifs" would go).
TEST(GifRecording, AFailedSaveLeavesNoFileBehind) {
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "folder blocked" : "invalid handle");
        GameHarness h;
        qa_test::Boot(h);
        h.Goto(rm::Ponzo);
        h.Step(1);
        const fs::path dir = SavePath("gifs/x").parent_path();
        gs::Val handle = 57;
        if (blocked) {
            fs::create_directories(dir.parent_path());
            std::ofstream(dir) << "not a folder";
            handle = h.Call("gif_open", {64, 64});
        }
        AskSave(handle);
        if (blocked) {
            EXPECT_TRUE(fs::is_regular_file(dir));
            EXPECT_EQ(Read(dir), "not a folder");
        } else {
            EXPECT_THAT(FilesIn(dir), IsEmpty());
        }
        Gif_FinishPendingSaves();
        std::vector<std::string> stray;
        for (const auto& e : fs::recursive_directory_iterator(dir.parent_path()))
            if (e.path().filename().string().find("onzo") != std::string::npos) stray.push_back(e.path());
        EXPECT_THAT(stray, IsEmpty());
        h.Step(2);
        EXPECT_TRUE(h.Running());
    }
}

// The record button after a win: Tab starts a GIF replay run, which restarts
// the room, wins it again while recording, hands the animation to the save
// script at its second room step and puts a new record button in place.
TEST(GifRecording, TheRecordButtonsReplayEndsInASavedGif) {
    GameHarness h;
    qa_test::Boot(h);
    h.Goto(rm::Ponzo);
    h.Step(2);
    h.SetGlobal(v::points, 10);
    h.Call("instance_create_depth", {300, 300, 0, obj::o_gifrecord});
    h.Step(1);
    const int32_t button = First(h, obj::o_gifrecord);
    EXPECT_EQ(Num(qa_test::Get(button, bv::x)), 74);
    EXPECT_EQ(Num(qa_test::Get(button, bv::y)), 0);
    // A player on focus controls: a mouse player's first key only switches
    // to them.
    h.SetGlobal(v::inputmethod, 1);
    h.Tap(vk::Tab);
    ASSERT_EQ(h.Count(obj::o_autoQA), 1);
    EXPECT_EQ(Num(h.Global(v::points)), 5) << "one hit's points are taken back";
    EXPECT_EQ(T(h, v::gifrecord), 1);
    EXPECT_EQ(T(h, v::recordonce), 1);
    ASSERT_TRUE(StepUntil(h, 5, [&] { return T(h, v::lateinit) == 1; }));
    EXPECT_EQ(T(h, v::timebetweentransitions), 300);
    EXPECT_EQ(T(h, v::timeaftercorrectguess), 180);
    EXPECT_EQ(T(h, v::bruteforce), 0);
    EXPECT_GE(T(h, v::gifID), 0);
    // Shorter waits than the real ones keep the test quick.
    const int32_t tester = First(h, obj::o_autoQA);
    qa_test::TestFrame t;
    t.F.on(tester).set(bv::alarm, 1, 20);
    qa_test::Set(tester, v::timeaftercorrectguess, 20);
    ASSERT_TRUE(StepUntil(h, 100, [&] { return h.Count(obj::o_autoQA) == 0; }));
    EXPECT_EQ(h.Room(), rm::Ponzo);
    EXPECT_EQ(Num(h.Global(v::won)), 1);
    EXPECT_EQ(Num(h.Global(v::points)), 10)
        << "the replay's win gives the hit's points back; its end, from the room step, does not";
    EXPECT_EQ(h.Count(obj::o_gifrecord), 1);
    const std::vector<std::string> files = FilesIn(SavePath("gifs/x").parent_path());
    ASSERT_EQ(files.size(), 1u);
    const std::string level = qa_test::Text(h.Global(v::name)[rm::Ponzo]);
    std::string lower;
    bool dotRemoved = false;
    for (char ch : level) {
        if (ch == '.' && !dotRemoved) {
            dotRemoved = true;
            continue;
        }
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    EXPECT_EQ(files[0].rfind(lower + "_", 0), 0u) << files[0];
    EXPECT_TRUE(files[0].ends_with(".gif")) << files[0];
    EXPECT_TRUE(IsGif(Read(SavePath("gifs/x").parent_path() / files[0])));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A GIF run saves each room's animation under the level's name and the pass
// number (11 in the first pass) at the next room step, and the last room's
// as "final.gif" when the run ends.
TEST(GifRecording, AGifRunSavesEveryRoomAndTheLastAsFinal) {
    GameHarness h;
    qa_test::Boot(h);
    const int32_t tester = StartTester(h, {{v::gifrecord, 1}});
    h.Step(1);
    ASSERT_EQ(h.Room(), rm::ColorContrast) << "the pass starts at the list's first entry";
    EXPECT_EQ(T(h, v::gifround), 10);
    qa_test::TestFrame t;
    t.F.on(tester).set(bv::alarm, 1, 12);
    qa_test::Set(tester, v::timeaftercorrectguess, 12);
    ASSERT_TRUE(StepUntil(h, 100, [&] { return T(h, v::totalroomstested) == 2; }));
    h.Step(1);
    EXPECT_EQ(h.Room(), rm::Ebbinghaus);
    const std::string first = qa_test::Text(h.Global(v::name)[rm::ColorContrast]) + " 11.gif";
    Gif_FinishPendingSaves();
    const harness::SavedFile saved = h.SaveFile(first);
    ASSERT_TRUE(saved.exists) << first;
    EXPECT_TRUE(IsGif(saved.text));
    h.Tap(vk::Escape);
    EXPECT_EQ(h.Count(obj::o_autoQA), 0);
    Gif_FinishPendingSaves();
    const harness::SavedFile final = h.SaveFile("final.gif");
    ASSERT_TRUE(final.exists);
    EXPECT_TRUE(IsGif(final.text));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_gif_recording_test
