// Sounds of gamedata/: game.json's "sounds" and "audio_groups" become SOND,
// AGRP and AUDO in an order every reader accepts, the audio group files and
// the streamed files beside the game file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/gamepack/game_pack.h"

using namespace gamepack;

namespace {

uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

const uint8_t* Chunk(const std::vector<uint8_t>& file, const char* id) {
    for (size_t at = 8; at + 8 <= file.size(); at += 8 + U32(file.data() + at + 4))
        if (std::memcmp(file.data() + at, id, 4) == 0) return file.data() + at + 8;
    return nullptr;
}

class SoundPack : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("RUNNER_TEST_TMP");
        dir_ = std::string(base != nullptr ? base : "/tmp") + "/sound_pack_" + std::to_string(getpid());
        std::filesystem::create_directories(dir_ + "/sounds");
        Write("sounds/Click.wav", "RIFF-click");
        Write("sounds/theme.ogg", "OggS-theme");
        Write("sounds/far.wav", "RIFF-far");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }

    std::string dir_;
};

TEST_F(SoundPack, SoundsBecomeChunksGroupFilesAndStreamedFiles) {
    Write("game.json", R"({"name": "g", "audio_groups": ["audiogroup_default", "far_away"],
        "sounds": [
          {"name": "snd_click", "file": "sounds/Click.wav", "volume": 0.5},
          {"name": "snd_theme", "file": "sounds/theme.ogg", "kind": "stream"},
          {"name": "snd_theme_mem", "file": "sounds/theme.ogg", "kind": "ogg"},
          {"name": "snd_far", "file": "sounds/far.wav", "group": 1}
        ]})");
    GameDescription g;
    std::vector<BundleFile> files;
    std::string error;
    ASSERT_TRUE(BuildGameFromSources(dir_, &g, &error, &files)) << error;
    const std::vector<uint8_t> file = WriteGame(g);
    std::string why;
    EXPECT_TRUE(ChunkOrderIsValid(ListChunks(file), &why)) << why;
    ASSERT_TRUE(g.options.has_value());
    EXPECT_NE(g.options->flags & (1ull << 2), 0u) << "sounds turn the audio engine on";

    const uint8_t* sond = Chunk(file, "SOND");
    ASSERT_NE(sond, nullptr);
    ASSERT_EQ(U32(sond), 4u);
    const struct {
        uint32_t flags, group, audioId;
        const char* fileName;
    } expected[] = {{0, 0, 0, "click.wav"}, {100, 0, 1, "theme.ogg"}, {102, 0, 2, "theme.ogg"}, {0, 1, 0, "far.wav"}};
    for (uint32_t i = 0; i < 4; ++i) {
        const uint8_t* e = file.data() + U32(sond + 4 + 4 * i);
        EXPECT_EQ(U32(e + 4), expected[i].flags) << i;
        EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + U32(e + 12)), expected[i].fileName) << i;
        EXPECT_EQ(U32(e + 28), expected[i].group) << i;
        EXPECT_EQ(U32(e + 32), expected[i].audioId) << i;
    }
    float volume;
    std::memcpy(&volume, file.data() + U32(sond + 4) + 20, 4);
    EXPECT_FLOAT_EQ(volume, 0.5f);

    const uint8_t* audo = Chunk(file, "AUDO");
    ASSERT_NE(audo, nullptr);
    ASSERT_EQ(U32(audo), 3u) << "group 0's entries: the WAV, the streamed sound's empty one, the Ogg";
    const uint8_t* click = file.data() + U32(audo + 4);
    EXPECT_EQ(U32(click), 10u);
    EXPECT_EQ(std::memcmp(click + 4, "RIFF-click", 10), 0);
    EXPECT_EQ(U32(file.data() + U32(audo + 8)), 0u);

    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "theme.ogg");
    EXPECT_EQ(std::string(files[0].bytes.begin(), files[0].bytes.end()), "OggS-theme");
    EXPECT_EQ(files[1].name, "audiogroup1.dat");
    const std::vector<uint8_t>& group = files[1].bytes;
    EXPECT_EQ(std::memcmp(group.data() + 8, "AUDO", 4), 0);
    const uint8_t* far = group.data() + U32(group.data() + 20);
    EXPECT_EQ(U32(far), 8u);
    EXPECT_EQ(std::memcmp(far + 4, "RIFF-far", 8), 0);
}

TEST_F(SoundPack, MistakesInTheSoundListAreReported) {
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"sounds": [{"name": "a", "file": "sounds/none.wav"}]})", "cannot read"},
        {R"({"sounds": [{"name": "a", "file": "sounds/far.wav", "kind": "mp3"}]})", "unknown kind mp3"},
        {R"({"sounds": [{"name": "a", "file": "sounds/far.wav", "group": 2}]})", "group 2 is not in audio_groups"},
    };
    for (const auto& c : cases) {
        Write("game.json", c.json);
        GameDescription g;
        std::string error;
        EXPECT_FALSE(BuildGameFromSources(dir_, &g, &error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
