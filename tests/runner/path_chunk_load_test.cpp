// The chunk pass hands PATH to the path table: a good chunk gives the game
// its paths, a damaged one fails the load with the corrupt-file report.
#include <string>
#include <vector>

#include "engine/sim/path.h"
#include "engine/sim/simulation.h"
#include "tests/runner/loader_fixture.h"
#include "tests/sim/path_chunk_bytes.h"

namespace runner_path_chunk_load_test {

using namespace loader_test;

namespace {

// The small game with a PATH chunk appended inside its FORM.
// A non-zero damage replaces the last entry's point count.
std::vector<uint8_t> GameWithPaths(const std::vector<path_bytes::Entry>& slots, int32_t pointCountDamage = 0) {
    std::vector<uint8_t> file = gamepack::WriteGame(SmallGame());
    const auto at = static_cast<uint32_t>(file.size() + 8);
    path_bytes::Chunk chunk = path_bytes::Build(at, slots);
    if (pointCountDamage != 0) path_bytes::SetU32(chunk.data, chunk.entryAt.back() - at + 16,
                                                   static_cast<uint32_t>(pointCountDamage));
    file.insert(file.end(), {'P', 'A', 'T', 'H'});
    path_bytes::PutU32(file, static_cast<uint32_t>(chunk.data.size()));
    file.insert(file.end(), chunk.data.begin(), chunk.data.end());
    path_bytes::SetU32(file, 4, static_cast<uint32_t>(file.size() - 8));
    return file;
}

const std::vector<path_bytes::Entry> kSlots = {
    {true, "pth_flashlight", 0, 1, 4, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}}},
    {true, "pth_ring", 1, 1, 4, {{0, 0, 100}, {50, 0, 100}, {50, 50, 100}}},
};

class PathChunkLoadTest : public LoaderTest {
protected:
    void TearDown() override {
        PathResource_FreeAll();
        LoaderTest::TearDown();
    }
};

TEST_F(PathChunkLoadTest, TheGameGetsItsPaths) {
    std::vector<uint8_t> file = GameWithPaths(kSlots);
    bool loaded = false;
    const std::string out = LoadCapturing(file, &loaded);
    ASSERT_TRUE(loaded) << out;
    EXPECT_EQ(PathResource_Count(), 2);
    EXPECT_EQ(PathResource_FindByName("pth_ring"), 1);
    EXPECT_FLOAT_EQ(PathResource_Get(0)->GetLength(), 400.0f);
    EXPECT_GT(PathResource_Get(1)->GetLength(), 0.0f);
}

TEST_F(PathChunkLoadTest, ADamagedPathChunkFailsTheLoad) {
    // Negative, wrapping 32 bits when multiplied by 12, one point too many.
    for (int32_t damage : {-1, 0x15555556, 4}) {
        std::vector<uint8_t> file = GameWithPaths(kSlots, damage);
        bool loaded = true;
        const std::string out = LoadCapturing(file, &loaded);
        EXPECT_FALSE(loaded) << damage;
        EXPECT_NE(out.find("Corrupt game file: chunk PATH could not be read"), std::string::npos) << out;
        EXPECT_EQ(PathResource_Count(), 0) << damage;
        Reset();
        SetUp();
    }
}

}  // namespace

}  // namespace runner_path_chunk_load_test
