#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/net/profiler.h"
#include "tests/engine_fixture.h"
#include "tests/net/byte_buffer.h"

namespace net_profiler_test {

using net_test::ByteBuffer;

namespace {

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
    EXPECT_EQ(p.Stream(), (std::vector<int32_t>{500, 0, 1}));
    ByteBuffer reply;
    p.WriteToBuffer(&reply);
    EXPECT_EQ(reply.Get<int32_t>(), 1);        // frames
    EXPECT_FLOAT_EQ(reply.Get<float>(), 0.5f);  // frame ms
    EXPECT_FLOAT_EQ(reply.Get<float>(), 0.0f);  // step ms
    reply.Get<float>();                         // wall ms
    EXPECT_EQ(reply.Get<int32_t>(), 1);         // records: no list follows
    EXPECT_EQ(reply.Get<uint32_t>(), 1u);       // the stream follows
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
    const Case cases[] = {{nullptr, false, true}, {nullptr, true, false}, {dump.c_str(), false, false}};
    for (const Case& c : cases) {
        p.Init(c.dumpFile, 0, nullptr, c.format2);
        p.SetActive(true);
        p.BeginFrame();
        g_Now += 100;
        p.EndFrame();
        EXPECT_EQ(p.Stream().empty(), !c.stream) << (c.dumpFile ? "dump" : "debugger") << " format2=" << c.format2;
        p.Free();
    }
}

TEST_F(ProfilerTest, WriteBeforeAnyFrameIsASingleZero) {
    StartActive();
    ByteBuffer reply;
    p.WriteToBuffer(&reply);
    EXPECT_EQ(reply.bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
    p.BeginFrame();
    ByteBuffer inFrame;
    p.WriteToBuffer(&inFrame);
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
    EXPECT_EQ(r[3].key, (1u << 28) | 7u);
    EXPECT_EQ(r[3].calls, 1u);
    EXPECT_EQ(r[3].total, 100u);
    EXPECT_EQ(r[5].key, r[3].key);
    EXPECT_EQ(r[5].calls, 2u);
    EXPECT_EQ(r[5].total, 75u);
    EXPECT_EQ(r[1].firstChild, 2);
    EXPECT_EQ(r[2].nextSibling, 4);
    EXPECT_EQ(r[1].total, 175u);
}

TEST_F(ProfilerTest, LongSectionsCountOnlyTheirLowThirtyTwoBits) {
    StartActive();
    p.BeginFrame();
    Section(ProfileKind::Builtin, 3, (int64_t{1} << 32) + 5);
    EXPECT_EQ(p.Records()[1].total, 5u);
}

TEST_F(ProfilerTest, PausingDisablesAtOnceAndAbandonsOpenSections) {
    StartActive();
    p.BeginFrame();
    p.Push(ProfileKind::Code, 1);
    p.SetPaused(true);
    EXPECT_FALSE(CProfiler::enabled);
    p.BeginFrame();
    EXPECT_FALSE(CProfiler::enabled);
    p.SetPaused(false);
    p.BeginFrame();
    EXPECT_TRUE(CProfiler::enabled);
    Section(ProfileKind::Code, 2, 10);
    p.EndFrame();
    EXPECT_EQ(p.Records().back().key, (1u << 28) | 2u);
    EXPECT_EQ(p.Records()[p.Records().size() - 1].calls, 1u);
    p.SetActive(false);
    EXPECT_FALSE(CProfiler::enabled);
}

TEST_F(ProfilerTest, DumpMergesTheSameSectionUnderDifferentParents) {
    const char* tmp = std::getenv("RUNNER_TEST_TMP");
    std::string path = std::string(tmp ? tmp : "/tmp") + "/profile_dump_test.txt";
    std::remove(path.c_str());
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
    EXPECT_NE(lines[7].find("0.400"), std::string::npos) << lines[7];
    EXPECT_NE(lines[7].find("2.000"), std::string::npos) << lines[7];
    EXPECT_EQ(lines.size(), 10u);
    std::remove(path.c_str());
}

}  // namespace

}  // namespace net_profiler_test
