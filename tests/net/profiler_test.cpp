/*
 * Tests CProfiler on a fake clock. SetUp installs FakeNow, so every Push, Pop and frame boundary
 * reads g_Now, and the tests advance g_Now by exact microsecond amounts between calls. The tests
 * cover debugger mode (the per-frame word stream and the reply written to a buffer), the record
 * tree keyed by section path, pausing, and dump files with names, averages, file location and
 * periodic intervals. Because CProfiler::enabled and the clock are static and shared, TearDown
 * frees the profiler, restores the clock and clears the flag before the next test runs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/file_locations.h"
#include "engine/net/profiler.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/code.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/net/byte_buffer.h"

namespace net_profiler_test {

using net_test::ByteBuffer;

namespace {

// The fake time in microseconds; each test resets it in SetUp to a nonzero start.
int64_t g_Now = 1000;
int64_t FakeNow() { return g_Now; }

class ProfilerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_Now = 1000;
        CProfiler::SetClock(FakeNow);
    }
    void TearDown() override {
        p.Free();
        CProfiler::SetClock(nullptr);
        CProfiler::enabled = false;
        EngineTest::TearDown();
    }
    // Debugger mode, active.
    void StartActive() {
        p.Init(nullptr, 0);
        p.SetActive(true);
    }
    // One timed section of `us` microseconds.
    void Section(uint32_t kind, uint32_t id, int64_t us) {
        p.Push(kind, id);
        g_Now += us;
        p.Pop();
    }
    CProfiler p;
};

TEST_F(ProfilerTest, FrameWithoutSectionsLeavesOnlyTheRoot) {
    StartActive();
    p.BeginFrame();
    EXPECT_TRUE(CProfiler::enabled);
    g_Now += 500;
    p.EndFrame();
    // The stream holds frame time, step time and record count: a 500 µs frame with no step and
    // only the root record.
    EXPECT_EQ(p.Stream(), (std::vector<int32_t>{500, 0, 1}));
    ByteBuffer reply;
    p.WriteToBuffer(&reply);
    EXPECT_EQ(reply.Get<int32_t>(), 1);        // frames
    EXPECT_FLOAT_EQ(reply.Get<float>(), 0.5f);  // frame ms
    EXPECT_FLOAT_EQ(reply.Get<float>(), 0.0f);  // step ms
    reply.Get<float>();                         // wall ms
    EXPECT_EQ(reply.Get<int32_t>(), 1);         // records: no list follows
    EXPECT_EQ(reply.Get<uint32_t>(), 1u);       // the stream follows
    // The 12 remaining bytes are the root record's three 32-bit words of the stream.
    EXPECT_EQ(reply.BytesLeft(), 12);
    EXPECT_EQ(p.FrameCount(), 0) << "writing resets";
}

TEST_F(ProfilerTest, StreamIsKeptOnlyForDebuggerModeOnFirstFormatFiles) {
    struct Case {
        const char* dumpFile;
        bool format2;
        bool stream;
    };
    const std::string dump = std::string(std::getenv("RUNNER_TEST_TMP") ? std::getenv("RUNNER_TEST_TMP") : "/tmp") +
                             "/profile_stream_case.txt";
    // The stream is kept only in the first case: debugger mode (no dump file) with the first
    // format.
    const Case cases[] = {{nullptr, false, true}, {nullptr, true, false}, {dump.c_str(), false, false}};
    for (const Case& c : cases) {
        p.Init(c.dumpFile, 0, nullptr, c.format2);
        p.SetActive(true);
        p.BeginFrame();
        g_Now += 100;
        p.EndFrame();
        // Free between cases lets the same profiler be set up again in a different mode.
        EXPECT_EQ(p.Stream().empty(), !c.stream) << (c.dumpFile ? "dump" : "debugger") << " format2=" << c.format2;
        p.Free();
    }
}

TEST_F(ProfilerTest, WriteBeforeAnyFrameIsASingleZero) {
    StartActive();
    ByteBuffer reply;
    p.WriteToBuffer(&reply);
    // With no finished frame the reply is a single int32 frame count of zero.
    EXPECT_EQ(reply.bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
    p.BeginFrame();
    ByteBuffer inFrame;
    p.WriteToBuffer(&inFrame);
    // A frame that has begun but not ended still writes only that zero count.
    EXPECT_EQ(inFrame.bytes.size(), 4u);
}

TEST_F(ProfilerTest, SectionsFormATreeByPathAndTimesExcludeOverhead) {
    StartActive();
    p.BeginFrame();
    p.BeginStep();
    p.Push(ProfileKind::Marker, ProfileMarker::HandleStep);
    Section(ProfileKind::Code, 7, 100);
    p.Pop();
    p.Push(ProfileKind::Marker, ProfileMarker::HandleAlarm);
    Section(ProfileKind::Code, 7, 50);
    Section(ProfileKind::Code, 7, 25);
    p.Pop();
    p.EndStep();
    p.EndFrame();
    const auto& r = p.Records();
    // root, DoAStep, HandleStep, code 7 (under HandleStep), HandleAlarm, code 7 (under HandleAlarm)
    ASSERT_EQ(r.size(), 6u);
    // The key for code id 7 has bit 28 set above the id.
    EXPECT_EQ(r[3].key, (1u << 28) | 7u);
    EXPECT_EQ(r[3].calls, 1u);
    EXPECT_EQ(r[3].total, 100u);
    // The same key under a different parent is a separate record, while the two sections under
    // HandleAlarm merge into one record: 2 calls, 50 + 25 = 75 µs.
    EXPECT_EQ(r[5].key, r[3].key);
    EXPECT_EQ(r[5].calls, 2u);
    EXPECT_EQ(r[5].total, 75u);
    EXPECT_EQ(r[1].firstChild, 2);
    EXPECT_EQ(r[2].nextSibling, 4);
    // DoAStep's total covers its children: 100 + 50 + 25 = 175 µs.
    EXPECT_EQ(r[1].total, 175u);
}

TEST_F(ProfilerTest, LongSectionsCountOnlyTheirLowThirtyTwoBits) {
    StartActive();
    p.BeginFrame();
    // 2^32 + 5 µs wraps to 5 in the 32-bit total.
    Section(ProfileKind::Builtin, 3, (int64_t{1} << 32) + 5);
    EXPECT_EQ(p.Records()[1].total, 5u);
}

TEST_F(ProfilerTest, PausingDisablesAtOnceAndAbandonsOpenSections) {
    StartActive();
    p.BeginFrame();
    p.Push(ProfileKind::Code, 1);
    p.SetPaused(true);
    EXPECT_FALSE(CProfiler::enabled);
    // A new frame while paused does not turn profiling back on; only unpausing followed by
    // BeginFrame does.
    p.BeginFrame();
    EXPECT_FALSE(CProfiler::enabled);
    p.SetPaused(false);
    p.BeginFrame();
    EXPECT_TRUE(CProfiler::enabled);
    Section(ProfileKind::Code, 2, 10);
    p.EndFrame();
    // The section timed after unpausing is the newest record and counts its one call.
    EXPECT_EQ(p.Records().back().key, (1u << 28) | 2u);
    EXPECT_EQ(p.Records()[p.Records().size() - 1].calls, 1u);
    p.SetActive(false);
    EXPECT_FALSE(CProfiler::enabled);
}

TEST_F(ProfilerTest, DumpMergesTheSameSectionUnderDifferentParents) {
    const char* tmp = std::getenv("RUNNER_TEST_TMP");
    std::string path = std::string(tmp ? tmp : "/tmp") + "/profile_dump_test.txt";
    std::remove(path.c_str());
    // A dump file name puts the profiler in dump mode, which is active without SetActive.
    p.Init(path.c_str(), 0, "game.unx");
    EXPECT_TRUE(p.IsActive());
    p.BeginFrame();
    p.Push(ProfileKind::Marker, ProfileMarker::HandleStep);
    Section(ProfileKind::Marker, ProfileMarker::UpdateActiveLists, 300);
    p.Pop();
    p.Push(ProfileKind::Marker, ProfileMarker::HandleAlarm);
    Section(ProfileKind::Marker, ProfileMarker::UpdateActiveLists, 100);
    p.Pop();
    p.EndFrame();
    std::ifstream none(path);
    // With an interval of 0, nothing is written during frames.
    EXPECT_FALSE(none.good()) << "an interval of 0 dumps only at exit";
    ::testing::internal::CaptureStdout();
    p.DumpAtExit();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Dumping profile data to " + path + "\n");
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "game.unx (Linux)");
    EXPECT_EQ(lines[1], "Frame Count:                   1");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6].substr(0, 4), "CALL");
    // The two UpdateActiveLists records become one line with both calls.
    EXPECT_EQ(lines[7].substr(0, 20), "[UpdateActiveLists] ");
    // Both records total 300 + 100 = 400 µs over one frame, giving 0.400 ms per frame and 2 calls
    // per frame.
    EXPECT_NE(lines[7].find("0.400"), std::string::npos) << lines[7];
    EXPECT_NE(lines[7].find("2.000"), std::string::npos) << lines[7];
    EXPECT_EQ(lines.size(), 10u);
    std::remove(path.c_str());
}


// Temp files go under RUNNER_TEST_TMP when it is set, otherwise under /tmp.
std::string TempPath(const char* name) {
    const char* tmp = std::getenv("RUNNER_TEST_TMP");
    return std::string(tmp ? tmp : "/tmp") + "/" + name;
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The dump's numbers and names: two frames of 1000 and 3000 µs with a
// 500 µs step each; a code object named through the code list, a builtin by
// its registry name, unknown ids as "<?>".
TEST_F(ProfilerTest, DumpWritesTheTableWithNamesAndAverages) {
    const std::string path = TempPath("profile_dump_table.txt");
    std::remove(path.c_str());
    // Code indexes run below the count of code objects.
    ASSERT_EQ(Code_ListCount(), 0);
    CCode* code = new CCode(0, 0);
    code->name = "scr_walk";
    int32_t builtin = -1;
    // The builtin is registered at most once per process, so this test can run more than once in
    // one process.
    if (!Function_Find("profiler_test_builtin", &builtin)) {
        Function_Register("profiler_test_builtin", [](ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}, 0);
        ASSERT_TRUE(Function_Find("profiler_test_builtin", &builtin));
    }
    p.Init(path.c_str(), 0, "/games/demo.unx");
    // Each step is 400 + 50 + 10 + 5 + 35 = 500 µs; the frames then total 1000 and 3000 µs, so the
    // frame total is 4 ms, the average frame is 2.00 ms and the average step is 0.50 ms.
    for (int64_t frame : {1000, 3000}) {
        p.BeginFrame();
        p.BeginStep();
        Section(ProfileKind::Code, 0, 400);                                // named through the code list
        Section(ProfileKind::Builtin, static_cast<uint32_t>(builtin), 50);  // the registry's name
        Section(ProfileKind::Code, 1, 10);                                  // no such code object
        // An id above every registered builtin, so it prints as "<?>".
        Section(ProfileKind::Builtin, 0x0FFFFFF, 5);                        // beyond the registry
        g_Now += 35;
        p.EndStep();
        // Brings the whole frame, step included, to exactly `frame` µs.
        g_Now += frame - 500;
        p.EndFrame();
    }
    ::testing::internal::CaptureStdout();
    p.DumpToFile();
    ::testing::internal::GetCapturedStdout();
    // The code object is deleted only after the dump has looked up its name.
    delete code;
    const std::vector<std::string> lines = Lines(path);
    const std::vector<std::string> expected = {
        "/games/demo.unx (Linux)",
        "Frame Count:                   2",
        "Frame total ms:                4",
        "Average frame time(ms):        2.00",
        "Average step time(ms):         0.50",
        "",
        "CALL                                               MS/FRAME     MS/CALL      CALLS/FRAME",
        "[DoAStep]                                          0.500        0.500        1.000",
        "scr_walk                                           0.400        0.400        1.000",
        "profiler_test_builtin                              0.050        0.050        1.000",
        "<?>                                                0.010        0.010        1.000",
        "<?>                                                0.005        0.005        1.000",
    };
    EXPECT_EQ(lines, expected);
    std::remove(path.c_str());
}

TEST_F(ProfilerTest, DumpFileGoesToTheSaveAreaUnlessItNamesAFolder) {
    char mapped[1024];
    // A bare file name is placed in the save area.
    LoadSave_SaveAreaPath(mapped, sizeof mapped, "Profile.txt");
    p.Init("Profile.txt", 0);
    EXPECT_STREQ(p.DumpFileName(), mapped);
    p.Free();
    p.Init("/some/where/Profile.txt", 0);
    EXPECT_STREQ(p.DumpFileName(), "/some/where/Profile.txt");
    // A dump file that cannot be opened is reported, and tried again later.
    test_support::CaptureConsole console;
    tagIConsole* saved = MainConsole;
    MainConsole = &console;
    p.DumpToFile();
    p.DumpAtExit();
    MainConsole = saved;
    // The failure is reported both by the explicit dump and by the one at exit.
    EXPECT_EQ(console.text,
              "Dumping profile data to /some/where/Profile.txt\n...FAILED to open file\n"
              "Dumping profile data to /some/where/Profile.txt\n...FAILED to open file\n");
}

TEST_F(ProfilerTest, PeriodicDumpsFollowTheInterval) {
    const std::string path = TempPath("profile_dump_interval.txt");
    std::remove(path.c_str());
    // An interval of 2 here means a dump needs more than 2 s since the last one.
    p.Init(path.c_str(), 2, "game.unx");
    test_support::CaptureConsole console;
    tagIConsole* saved = MainConsole;
    MainConsole = &console;
    const std::string line = "Dumping profile data to " + path + "\n";
    std::vector<size_t> dumpsAfterFrame;
    // Frames 1 ms apart, then a jump of 2.5 s: the first frame only starts
    // the interval, a dump needs more than 2 s since the last.
    for (int64_t step : {1000, 1000, 2500000, 1000, 1000000, 1000001}) {
        p.BeginFrame();
        g_Now += step;
        p.EndFrame();
        size_t n = 0;
        for (size_t at = console.text.find(line); at != std::string::npos; at = console.text.find(line, at + 1)) ++n;
        dumpsAfterFrame.push_back(n);
    }
    MainConsole = saved;
    // The 2.5 s frame triggers the first dump; after it, 1 ms + 1 s + 1.000001 s first exceeds 2 s
    // at the sixth frame.
    EXPECT_EQ(dumpsAfterFrame, (std::vector<size_t>{0, 0, 1, 1, 1, 2}));
    // The final dump still counts all 6 frames, so dumping does not reset the frame count.
    EXPECT_EQ(Lines(path)[1], "Frame Count:                   6") << "a dump resets nothing";
    std::remove(path.c_str());
}

// The stream's record words: code, frame µs (cleared once written) and the
// sibling and child links packed in one word.
TEST_F(ProfilerTest, StreamCarriesEachRecordOfTheFrame) {
    StartActive();
    p.BeginFrame();
    p.Push(ProfileKind::Marker, ProfileMarker::HandleStep);
    Section(ProfileKind::Code, 9, 70);
    p.Pop();
    p.AddTime(ProfileKind::Builtin, 3, 25);  // a time measured elsewhere: one call under the root
    g_Now += 5;
    p.EndFrame();
    p.BeginFrame();
    g_Now += 5;
    p.EndFrame();
    const std::vector<int32_t> expected = {
        75, 0, 4,                               // frame time, step time, records
        0, 0, (-1 << 16) | 1,                   // root: no sibling, first child 1
        600004, 70, (3 << 16) | 2,              // [HandleStep]: sibling 3, child 2
        100009, 70, static_cast<int32_t>(0xFFFFFFFFu),  // code 9: neither
        3, 25, static_cast<int32_t>(0xFFFFFFFFu),       // builtin 3
        5, 0, 4,                                // the next frame
        0, 0, (-1 << 16) | 1, 600004, 0, (3 << 16) | 2, 100009, 0, static_cast<int32_t>(0xFFFFFFFFu), 3, 0,
        static_cast<int32_t>(0xFFFFFFFFu)};
    EXPECT_EQ(p.Stream(), expected);
    // The AddTime record keeps its accumulated call count and total.
    EXPECT_EQ(p.Records()[3].calls, 1u);
    EXPECT_EQ(p.Records()[3].total, 25u);
    // Mended: a pop with nothing open changes nothing.
    p.BeginFrame();
    p.Pop();
    // HandleStep keeps the single call from the first frame.
    EXPECT_EQ(p.Records()[1].calls, 1u);
}

}  // namespace

}  // namespace net_profiler_test
